// What both comparison runners do once they have a command line: start it
// with the standard handles handed on, the child's errors on standard output,
// and wait; with `status`, read the child's exit status too. Only their
// start-up and their join differ.
#pragma once

#include <windows.h>

inline bool RunChildAndWait(char *const command,
                            DWORD *const status = nullptr) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = startup.hStdOutput;
  PROCESS_INFORMATION child = {};
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &child)) {
    return false;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  return !status || GetExitCodeProcess(child.hProcess, status);
}
