// The same job written naively on the C runtime's start-up: its argv,
// calloc and strcat, then CreateProcessA and the wait.
#include <windows.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char **argv) {
  if (argc < 3) {
    return 1;
  }
  char *const command = static_cast<char *>(std::calloc(25600, 1));
  for (int i = 2; i < argc; ++i) {
    std::strcat(command, argv[i]);
    std::strcat(command, " ");
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = startup.hStdOutput;
  PROCESS_INFORMATION child = {};
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &child)) {
    return 1;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  return 0;
}
