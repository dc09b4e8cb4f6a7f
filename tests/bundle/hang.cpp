// Stands in for a test program that hangs, with a process of its own: run
// as anything but `hang.exe grandchild` it starts itself again so, and
// waits forever. The grandchild writes C:\plainsh-hang-started at once,
// and C:\plainsh-hang-outlived 20 seconds later, which it never does if it is
// ended with the part.
#include <windows.h>

#include <cwchar>

namespace {

void Mark(wchar_t const *const path) {
  HANDLE const file =
      CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
  }
}

}  // namespace

int main() {
  wchar_t const *const line = GetCommandLineW();
  std::size_t const length = std::wcslen(line);
  wchar_t const word[] = L" grandchild";
  std::size_t const wordLength = sizeof word / sizeof *word - 1;
  if (length >= wordLength && !std::wcscmp(line + length - wordLength, word)) {
    Mark(L"C:\\plainsh-hang-started");
    Sleep(20 * 1000);
    Mark(L"C:\\plainsh-hang-outlived");
    return 0;
  }
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  wchar_t again[MAX_PATH + 32] = L"hang.exe grandchild";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child;
  if (!CreateProcessW(self, again, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &child)) {
    return 2;
  }
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  Sleep(INFINITE);
  return 0;
}
