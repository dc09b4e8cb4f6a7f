// The floor for a pseudo shell: a CRT-free runner that skips the first two
// words of its command line (plain blank-separated words, no quote rules)
// and starts the rest with the standard handles handed on, then waits.
// Nothing else: no splitting, no copying, no checks.
#include <windows.h>

namespace {

bool IsBlank(char const c) { return c == ' ' || c == '\t'; }

// Skips one word and the blanks after it.
char *SkipWord(char *text) {
  while (*text && !IsBlank(*text)) {
    ++text;
  }
  while (IsBlank(*text)) {
    ++text;
  }
  return text;
}

}  // namespace

extern "C" __attribute__((force_align_arg_pointer)) void mainCRTStartup() {
  char *const command = SkipWord(SkipWord(GetCommandLineA()));
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = startup.hStdOutput;
  PROCESS_INFORMATION child = {};
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &child)) {
    ExitProcess(1);
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  ExitProcess(0);
}
