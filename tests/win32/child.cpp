// The child that the end-to-end tests start through plainsh. Its first word
// says what to do; it reports through the raw Win32 handles so that the
// tests see the bytes exactly, with no runtime translation.
// `line` writes its command line in its ANSI code page, `wline` in UTF-16
// (little-endian code units, as Windows holds it); `path` writes the path of
// the copy that ran.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

void Write(DWORD const which, char const *const text, DWORD const length) {
  DWORD written = 0;
  WriteFile(GetStdHandle(which), text, length, &written, nullptr);
}

void Write(DWORD const which, char const *const text) {
  Write(which, text, static_cast<DWORD>(std::strlen(text)));
}

}  // namespace

int main(int argc, char **argv) {
  char const *const mode = argc > 1 ? argv[1] : "";
  char const *const operand = argc > 2 ? argv[2] : "";
  char buffer[4096];

  if (!std::strcmp(mode, "line")) {  // the command line exactly as it came
    Write(STD_OUTPUT_HANDLE, GetCommandLineA());
  } else if (!std::strcmp(mode, "wline")) {
    wchar_t const *const line = GetCommandLineW();
    std::size_t const bytes = std::wcslen(line) * sizeof *line;
    Write(STD_OUTPUT_HANDLE, reinterpret_cast<char const *>(line),
          static_cast<DWORD>(bytes));
  } else if (!std::strcmp(mode, "exit")) {  // any 32-bit status, in decimal
    ExitProcess(static_cast<UINT>(std::strtoul(operand, nullptr, 10)));
  } else if (!std::strcmp(mode, "stderr")) {
    Write(STD_ERROR_HANDLE, operand);
  } else if (!std::strcmp(mode, "cat")) {  // standard input to output, to EOF
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got,
                    nullptr) &&
           got) {
      Write(STD_OUTPUT_HANDLE, buffer, got);
    }
  } else if (!std::strcmp(mode, "env")) {
    DWORD const length =
        GetEnvironmentVariableA(operand, buffer, sizeof buffer);
    if (length < sizeof buffer) {
      Write(STD_OUTPUT_HANDLE, buffer, length);
    }
  } else if (!std::strcmp(mode, "path")) {  // which copy of the child ran
    Write(STD_OUTPUT_HANDLE, buffer,
          GetModuleFileNameA(nullptr, buffer, sizeof buffer));
  } else if (!std::strcmp(mode, "cwd")) {
    Write(STD_OUTPUT_HANDLE, buffer,
          GetCurrentDirectoryA(sizeof buffer, buffer));
  } else if (!std::strcmp(mode, "touch")) {  // leaves a mark that it ran
    CloseHandle(CreateFileA(operand, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  } else {
    return 99;
  }
  return 0;
}
