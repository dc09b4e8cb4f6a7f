#include <windows.h>

namespace {

std::string Name(HANDLE const handle) {
  FakeKernel const &kernel = Kernel();
  if (handle == kernel.childProcess) {
    return "process";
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

void ExitProcess(UINT const status) {
  Kernel().calls.push_back("ExitProcess " + std::to_string(status));
  throw ProcessExit{status};
}
