#include <windows.h>

namespace {

std::string Name(HANDLE const handle) {
  FakeKernel const &kernel = Kernel();
  if (handle == kernel.childProcess) {
    return "process";
  }
  if (handle == kernel.error) {
    return "error";
  }
  return handle == kernel.childThread ? "thread" : "other";
}

}  // namespace

FakeKernel &Kernel() {
  static FakeKernel kernel;
  return kernel;
}

HANDLE GetStdHandle(DWORD const which) {
  FakeKernel &kernel = Kernel();
  kernel.calls.push_back("GetStdHandle " +
                         std::to_string(static_cast<std::int32_t>(which)));
  switch (which) {
    case STD_INPUT_HANDLE:
      return kernel.input;
    case STD_OUTPUT_HANDLE:
      return kernel.output;
    case STD_ERROR_HANDLE:
      return kernel.error;
    default:
      return nullptr;
  }
}

BOOL CreateProcessA(LPCSTR const applicationName, LPSTR const commandLine,
                    SECURITY_ATTRIBUTES *const processAttributes,
                    SECURITY_ATTRIBUTES *const threadAttributes,
                    BOOL const inheritHandles, DWORD const creationFlags,
                    LPVOID const environment, LPCSTR const currentDirectory,
                    STARTUPINFOA const *const startupInfo,
                    PROCESS_INFORMATION *const processInformation) {
  FakeKernel &kernel = Kernel();
  kernel.calls.push_back("CreateProcessA");
  kernel.applicationNameNull = applicationName == nullptr;
  kernel.commandLine = commandLine;
  kernel.processAttributes = processAttributes;
  kernel.threadAttributes = threadAttributes;
  kernel.attributes = *processAttributes;
  kernel.inheritHandles = inheritHandles;
  kernel.creationFlags = creationFlags;
  kernel.environment = environment;
  kernel.directoryNull = currentDirectory == nullptr;
  kernel.startup = *startupInfo;
  kernel.informationBefore = *processInformation;
  if (kernel.createSucceeds) {
    processInformation->hProcess = kernel.childProcess;
    processInformation->hThread = kernel.childThread;
    processInformation->dwProcessId = 4321;
    processInformation->dwThreadId = 4322;
  }
  return kernel.createSucceeds;
}

DWORD WaitForSingleObject(HANDLE const handle, DWORD const milliseconds) {
  Kernel().calls.push_back("WaitForSingleObject " + Name(handle) + " " +
                           std::to_string(milliseconds));
  return 0;
}

BOOL GetExitCodeProcess(HANDLE const process, DWORD *const status) {
  FakeKernel &kernel = Kernel();
  kernel.calls.push_back("GetExitCodeProcess " + Name(process));
  if (kernel.statusReadSucceeds) {
    *status = kernel.childStatus;
  }
  return kernel.statusReadSucceeds;
}

BOOL CloseHandle(HANDLE const handle) {
  Kernel().calls.push_back("CloseHandle " + Name(handle));
  return TRUE;
}

DWORD GetLastError() {
  Kernel().calls.push_back("GetLastError");
  return Kernel().lastError;
}

// Copies the test's message as the system's does, whole or not at all.
DWORD FormatMessageA(DWORD const flags, void const *const source,
                     DWORD const code, DWORD const language, LPSTR const buffer,
                     DWORD const size, void const *const arguments) {
  FakeKernel &kernel = Kernel();
  kernel.calls.push_back("FormatMessageA " + std::to_string(code) + " flags " +
                         std::to_string(flags) +
                         (source || language || arguments ? " +" : ""));
  if (kernel.message.size() >= size) {
    return 0;
  }
  kernel.message.copy(buffer, kernel.message.size());
  buffer[kernel.message.size()] = 0;
  return static_cast<DWORD>(kernel.message.size());
}

BOOL WriteFile(HANDLE const file, void const *const bytes, DWORD const count,
               DWORD *const written, void const *const overlapped) {
  FakeKernel &kernel = Kernel();
  kernel.calls.push_back("WriteFile " + Name(file) +
                         (overlapped ? " overlapped" : ""));
  kernel.written.append(static_cast<char const *>(bytes), count);
  *written = count;
  return TRUE;
}

void ExitProcess(UINT const status) {
  Kernel().calls.push_back("ExitProcess " + std::to_string(status));
  throw ProcessExit{status};
}
