// Starts each case of a folder as a host starts plainsh, with
// CreateProcessW and an exact command line, and keeps what came of it:
// launcher.exe FOLDER. A native arm64 program with no C runtime.
// Case N is N.app (the program's path, or a name with no folder for a
// program beside the launcher) and N.line (its command line), both UTF-16,
// and N.in, its standard input; the cases are numbered from 0 up to
// the first missing N.app. Each is given N.out and N.err as standard output
// and error, and its status is written to N.status as eight hex digits, or
// "start failed E" with the error E when it could not be started.
#include <windows.h>

namespace {

constexpr DWORD kMost = 1 << 17;  // UTF-16 code units of a file or a path
wchar_t folder[MAX_PATH];
wchar_t path[MAX_PATH + 16];
wchar_t app[kMost];
wchar_t beside[kMost];
wchar_t line[kMost];

// FOLDER\N.SUFFIX in `path`.
wchar_t const *CasePath(DWORD const n, wchar_t const *const suffix) {
  DWORD at = 0;
  while (folder[at]) {
    path[at] = folder[at];
    ++at;
  }
  path[at++] = L'\\';
  wchar_t digits[12];
  DWORD count = 0;
  DWORD rest = n;
  do {
    digits[count++] = static_cast<wchar_t>(L'0' + rest % 10);
    rest /= 10;
  } while (rest);
  while (count) {
    path[at++] = digits[--count];
  }
  for (DWORD i = 0; suffix[i]; ++i) {
    path[at++] = suffix[i];
  }
  path[at] = 0;
  return path;
}

HANDLE Open(wchar_t const *const name, DWORD const access,
            DWORD const disposition) {
  SECURITY_ATTRIBUTES inherited;
  inherited.nLength = sizeof inherited;
  inherited.lpSecurityDescriptor = nullptr;
  inherited.bInheritHandle = TRUE;
  return CreateFileW(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The UTF-16 text of a file, ended with a 0; false if there is none.
bool ReadText(wchar_t const *const name, wchar_t *const text) {
  HANDLE const file = Open(name, GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  DWORD got = 0;
  bool const read =
      ReadFile(file, text, (kMost - 1) * sizeof *text, &got, nullptr) != FALSE;
  CloseHandle(file);
  text[got / sizeof *text] = 0;
  return read;
}

void WriteStatus(DWORD const n, char const *const head, DWORD const value) {
  char text[32];
  DWORD at = 0;
  for (; head[at]; ++at) {
    text[at] = head[at];
  }
  for (int shift = 28; shift >= 0; shift -= 4) {
    text[at++] = "0123456789abcdef"[(value >> shift) & 15];
  }
  HANDLE const file =
      Open(CasePath(n, L".status"), GENERIC_WRITE, CREATE_ALWAYS);
  DWORD written = 0;
  WriteFile(file, text, at, &written, nullptr);
  CloseHandle(file);
}

// The program to start: N.app, or the launcher's own folder before a bare
// name.
wchar_t const *Program() {
  bool bare = true;
  for (DWORD i = 0; app[i]; ++i) {
    bare = bare && app[i] != L'\\' && app[i] != L'/' && app[i] != L':';
  }
  if (!bare) {
    return app;
  }
  DWORD end = GetModuleFileNameW(nullptr, beside, MAX_PATH);
  while (end && beside[end - 1] != L'\\') {
    --end;
  }
  for (DWORD i = 0; app[i] && end < kMost - 1; ++i) {
    beside[end++] = app[i];
  }
  beside[end] = 0;
  return beside;
}

void RunCase(DWORD const n) {
  ReadText(CasePath(n, L".line"), line);
  STARTUPINFOW startup;
  for (DWORD i = 0; i < sizeof startup; ++i) {
    reinterpret_cast<volatile char *>(&startup)[i] = 0;
  }
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = Open(CasePath(n, L".in"), GENERIC_READ, OPEN_EXISTING);
  startup.hStdOutput = Open(CasePath(n, L".out"), GENERIC_WRITE, CREATE_ALWAYS);
  startup.hStdError = Open(CasePath(n, L".err"), GENERIC_WRITE, CREATE_ALWAYS);
  PROCESS_INFORMATION child;
  if (CreateProcessW(Program(), line, nullptr, nullptr, TRUE, 0, nullptr,
                     nullptr, &startup, &child)) {
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    WriteStatus(n, "", status);
  } else {
    WriteStatus(n, "start failed ", GetLastError());
  }
  CloseHandle(startup.hStdInput);
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
}

}  // namespace

extern "C" void LauncherStart() {
  // The folder is the rest of the line after the program's word.
  wchar_t const *at = GetCommandLineW();
  bool quoted = false;
  for (; *at && (quoted || (*at != L' ' && *at != L'\t')); ++at) {
    quoted ^= *at == L'"';
  }
  while (*at == L' ' || *at == L'\t') {
    ++at;
  }
  DWORD length = 0;
  for (; length < MAX_PATH - 1 && at[length]; ++length) {
    folder[length] = at[length];
  }
  while (length &&
         (folder[length - 1] == L' ' || folder[length - 1] == L'\t')) {
    folder[--length] = 0;
  }
  DWORD n = 0;
  while (ReadText(CasePath(n, L".app"), app)) {
    RunCase(n++);
  }
  ExitProcess(n ? 0 : 2);
}
