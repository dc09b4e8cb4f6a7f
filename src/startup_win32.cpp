// plainsh's own console start-up, in place of a C runtime's: it splits the
// command line by the classic rules (newer runtimes split differently), and
// takes memory from the process heap.
#include <windows.h>

#include "argument_split.h"
#include "command_line.h"
#include "run_command.h"

// The record sizes that the Win32 ABI fixes for i386.
static_assert(sizeof(STARTUPINFOA) == 68, "STARTUPINFOA is 68 bytes");
static_assert(sizeof(SECURITY_ATTRIBUTES) == 12,
              "SECURITY_ATTRIBUTES is 12 bytes");

void *AllocateBlock(std::size_t const bytes) {
  return HeapAlloc(GetProcessHeap(), 0, bytes);
}

namespace {

bool IsLeadByte(unsigned char const byte) { return IsDBCSLeadByte(byte); }

}  // namespace

// Found by the linker under its default name. Windows may start a 32-bit
// program with the stack aligned to only 4 bytes.
extern "C" __attribute__((force_align_arg_pointer)) void mainCRTStartup() {
  char const *const commandLine = GetCommandLineA();
  std::size_t length = 0;
  while (commandLine[length]) {
    ++length;
  }
  void *const storage = AllocateBlock(SplitStorageBytes(length));
  if (!storage) {
    ExitProcess(EXIT_STATUS_FAILED);
  }
  ArgumentVector const arguments =
      SplitCommandLine(commandLine, length, IsLeadByte, storage);
  RunCommand(arguments.count, arguments.words);
}
