// A host that hands the command to the program that ComSpec names as C
// programs and Python do, for the end-to-end tests:
//   runtime_host.exe RUNTIME FUNCTION [MODE]    the C runtime's own
//   runtime_host.exe python                     Python's shell=True
// RUNTIME is msvcrt.dll, to which this program is linked, or ucrtbase.dll,
// loaded by name. FUNCTION is system, _wsystem, _popen or _wpopen; MODE is
// _popen's ("rb", "wb"). ComSpec is set from PLAINSH_HOST_COMSPEC as a C
// program sets it, in the process's environment and the runtime's own copy;
// the command text is PLAINSH_HOST_COMMAND, read in the ANSI code page for
// the narrow functions and in UTF-16 for the others. With PLAINSH_HOST_QUOTE
// set to 1, the runtime's functions are handed that command as
// examples/quote_command.h writes it; the wide ones quote its UTF-8.
//
// What the child writes reaches this program's standard output: directly,
// or through the pipe that _popen opens for reading, copied. A pipe opened
// for writing gets this program's standard input. The one line on standard
// error is what the function returned: "status N" (and errno when N is -1),
// or "failed N" with the error of a start that failed.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "quote_command.h"

namespace {

// The functions of one C runtime. Each runtime keeps its own streams and its
// own copy of the environment, so none of them is mixed with another's.
struct Runtime {
  int(__cdecl *system)(char const *);
  int(__cdecl *wsystem)(wchar_t const *);
  FILE *(__cdecl *popen)(char const *, char const *);
  FILE *(__cdecl *wpopen)(wchar_t const *, wchar_t const *);
  int(__cdecl *pclose)(FILE *);
  std::size_t(__cdecl *fread)(void *, std::size_t, std::size_t, FILE *);
  std::size_t(__cdecl *fwrite)(void const *, std::size_t, std::size_t, FILE *);
  int(__cdecl *putenv)(char const *);
  int *(__cdecl *errnoLocation)();
};

int *LinkedErrno() { return &errno; }

template <typename Function>
bool Load(HMODULE const module, char const *const name, Function &function) {
  function = reinterpret_cast<Function>(
      reinterpret_cast<void *>(GetProcAddress(module, name)));
  return function != nullptr;
}

bool LoadRuntime(char const *const name, Runtime &runtime) {
  if (!std::strcmp(name, "msvcrt.dll")) {
    runtime = {std::system, _wsystem,    _popen,  _wpopen,    _pclose,
               std::fread,  std::fwrite, _putenv, LinkedErrno};
    return true;
  }
  HMODULE const module = LoadLibraryA(name);
  return module && Load(module, "system", runtime.system) &&
         Load(module, "_wsystem", runtime.wsystem) &&
         Load(module, "_popen", runtime.popen) &&
         Load(module, "_wpopen", runtime.wpopen) &&
         Load(module, "_pclose", runtime.pclose) &&
         Load(module, "fread", runtime.fread) &&
         Load(module, "fwrite", runtime.fwrite) &&
         Load(module, "_putenv", runtime.putenv) &&
         Load(module, "_errno", runtime.errnoLocation);
}

std::string Variable(char const *const name) {
  std::string value(32768, '\0');
  value.resize(GetEnvironmentVariableA(name, value.data(),
                                       static_cast<DWORD>(value.size())));
  return value;
}

std::wstring WideVariable(wchar_t const *const name) {
  std::wstring value(32768, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(),
                                       static_cast<DWORD>(value.size())));
  return value;
}

std::string Quoted(std::string const &command) {
  std::string quoted(2 * command.size() + 3, '\0');
  QuoteCommand(command.c_str(), quoted.data());
  quoted.resize(std::strlen(quoted.c_str()));
  return quoted;
}

std::wstring Quoted(std::wstring const &command) {
  std::string utf8(command.size() * 3, '\0');
  utf8.resize(WideCharToMultiByte(
      CP_UTF8, 0, command.data(), static_cast<int>(command.size()), utf8.data(),
      static_cast<int>(utf8.size()), nullptr, nullptr));
  std::string const quoted = Quoted(utf8);
  std::wstring wide(quoted.size(), L'\0');
  wide.resize(MultiByteToWideChar(CP_UTF8, 0, quoted.data(),
                                  static_cast<int>(quoted.size()), wide.data(),
                                  static_cast<int>(wide.size())));
  return wide;
}

// A value as the host has it: the runtimes' int, or Python's returncode,
// which is the exit code's 32 bits unsigned.
void Report(char const *const what, long const value,
            bool const asUnsigned = false) {
  char line[64];
  int const length =
      wsprintfA(line, asUnsigned ? "%s %lu" : "%s %ld", what, value);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(length),
            &written, nullptr);
}

void ReportStatus(Runtime const &runtime, int const status) {
  Report("status", status);
  if (status == -1) {
    Report(", errno", *runtime.errnoLocation());
  }
}

constexpr std::size_t COPY_BYTES = 65536;

// Copies the pipe to standard output, or standard input to the pipe.
void Copy(Runtime const &runtime, FILE *const pipe, bool const reading) {
  std::string buffer(COPY_BYTES, '\0');
  for (;;) {
    DWORD got = 0;
    if (reading) {
      got = static_cast<DWORD>(
          runtime.fread(buffer.data(), 1, buffer.size(), pipe));
      DWORD written = 0;
      if (!got || !WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), buffer.data(),
                             got, &written, nullptr)) {
        return;
      }
    } else if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer.data(),
                         static_cast<DWORD>(buffer.size()), &got, nullptr) ||
               !got || runtime.fwrite(buffer.data(), 1, got, pipe) != got) {
      return;
    }
  }
}

int RunRuntime(char const *const name, char const *const function,
               char const *const mode) {
  Runtime runtime = {};
  if (!LoadRuntime(name, runtime)) {
    Report("failed", static_cast<long>(GetLastError()));
    return 2;
  }
  std::string const comspec = Variable("PLAINSH_HOST_COMSPEC");
  SetEnvironmentVariableA("ComSpec", comspec.c_str());
  runtime.putenv(("ComSpec=" + comspec).c_str());

  std::string command = Variable("PLAINSH_HOST_COMMAND");
  std::wstring wideCommand = WideVariable(L"PLAINSH_HOST_COMMAND");
  if (Variable("PLAINSH_HOST_QUOTE") == "1") {
    command = Quoted(command);
    wideCommand = Quoted(wideCommand);
  }
  std::wstring const wideMode(mode, mode + std::strlen(mode));
  if (!std::strcmp(function, "system")) {
    ReportStatus(runtime, runtime.system(command.c_str()));
    return 0;
  }
  if (!std::strcmp(function, "_wsystem")) {
    ReportStatus(runtime, runtime.wsystem(wideCommand.c_str()));
    return 0;
  }
  bool const wide = !std::strcmp(function, "_wpopen");
  if (!wide && std::strcmp(function, "_popen") != 0) {
    return 2;
  }
  FILE *const pipe = wide
                         ? runtime.wpopen(wideCommand.c_str(), wideMode.c_str())
                         : runtime.popen(command.c_str(), mode);
  if (!pipe) {
    Report("no pipe, errno", *runtime.errnoLocation());
    return 0;
  }
  Copy(runtime, pipe, mode[0] == 'r');
  ReportStatus(runtime, runtime.pclose(pipe));
  return 0;
}

// What Python's subprocess does with shell=True, as CPython 3.11.7's
// Lib/subprocess.py does it: the ComSpec path, absolute, is the program,
// and the line is that path, /c and the text in double quotes, in a hidden
// window. The standard handles are this program's own.
int RunPython() {
  std::wstring const comspec = WideVariable(L"PLAINSH_HOST_COMSPEC");
  SetEnvironmentVariableW(L"ComSpec", comspec.c_str());
  std::wstring line = WideVariable(L"ComSpec") + L" /c \"" +
                      WideVariable(L"PLAINSH_HOST_COMMAND") + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child = {};
  if (!CreateProcessW(comspec.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                      nullptr, nullptr, &startup, &child)) {
    Report("failed", static_cast<long>(GetLastError()));
    return 0;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  Report("status", static_cast<long>(status), true);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && !std::strcmp(argv[1], "python")) {
    return RunPython();
  }
  if (argc < 3) {
    return 2;
  }
  return RunRuntime(argv[1], argv[2], argc > 3 ? argv[3] : "");
}
