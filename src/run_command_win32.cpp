#include <windows.h>

#include "command_line.h"
#include "run_command.h"

namespace {

[[noreturn]] void Fail() { ExitProcess(EXIT_STATUS_FAILED); }

}  // namespace

void RunCommand(int const count, char const *const *const words) {
  // The child's process and thread handles are made inheritable.
  SECURITY_ATTRIBUTES inheritable;
  inheritable.nLength = sizeof inheritable;
  inheritable.lpSecurityDescriptor = nullptr;
  inheritable.bInheritHandle = TRUE;
  STARTUPINFOA startup = {};
  PROCESS_INFORMATION child = {};

  // The handles are taken, and checked, before the arguments are looked at.
  HANDLE const input = GetStdHandle(STD_INPUT_HANDLE);
  if (!input) {
    Fail();
  }
  HANDLE const output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!output) {
    Fail();
  }
  if (!GetStdHandle(STD_ERROR_HANDLE)) {
    Fail();
  }
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;  // the child's errors go to standard output

  BuildResult const command = BuildCommandLine(count, words);
  if (command.status != BuildStatus::Ok) {
    Fail();
  }
  if (!CreateProcessA(nullptr, command.text, &inheritable, &inheritable, TRUE,
                      NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup,
                      &child)) {
    Fail();
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = EXIT_STATUS_OK;
  if constexpr (ENDS_WITH_CHILD_STATUS) {
    // Read while the handle is open. After the wait the read cannot fail;
    // were it to, no status is known, and 0 would say the command worked.
    if (!GetExitCodeProcess(child.hProcess, &status)) {
      status = EXIT_STATUS_FAILED;
    }
  }
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  ExitProcess(status);
}
