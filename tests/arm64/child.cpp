// The child that the arm64 tests start through plainsh: a native arm64
// program with no C runtime, as there is none for Windows on ARM64 here.
// Its first word says what to do, like the other images' test child:
// `line` writes its command line in its ANSI code page, `wline` in UTF-16,
// `exit N` ends with status N, `stderr TEXT` writes TEXT to standard error,
// `cat` copies standard input to output, `path` writes the path that ran.
#include <windows.h>

namespace {

void Write(DWORD const which, void const *const data, DWORD const length) {
  DWORD written = 0;
  WriteFile(GetStdHandle(which), data, length, &written, nullptr);
}

bool IsBlank(char const c) { return c == ' ' || c == '\t'; }

// The next word of a line whose words hold no quotes, past the blanks.
char const *Word(char const *&at, DWORD &length) {
  while (IsBlank(*at)) {
    ++at;
  }
  char const *const word = at;
  while (*at && !IsBlank(*at)) {
    ++at;
  }
  length = static_cast<DWORD>(at - word);
  return word;
}

bool Is(char const *const word, DWORD const length, char const *const name) {
  DWORD i = 0;
  for (; i < length && name[i] && word[i] == name[i]; ++i) {
  }
  return i == length && !name[i];
}

DWORD Length(char const *const text) {
  DWORD length = 0;
  while (text[length]) {
    ++length;
  }
  return length;
}

char buffer[4096];

UINT Run() {
  char const *const line = GetCommandLineA();
  char const *at = line;
  // The program's own word, quoted or not.
  if (*at == '"') {
    for (++at; *at && *at != '"'; ++at) {
    }
    if (*at) {
      ++at;
    }
  }
  DWORD length = 0;
  Word(at, length);
  char const *const mode = Word(at, length);
  DWORD modeLength = length;
  char const *const operand = Word(at, length);

  if (Is(mode, modeLength, "line")) {
    Write(STD_OUTPUT_HANDLE, line, Length(line));
  } else if (Is(mode, modeLength, "wline")) {
    wchar_t const *const wide = GetCommandLineW();
    DWORD units = 0;
    while (wide[units]) {
      ++units;
    }
    Write(STD_OUTPUT_HANDLE, wide, units * sizeof *wide);
  } else if (Is(mode, modeLength, "exit")) {
    UINT status = 0;
    for (DWORD i = 0; i < length; ++i) {
      status = status * 10 + static_cast<UINT>(operand[i] - '0');
    }
    return status;
  } else if (Is(mode, modeLength, "stderr")) {
    Write(STD_ERROR_HANDLE, operand, length);
  } else if (Is(mode, modeLength, "cat")) {
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got,
                    nullptr) &&
           got) {
      Write(STD_OUTPUT_HANDLE, buffer, got);
    }
  } else if (Is(mode, modeLength, "path")) {
    Write(STD_OUTPUT_HANDLE, buffer,
          GetModuleFileNameA(nullptr, buffer, sizeof buffer));
  } else {
    return 99;
  }
  return 0;
}

}  // namespace

extern "C" void ChildStart() { ExitProcess(Run()); }
