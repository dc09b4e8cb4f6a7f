// The run sequence against the recording stand-in for the kernel calls:
// what is passed, in which order, and how each path ends. Built twice, as
// plainsh.exe's and as plainsh-status.exe's, whose calls differ only in the
// read of the child's status before its handles are closed.
#include "run_command.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "test_platform.h"

namespace {

using Calls = std::vector<std::string>;

HANDLE const INPUT = reinterpret_cast<HANDLE>(0x10);
HANDLE const OUTPUT = reinterpret_cast<HANDLE>(0x20);
HANDLE const ERROR_OUTPUT = reinterpret_cast<HANDLE>(0x30);

void ResetKernel() {
  Kernel() = {};
  Kernel().input = INPUT;
  Kernel().output = OUTPUT;
  Kernel().error = ERROR_OUTPUT;
  Kernel().createSucceeds = TRUE;
  Kernel().childProcess = reinterpret_cast<HANDLE>(0x40);
  Kernel().childThread = reinterpret_cast<HANDLE>(0x50);
  Kernel().statusReadSucceeds = TRUE;
  Allocations() = {};
}

// Runs the sequence to its end and gives the exit status.
UINT RunToEnd(std::vector<char const *> words) {
  words.push_back(nullptr);
  try {
    RunCommand(static_cast<int>(words.size() - 1), words.data());
  } catch (ProcessExit const &exit) {
    return exit.status;
  }
  ADD_FAILURE() << "RunCommand returned";
  return 0xDEAD;
}

Calls const HANDLES_TAKEN = {"GetStdHandle -10", "GetStdHandle -11",
                             "GetStdHandle -12"};

TEST(RunCommand, SuccessfulRunCallsTheKernelInOrder) {
  ResetKernel();
  EXPECT_EQ(RunToEnd({"plainsh", "-c", "tool", "a"}), EXIT_STATUS_OK);
  Calls expected = HANDLES_TAKEN;
  expected.insert(expected.end(),
                  {"CreateProcessA", "WaitForSingleObject process 4294967295"});
  if (ENDS_WITH_CHILD_STATUS) {
    expected.push_back("GetExitCodeProcess process");
  }
  expected.insert(expected.end(), {"CloseHandle process", "CloseHandle thread",
                                   "ExitProcess 0"});
  EXPECT_EQ(Kernel().calls, expected);
}

// plainsh.exe ends with 0 whatever the child's status; plainsh-status.exe
// with the status as the kernel gives it, every bit of it.
TEST(RunCommand, EndsWithWhatThisProgramReports) {
  DWORD const statuses[] = {0,   1,          3,          255,       256,
                            259, 0x7FFFFFFF, 0x80000000, 0xC000013A};
  for (DWORD const status : statuses) {
    ResetKernel();
    Kernel().childStatus = status;
    EXPECT_EQ(RunToEnd({"plainsh", "-c", "tool"}),
              ENDS_WITH_CHILD_STATUS ? status : EXIT_STATUS_OK)
        << status;
  }
}

TEST(RunCommand, UnreadableChildStatusIsAFailure) {
  ResetKernel();
  Kernel().childStatus = 0;
  Kernel().statusReadSucceeds = FALSE;
  EXPECT_EQ(RunToEnd({"plainsh", "-c", "tool"}),
            ENDS_WITH_CHILD_STATUS ? EXIT_STATUS_FAILED : EXIT_STATUS_OK);
  EXPECT_EQ(Kernel().calls.back(),
            ENDS_WITH_CHILD_STATUS ? "ExitProcess 1" : "ExitProcess 0");
}

TEST(RunCommand, CreatesTheChildAsDocumented) {
  ResetKernel();
  RunToEnd({"plainsh", "-c", "tool", "a b"});
  FakeKernel const &kernel = Kernel();
  EXPECT_TRUE(kernel.applicationNameNull);
  EXPECT_EQ(kernel.commandLine, "tool a b ");
  EXPECT_NE(kernel.processAttributes, nullptr);
  EXPECT_EQ(kernel.processAttributes, kernel.threadAttributes)
      << "one record serves for both";
  EXPECT_EQ(kernel.attributes.nLength, sizeof(SECURITY_ATTRIBUTES));
  EXPECT_EQ(kernel.attributes.lpSecurityDescriptor, nullptr);
  EXPECT_EQ(kernel.attributes.bInheritHandle, TRUE);
  EXPECT_EQ(kernel.inheritHandles, TRUE);
  EXPECT_EQ(kernel.creationFlags, NORMAL_PRIORITY_CLASS);
  EXPECT_EQ(kernel.environment, nullptr);
  EXPECT_TRUE(kernel.directoryNull);

  // The start-up record is all zero but for the size, flag and handles; the
  // child's error output is plainsh's standard output.
  STARTUPINFOA const &startup = kernel.startup;
  EXPECT_EQ(startup.cb, sizeof(STARTUPINFOA));
  EXPECT_EQ(startup.dwFlags, STARTF_USESTDHANDLES);
  EXPECT_EQ(startup.hStdInput, INPUT);
  EXPECT_EQ(startup.hStdOutput, OUTPUT);
  EXPECT_EQ(startup.hStdError, OUTPUT) << "not the standard error handle";
  EXPECT_EQ(startup.lpReserved, nullptr);
  EXPECT_EQ(startup.lpDesktop, nullptr);
  EXPECT_EQ(startup.lpTitle, nullptr);
  DWORD const geometry[] = {startup.dwX,
                            startup.dwY,
                            startup.dwXSize,
                            startup.dwYSize,
                            startup.dwXCountChars,
                            startup.dwYCountChars,
                            startup.dwFillAttribute};
  for (DWORD const value : geometry) {
    EXPECT_EQ(value, 0u);
  }
  EXPECT_EQ(startup.wShowWindow, 0);
  EXPECT_EQ(startup.cbReserved2, 0);
  EXPECT_EQ(startup.lpReserved2, nullptr);

  PROCESS_INFORMATION const &before = kernel.informationBefore;
  EXPECT_EQ(before.hProcess, nullptr);
  EXPECT_EQ(before.hThread, nullptr);
  EXPECT_EQ(before.dwProcessId, 0u);
  EXPECT_EQ(before.dwThreadId, 0u);
}

TEST(RunCommand, AbsentStandardHandleEndsWithOneAtOnce) {
  for (int absent = 0; absent < 3; ++absent) {
    ResetKernel();
    HANDLE *const handles[] = {&Kernel().input, &Kernel().output,
                               &Kernel().error};
    *handles[absent] = nullptr;
    EXPECT_EQ(RunToEnd({"plainsh", "-c", "tool"}), EXIT_STATUS_FAILED)
        << absent;
    Calls expected(HANDLES_TAKEN.begin(), HANDLES_TAKEN.begin() + absent + 1);
    expected.push_back("ExitProcess 1");
    EXPECT_EQ(Kernel().calls, expected) << absent;
    EXPECT_EQ(Allocations().calls, 0) << absent;
  }
}

// Both end with 1. plainsh-status.exe first says why in one line on its
// standard error, with Windows's message for the code; plainsh.exe says
// nothing. Without memory for the line, nothing is said either.
TEST(RunCommand, FailuresBeforeTheChildEndWithOne) {
  std::string const tooLong(25599, 'x');  // its space does not fit
  std::string const tooLongLine =
      "plainsh-status: cannot start \"" + tooLong + "\": why (error 206)\r\n";
  struct Case {
    char const *why;
    std::vector<char const *> words;
    Calls calls;       // after the three standard handles, before the exit
    std::string line;  // what plainsh-status.exe reports, if it can
    DWORD code;        // with this code
    bool noMemory = false;
    bool createFails = false;
  } const cases[] = {
      {"no words",
       {"plainsh"},
       {},
       "plainsh-status: cannot start \"\": why (error 160)\r\n",
       160},
      {"only the option word",
       {"plainsh", "-c"},
       {},
       "plainsh-status: cannot start \"\": why (error 160)\r\n",
       160},
      {"no memory", {"plainsh", "-c", "tool"}, {}, "", 0, true},
      {"the command is too long",
       {"plainsh", "-c", tooLong.c_str()},
       {},
       tooLongLine,
       206},
      {"the child cannot be created",
       {"plainsh", "-c", "no-such-tool", "a"},
       {"CreateProcessA", "GetLastError"},
       "plainsh-status: cannot start \"no-such-tool\": why (error 2)\r\n",
       2,
       false,
       true},
  };
  for (Case const &c : cases) {
    ResetKernel();
    Allocations().fail = c.noMemory;
    Kernel().createSucceeds = !c.createFails;
    Kernel().lastError = 2;
    Kernel().message = "why\r\n";
    EXPECT_EQ(RunToEnd(c.words), EXIT_STATUS_FAILED) << c.why;
    Calls expected = HANDLES_TAKEN;
    for (std::string const &call : c.calls) {
      if (REPORTS_START_FAILURES || call != "GetLastError") {
        expected.push_back(call);
      }
    }
    if (REPORTS_START_FAILURES && c.code) {
      expected.push_back("FormatMessageA " + std::to_string(c.code) +
                         " flags 4608");
      expected.push_back("WriteFile error");
    }
    expected.push_back("ExitProcess 1");
    EXPECT_EQ(Kernel().calls, expected) << c.why;
    EXPECT_EQ(Kernel().written, REPORTS_START_FAILURES ? c.line : "") << c.why;
  }
  Allocations() = {};
}

}  // namespace
