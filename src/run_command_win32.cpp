#include <windows.h>

#include "command_line.h"
#include "run_command.h"
#include "start_failure.h"

namespace {

[[noreturn]] void Fail() { ExitProcess(EXIT_STATUS_FAILED); }

// Windows's codes for the refusals that come before process creation: the
// one it gives itself for a command line over its own limit, and those for
// missing arguments and memory.
[[maybe_unused]] DWORD RefusalCode(BuildStatus const status) {
  switch (status) {
    case BuildStatus::TooFewArguments:
      return ERROR_BAD_ARGUMENTS;
    case BuildStatus::TooLong:
      return ERROR_FILENAME_EXCED_RANGE;
    default:
      return ERROR_NOT_ENOUGH_MEMORY;
  }
}

// plainsh-status.exe's line on its standard error, saying why no child
// started. A line that cannot be made or written is left unsaid: the status
// is the report that counts.
[[maybe_unused]] void ReportStartFailure(HANDLE const error, DWORD const code,
                                         int const count,
                                         char const *const *const words) {
  char *const line =
      static_cast<char *>(AllocateBlock(START_FAILURE_LINE_SIZE));
  if (!line) {
    return;
  }
  char *const message = BeginStartFailure(line, count, words);
  DWORD const length = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      0, message, START_FAILURE_MESSAGE_SIZE, nullptr);
  char const *const end = EndStartFailure(message, length, code);
  DWORD written;
  WriteFile(error, line, static_cast<DWORD>(end - line), &written, nullptr);
}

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
  HANDLE const error = GetStdHandle(STD_ERROR_HANDLE);
  if (!error) {
    Fail();
  }
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;  // the child's errors go to standard output

  BuildResult const command = BuildCommandLine(count, words);
  if (command.status != BuildStatus::Ok) {
    if constexpr (REPORTS_START_FAILURES) {
      ReportStartFailure(error, RefusalCode(command.status), count, words);
    }
    Fail();
  }
  if (!CreateProcessA(nullptr, command.text, &inheritable, &inheritable, TRUE,
                      NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup,
                      &child)) {
    if constexpr (REPORTS_START_FAILURES) {
      ReportStartFailure(error, GetLastError(), count, words);
    }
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
