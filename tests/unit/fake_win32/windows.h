// A recording stand-in for the kernel calls of the run sequence, so that it
// builds and runs on the host: every call is logged in order with what it was
// passed, and the results are the ones the test sets. The records have the
// Win32 fields; their sizes are the host's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using BOOL = int;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned;
using HANDLE = void *;
using LPVOID = void *;
using LPSTR = char *;
using LPCSTR = char const *;
using LPBYTE = unsigned char *;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);
constexpr DWORD STARTF_USESTDHANDLES = 0x100;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x20;
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_BAD_ARGUMENTS = 160;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x200;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x1000;

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
};

struct PROCESS_INFORMATION {
  HANDLE hProcess, hThread;
  DWORD dwProcessId, dwThreadId;
};

// What the stand-in answers, and what it saw.
struct FakeKernel {
  HANDLE input, output, error;  // GetStdHandle's answers
  BOOL createSucceeds;
  HANDLE childProcess, childThread;  // handed out by CreateProcessA
  DWORD childStatus;                 // GetExitCodeProcess's answer
  BOOL statusReadSucceeds;
  DWORD lastError;      // GetLastError's answer
  std::string message;  // FormatMessageA's, for every code

  std::vector<std::string> calls;
  // CreateProcessA's arguments, copied as they were at the call.
  bool applicationNameNull;
  std::string commandLine;
  LPVOID processAttributes, threadAttributes;
  SECURITY_ATTRIBUTES attributes;
  BOOL inheritHandles;
  DWORD creationFlags;
  LPVOID environment;
  bool directoryNull;
  STARTUPINFOA startup;
  PROCESS_INFORMATION informationBefore;
  std::string written;  // what WriteFile was given, on any handle
};

FakeKernel &Kernel();

// ExitProcess ends the run by throwing this.
struct ProcessExit {
  UINT status;
};

HANDLE GetStdHandle(DWORD which);
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine,
                    SECURITY_ATTRIBUTES *processAttributes,
                    SECURITY_ATTRIBUTES *threadAttributes, BOOL inheritHandles,
                    DWORD creationFlags, LPVOID environment,
                    LPCSTR currentDirectory, STARTUPINFOA const *startupInfo,
                    PROCESS_INFORMATION *processInformation);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL GetExitCodeProcess(HANDLE process, DWORD *status);
BOOL CloseHandle(HANDLE handle);
DWORD GetLastError();
DWORD FormatMessageA(DWORD flags, void const *source, DWORD code,
                     DWORD language, LPSTR buffer, DWORD size,
                     void const *arguments);
BOOL WriteFile(HANDLE file, void const *bytes, DWORD count, DWORD *written,
               void const *overlapped);
[[noreturn]] void ExitProcess(UINT status);
