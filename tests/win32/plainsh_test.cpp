// plainsh.exe end to end, started the way a host application starts it:
// CreateProcessA with an exact command line, with pipes for its standard
// handles. The child is test_child.exe, which sits beside plainsh.exe and is
// found by the platform's own search from the first command word.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

TEST(Status, ChildStatusIsNotPassedOn) {
  RunResult const run = RunPlainsh("plainsh -c test_child.exe exit 7");
  EXPECT_EQ(run.status, 0u);
}

TEST(Status, FailuresBeforeTheChildGiveOne) {
  struct Case {
    char const *why;
    char const *commandLine;
  } const cases[] = {
      {"an empty command line", ""},
      {"only the program's name", "plainsh"},
      {"only an option word", "plainsh -c"},
      {"a trailing blank is no word", "plainsh -c   "},
      {"no program of that name", "plainsh -c no-such-program-here.exe a"},
      {"an empty program name", "plainsh -c \"\""},
  };
  for (Case const &c : cases) {
    RunResult const run = RunPlainsh(c.commandLine);
    EXPECT_EQ(run.status, 1u) << c.why << ": " << c.commandLine;
    EXPECT_EQ(run.out + run.err, "") << c.why << ": plainsh wrote something";
  }
}

// Windows reports a DLL that cannot be found from the child's own start-up,
// after CreateProcess has returned: the child has run, as far as plainsh can
// tell.
TEST(Status, ChildThatCannotLoadGivesZero) {
  RunResult const direct = RunDirectly("test_child_unloadable.exe");
  EXPECT_EQ(direct.status, 0xC0000135u) << "STATUS_DLL_NOT_FOUND";

  RunResult const run = RunPlainsh("plainsh -c test_child_unloadable.exe a");
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(run.out + run.err, "");
}

// Each status beside what each program ends with: plainsh.exe's 0 once the
// child has run, plainsh-status.exe's the child's own, every bit of it
// (259 is STILL_ACTIVE, which a host must not take for a child that runs
// on). A child that cannot be started is 1 in both; one that is found but
// cannot load has run and failed, which only plainsh-status.exe says.
TEST(Status, EachProgramEndsAsItDocuments) {
  struct Case {
    char const *command;
    DWORD plainsh, status;
    char const *out;
  } const cases[] = {
      {"test_child.exe exit 0", 0, 0, ""},
      {"test_child.exe exit 1", 0, 1, ""},
      {"test_child.exe exit 3", 0, 3, ""},
      {"test_child.exe exit 255", 0, 255, ""},
      {"test_child.exe exit 256", 0, 256, ""},
      {"test_child.exe exit 259", 0, 259, ""},
      {"test_child.exe exit 2147483647", 0, 0x7FFFFFFF, ""},
      {"test_child.exe exit 2147483648", 0, 0x80000000, ""},
      {"test_child.exe exit 3221225786", 0, 0xC000013A, ""},  // Ctrl+C's
      {"no-such-program-here.exe a", 1, 1, ""},
      // STATUS_DLL_NOT_FOUND, from the child's own start-up
      {"test_child_unloadable.exe a", 0, 0xC0000135, ""},
      {"test_child.exe stderr oops", 0, 0, "oops"},
  };
  for (Case const &c : cases) {
    for (bool const status : {false, true}) {
      RunOptions options;
      options.image = Sibling(status ? "plainsh-status.exe" : "plainsh.exe");
      std::string const line = std::string("plainsh -c ") + c.command;
      RunResult const run = RunPlainsh(line, options);
      EXPECT_EQ(run.status, status ? c.status : c.plainsh)
          << options.image << ": " << c.command;
      // Both hand the child's errors to standard output, and write nothing
      // once a child has run; only plainsh-status.exe says why none did.
      EXPECT_EQ(run.out, c.out) << options.image << ": " << c.command;
      EXPECT_EQ(run.err, status && c.plainsh == 1
                             ? StartFailureLine("no-such-program-here.exe", 2)
                             : "")
          << options.image << ": " << c.command;
    }
  }
  // Before any child, plainsh-status.exe fails as plainsh.exe does.
  for (char const *const line : {"plainsh", "plainsh -c", "plainsh -c \"\""}) {
    RunOptions options;
    options.image = Sibling("plainsh-status.exe");
    EXPECT_EQ(RunPlainsh(line, options).status, 1u) << line;
  }
}

// The one line on standard error names the program as Windows read it from
// the command, with Windows's own message and number, and nothing arrives
// on standard output; plainsh.exe fails the same way in silence. A missing
// program and a command of cmd.exe's own alike are not found, and a bin's
// .cmd shim named without its extension is a missing program: Windows adds
// only .exe.
TEST(Status, StatusProgramSaysWhyNoChildStarted) {
  std::string const tooLong = "test_child.exe " + std::string(25590, 'x');
  struct Case {
    char const *why;
    std::string commandLine;
    std::string name;
    DWORD code;
  } const cases[] = {
      {"cmd.exe's echo", "plainsh-status -c echo passing", "echo", 2},
      {"cmd.exe's exit", "plainsh-status -c \"exit 3\"", "exit", 2},
      {"a missing program", "plainsh-status -c no-such-program.exe a b",
       "no-such-program.exe", 2},
      {"a shim's name without .cmd", "plainsh-status -c cli --flag", "cli", 2},
      {"a quoted path, blanks and all",
       "plainsh-status -c \\\"" + Sibling("no such tool.exe") + "\\\" a",
       Sibling("no such tool.exe"), 2},
      {"no command words", "plainsh-status -c", "", ERROR_BAD_ARGUMENTS},
      {"over the limit", "plainsh-status -c " + tooLong + " b",
       "test_child.exe", ERROR_FILENAME_EXCED_RANGE},
  };
  for (Case const &c : cases) {
    RunOptions options;
    options.image = Sibling("plainsh-status.exe");
    RunResult const run = RunPlainsh(c.commandLine, options);
    EXPECT_EQ(run.status, 1u) << c.why;
    EXPECT_EQ(run.out, "") << c.why;
    EXPECT_EQ(run.err, StartFailureLine(c.name, c.code)) << c.why;

    options.image = Sibling("plainsh.exe");
    RunResult const silent = RunPlainsh(c.commandLine, options);
    EXPECT_EQ(silent.status, 1u) << c.why;
    EXPECT_EQ(silent.out + silent.err, "") << c.why;
  }
}

// A Unicode host's name arrives in the manifest's UTF-8, as the host then
// decodes the line.
TEST(Status, StatusProgramNamesAProgramOutsideAsciiInUtf8) {
  RunResult const run = RunW(Sibling("plainsh-status.exe"),
                             L"plainsh-status -c \u00e9t\u00e9-\u4e2d.exe a");
  EXPECT_EQ(run.status, 1u);
  EXPECT_EQ(run.err.rfind("plainsh-status: cannot start \"\xC3\xA9t\xC3\xA9-"
                          "\xE4\xB8\xAD.exe\": ",
                          0),
            0u)
      << run.err;
}

// Without the manifest, as on Windows before 10 version 1903, the name
// arrives in the ANSI code page, as the host then decodes the line: under
// Wine's English locale, 1252, in which é is one byte.
TEST(Status, StatusProgramWithoutManifestNamesAProgramInTheAnsiCodePage) {
  if (GetACP() != 1252) {
    GTEST_SKIP() << "the test needs code page 1252, not " << GetACP();
  }
  RunResult const run = RunW(Sibling("plainsh_status_no_manifest.exe"),
                             L"plainsh-status -c \u00e9t\u00e9.exe a");
  EXPECT_EQ(run.status, 1u);
  EXPECT_EQ(
      run.err.rfind("plainsh-status: cannot start \"\xE9t\xE9.exe\": ", 0), 0u)
      << run.err;
}

// Without a standard error to write to, plainsh-status.exe fails at once and
// says nothing anywhere.
TEST(Status, StatusProgramWithoutStandardErrorSaysNothing) {
  RunOptions options;
  options.image = Sibling("plainsh-status.exe");
  options.absent = Absent::Error;
  RunResult const run =
      RunPlainsh("plainsh-status -c no-such-program.exe", options);
  EXPECT_EQ(run.status, 1u);
  EXPECT_EQ(run.out, "");
}

TEST(Streams, ChildErrorsArriveOnStandardOutputOnly) {
  RunResult const run = RunPlainsh("plainsh -c test_child.exe stderr oops");
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(run.out, "oops");
  EXPECT_EQ(run.err, "");
}

TEST(Streams, StandardInputReachesTheChild) {
  RunOptions options;
  options.input = "line one\r\nline two\n";
  RunResult const run = RunPlainsh("plainsh -c test_child.exe cat", options);
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(run.out, options.input);
}

TEST(Streams, AbsentStandardHandleStartsNoChild) {
  for (Absent const absent : {Absent::Input, Absent::Output, Absent::Error}) {
    std::string const mark = FreshTempPath("plainsh-mark");
    RunOptions options;
    options.absent = absent;
    RunResult const run =
        RunPlainsh("plainsh -c test_child.exe touch " + mark, options);
    EXPECT_EQ(run.status, 1u) << "absent handle " << static_cast<int>(absent);
    EXPECT_FALSE(Exists(mark))
        << "a child ran without handle " << static_cast<int>(absent);
    DeleteFileA(mark.c_str());
  }
  // The same command with all three handles does run.
  std::string const mark = FreshTempPath("plainsh-mark");
  EXPECT_EQ(RunPlainsh("plainsh -c test_child.exe touch " + mark).status, 0u);
  EXPECT_TRUE(Exists(mark));
  DeleteFileA(mark.c_str());
}

TEST(Waiting, ChildThatDoesNotEndKeepsPlainshWaiting) {
  RunOptions options;
  options.holdInput = true;  // the child reads until the input is closed
  options.input = "released";
  RunResult const run = RunPlainsh("plainsh -c test_child.exe cat", options);
  EXPECT_TRUE(run.waitedForInput);
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(run.out, "released");
}

// Windows does not end a process's children with it: a killed plainsh
// leaves its child running, holding the handles it was given.
TEST(Waiting, KilledPlainshLeavesItsChildRunning) {
  Pipe const in = MakePipe(true), out = MakePipe(false);
  std::string commandLine = "plainsh -c test_child.exe cat";
  STARTUPINFOA startup = HandingOn<STARTUPINFOA>(in.read, out.write, out.write);
  PROCESS_INFORMATION plainsh = {};
  ASSERT_TRUE(CreateProcessA(PlainshImage().c_str(), commandLine.data(),
                             nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &plainsh));
  CloseHandle(in.read);
  CloseHandle(out.write);
  // The child is running once it has copied a first text.
  DWORD done = 0;
  char ready[6] = {};
  WriteFile(in.write, "ready", 5, &done, nullptr);
  ReadFile(out.read, ready, 5, &done, nullptr);
  EXPECT_STREQ(ready, "ready");
  EXPECT_TRUE(TerminateProcess(plainsh.hProcess, 9));
  EXPECT_EQ(WaitForSingleObject(plainsh.hProcess, 10000), WAIT_OBJECT_0);
  Sleep(500);
  std::string const more = " still running";
  EXPECT_TRUE(WriteFile(in.write, more.data(), static_cast<DWORD>(more.size()),
                        &done, nullptr))
      << "the child no longer reads";
  CloseHandle(in.write);
  std::string rest;
  ReadAll(out.read, rest);
  EXPECT_EQ(rest, more);
  CloseHandle(out.read);
  CloseHandle(plainsh.hProcess);
  CloseHandle(plainsh.hThread);
}

TEST(Environment, VariablesAndDirectoryAreHandedOn) {
  ASSERT_TRUE(SetEnvironmentVariableA("PLAINSH_TEST_VALUE", "a b=\"c\""));
  EXPECT_EQ(RunPlainsh("plainsh -c test_child.exe env PLAINSH_TEST_VALUE").out,
            "a b=\"c\"");
  SetEnvironmentVariableA("PLAINSH_TEST_VALUE", nullptr);

  std::string const folder = FreshTempPath("plainsh-cwd");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  RunOptions options;
  options.directory = folder.c_str();
  RunResult const run = RunPlainsh("plainsh -c test_child.exe cwd", options);
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, run.out.c_str(),
                           -1, folder.c_str(), -1),
            CSTR_EQUAL)
      << run.out << " is not " << folder;
  RemoveDirectoryA(folder.c_str());
}

// What the child's command line is for a given plainsh command line.
TEST(CommandLine, ChildGetsTheWordsJoined) {
  struct Case {
    char const *why;
    char const *commandLine;
    char const *childLine;
  } const cases[] = {
      {"separate words", "plainsh -c test_child.exe line a b",
       "test_child.exe line a b "},
      {"one quoted word", "plainsh -c \"test_child.exe line a b\"",
       "test_child.exe line a b "},
      {"option word /c", "plainsh /c test_child.exe line a",
       "test_child.exe line a "},
      {"empty option word", "plainsh \"\" test_child.exe line a",
       "test_child.exe line a "},
      {"blanks between words fold", "plainsh  -c\t test_child.exe   line  a",
       "test_child.exe line a "},
      {"escaped quotes reach the child",
       "plainsh -c test_child.exe line \\\"a b\\\"",
       "test_child.exe line \"a b\" "},
      {"an empty word keeps its space", "plainsh -c test_child.exe line \"\" x",
       "test_child.exe line  x "},
      {"backslashes not before a quote stay",
       "plainsh -c test_child.exe line C:\\dir\\ \"C:\\a b\\\\\"",
       "test_child.exe line C:\\dir\\ C:\\a b\\ "},
      {"\"\" inside a group gives a quote and ends the group",
       "plainsh -c test_child.exe line \"a \"\"b\"\" c\" d",
       "test_child.exe line a \"b c d "},
      {"quoted program name",
       "\"C:\\some where\\plainsh.exe\" -c "
       "test_child.exe line a",
       "test_child.exe line a "},
  };
  for (Case const &c : cases) {
    RunResult const run = RunPlainsh(c.commandLine);
    EXPECT_EQ(run.status, 0u) << c.why;
    EXPECT_EQ(run.out, c.childLine) << c.why;
  }
}

TEST(CommandLine, LongestCommandReachesTheChildWhole) {
  std::string const head = "test_child.exe line ";
  std::string const fits = head + std::string(25599 - head.size() - 1, 'x');
  RunResult const run = RunPlainsh("plainsh -c " + fits);
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(run.out.size(), 25599u);
  EXPECT_EQ(run.out, fits + " ");

  RunResult const over = RunPlainsh("plainsh -c " + fits + "y");
  EXPECT_EQ(over.status, 1u);
  EXPECT_EQ(over.out, "");
}

struct FolderCase {
  char const *why;
  std::string command;
  DWORD status;
};

// Each way of naming the program gives the status it should, and where it
// runs, the child's exact line.
void CheckFolderCases(std::initializer_list<FolderCase> const cases) {
  for (FolderCase const &c : cases) {
    RunResult const run = RunPlainsh("plainsh -c " + c.command + " line x");
    EXPECT_EQ(run.status, c.status) << c.why;
    EXPECT_EQ(run.out, c.status ? "" : c.command + " line x ") << c.why;
  }
}

// Equal as Windows compares paths: without regard to case.
bool SamePath(std::string const &a, std::string const &b) {
  return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1,
                        b.c_str(), -1) == CSTR_EQUAL;
}

// A name of this run's own for a copy of the child, so that the runs on
// 32-bit and 64-bit Windows, which share the folder, keep apart.
std::string OwnName(char const *const stem, char const *const extension) {
  return std::string(stem) + "_" + std::to_string(GetCurrentProcessId()) +
         extension;
}

// Windows finds the program by its own search, which plainsh leaves as it
// is: plainsh's own folder comes before the current folder.
TEST(Search, OwnFolderComesBeforeTheCurrentFolder) {
  std::string const folder = FreshTempPath("plainsh-search");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  std::string const name = OwnName("plainsh_test_found", ".exe");
  std::string const beside = Sibling(name.c_str());
  std::string const here = folder + "\\" + name;
  for (std::string const &copy : {beside, here}) {
    ASSERT_TRUE(
        CopyFileA(Sibling("test_child.exe").c_str(), copy.c_str(), FALSE));
  }
  RunOptions options;
  options.directory = folder.c_str();
  RunResult const first = RunPlainsh("plainsh -c " + name + " path", options);
  EXPECT_TRUE(SamePath(first.out, beside)) << first.out;
  EXPECT_TRUE(DeleteProgram(beside));
  RunResult const second = RunPlainsh("plainsh -c " + name + " path", options);
  EXPECT_TRUE(SamePath(second.out, here)) << second.out;
  DeleteFileA(here.c_str());
  RemoveDirectoryA(folder.c_str());
}

// winget installs a portable package in a folder of its own. Its manifest
// puts that folder on PATH, rather than links in winget's Links folder:
// Windows gives a program started through a link the link's folder as its
// own, and that is where every other package's links are. Installed so,
// a command that another package's link also names is found as from any
// program, in the current folder before PATH. Started from the Links
// folder (a copy stands in for the link), the other package's program
// comes first.
// FOLDER\NAME.
std::string Within(std::string folder, std::string const &name) {
  folder += '\\';
  folder += name;
  return folder;
}

TEST(Search, WingetInstallFolderFindsNoOtherPackageFirst) {
  std::string const root = FreshTempPath("plainsh-winget");
  std::string const installed =
      Within(root, "plainsh.plainsh_Microsoft.Winget.Source_8wekyb3d8bbwe");
  std::string const links = Within(root, "Links");
  std::string const work = Within(root, "work");
  for (std::string const &folder : {root, installed, links, work}) {
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
  }
  std::string const image = PlainshImage();
  std::string const program = image.substr(image.find_last_of('\\') + 1);
  std::string const name = OwnName("plainsh_test_linked", ".exe");
  std::string const files[] = {Within(installed, program),
                               Within(links, program), Within(links, name),
                               Within(work, name)};
  for (std::string const &copy : {files[0], files[1]}) {
    ASSERT_TRUE(CopyFileA(image.c_str(), copy.c_str(), FALSE));
  }
  for (std::string const &copy : {files[2], files[3]}) {
    ASSERT_TRUE(
        CopyFileA(Sibling("test_child.exe").c_str(), copy.c_str(), FALSE));
  }
  std::vector<char> path(32767);
  DWORD const length = GetEnvironmentVariableA("PATH", path.data(),
                                               static_cast<DWORD>(path.size()));
  ASSERT_LT(length, path.size());
  std::string onPath = installed;
  onPath += ';';
  onPath += links;
  onPath += ';';
  onPath += path.data();
  ASSERT_TRUE(SetEnvironmentVariableA("PATH", onPath.c_str()));
  std::string const command = "plainsh -c " + name + " path";
  RunOptions options;
  options.directory = work.c_str();
  options.image = files[0];
  RunResult const fromInstall = RunPlainsh(command, options);
  options.image = files[1];
  RunResult const fromLinks = RunPlainsh(command, options);
  SetEnvironmentVariableA("PATH", path.data());
  EXPECT_TRUE(SamePath(fromInstall.out, files[3])) << fromInstall.out;
  EXPECT_TRUE(SamePath(fromLinks.out, files[2])) << fromLinks.out;
  for (std::string const &file : files) {
    DeleteProgram(file);
  }
  for (std::string const &folder : {installed, links, work, root}) {
    RemoveDirectoryA(folder.c_str());
  }
}

// `.exe` is added only to a name without an extension: one with a dot is
// looked for as it is written.
TEST(Search, ExeIsAddedOnlyToANameWithoutAnExtension) {
  std::string const dotted = OwnName("plainsh_test_tool", ".v2");
  std::string const dottedExe = OwnName("plainsh_test_other", ".v2.exe");
  std::string const child = Sibling("test_child.exe");
  ASSERT_TRUE(CopyFileA(child.c_str(), Sibling(dotted.c_str()).c_str(), FALSE));
  ASSERT_TRUE(
      CopyFileA(child.c_str(), Sibling(dottedExe.c_str()).c_str(), FALSE));
  std::string const dottedBare = dottedExe.substr(0, dottedExe.size() - 4);
  CheckFolderCases({
      {"no extension: .exe is added", "test_child", 0},
      {"a name with a dot, as written", dotted, 0},
      {"a name with a dot gets no .exe", dottedBare, 1},
  });
  DeleteFileA(Sibling(dotted.c_str()).c_str());
  DeleteFileA(Sibling(dottedExe.c_str()).c_str());
}

// Windows starts a batch file, .bat or .cmd, through cmd.exe, which reads
// the whole command line by its own syntax: the one way a command through
// plainsh is interpreted.
TEST(Search, BatchFileGoesThroughCmd) {
  std::string const folder = FreshTempPath("plainsh-batch");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  RunOptions options;
  options.directory = folder.c_str();
  std::string const inFolder = folder + "\\";
  for (char const *const extension : {".bat", ".cmd"}) {
    std::string const name = std::string("batch") + extension;
    std::string const path = inFolder + name;
    HANDLE const file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::string const script = "@echo batch %1\r\n";
    DWORD written = 0;
    WriteFile(file, script.data(), static_cast<DWORD>(script.size()), &written,
              nullptr);
    CloseHandle(file);
    RunResult const run =
        RunPlainsh("plainsh -c " + name + " a&echo INJECTED %OS% ^x", options);
    EXPECT_EQ(run.status, 0u) << extension;
    EXPECT_EQ(run.out, "batch a\r\nINJECTED Windows_NT x \r\n") << extension;
    DeleteFileA(path.c_str());
  }
  RemoveDirectoryA(folder.c_str());
}

bool RunsUnderWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// The i386 image's tests run once on 32-bit Windows and once on 64-bit
// Windows, the x64 image's on 64-bit Windows, as WINEARCH says (Wine hands
// the variable on), or on real Windows PLAINSH_TEST_WINDOWS, which the test
// bundle's runner sets from the machine's name for itself; each run must be
// on the kind it names.
TEST(Platform, RunsOnTheWindowsItIsRegisteredFor) {
  char arch[16] = "";
  if (!GetEnvironmentVariableA("PLAINSH_TEST_WINDOWS", arch, sizeof arch)) {
    GetEnvironmentVariableA("WINEARCH", arch, sizeof arch);
  }
  ASSERT_TRUE(!std::strcmp(arch, "win32") || !std::strcmp(arch, "win64"))
      << "WINEARCH is \"" << arch << "\"";
  bool const win64 = !std::strcmp(arch, "win64");
  EXPECT_TRUE(win64 || sizeof(void *) == 4) << "a 64-bit test on " << arch;
  EXPECT_EQ(RunsUnderWow64(), win64 && sizeof(void *) == 4) << arch;
}

// A child of the other architecture than plainsh's runs as any other: its
// exact line, binary standard input and output, its errors on standard
// output, and status 0 whatever its own.
void ChildRunsLikeAnyOther(std::string const &child) {
  RunResult const line =
      RunPlainsh("plainsh -c " + child + " line \\\"a b\\\" c\\");
  EXPECT_EQ(line.status, 0u);
  EXPECT_EQ(line.out, child + " line \"a b\" c\\ ");

  RunOptions options;
  options.input = std::string("binary\0\r\n\x1a\xff", 11);
  RunResult const cat = RunPlainsh("plainsh -c " + child + " cat", options);
  EXPECT_EQ(cat.status, 0u);
  EXPECT_EQ(cat.out, options.input);

  RunResult const errors = RunPlainsh("plainsh -c " + child + " stderr oops");
  EXPECT_EQ(errors.out, "oops");
  EXPECT_EQ(errors.err, "");

  EXPECT_EQ(RunPlainsh("plainsh -c " + child + " exit 7").status, 0u);
}

std::string WindowsFolder() {
  char windows[MAX_PATH];
  EXPECT_NE(GetWindowsDirectoryA(windows, sizeof windows), 0u);
  return windows;
}

// On 64-bit Windows only: the i386 image is a 32-bit program under WoW64.
TEST(Wow64, SixtyFourBitChildRunsLikeAnyOther) {
  ASSERT_TRUE(RunsUnderWow64());
  ChildRunsLikeAnyOther("test_child64.exe");
}

// For a 32-bit program System32 is SysWOW64, for CreateProcessA's search and
// for a path alike; Sysnative is the way to the 64-bit folder.
TEST(Wow64, System32IsRedirectedAndSysnativeIsNot) {
  ASSERT_TRUE(RunsUnderWow64());
  std::string const windows = WindowsFolder();
  std::string const name = "plainsh_test_native_only.exe";
  std::string const native = windows + "\\Sysnative\\" + name;
  std::string const system32 = windows + "\\System32\\" + name;
  ASSERT_TRUE(
      CopyFileA(Sibling("test_child64.exe").c_str(), native.c_str(), FALSE))
      << "error " << GetLastError();
  EXPECT_FALSE(Exists(system32)) << "the copy reached SysWOW64";
  CheckFolderCases({
      {"by its name", name, 1},
      {"by its System32 path", system32, 1},
      {"by its Sysnative path", native, 0},
  });
  EXPECT_TRUE(DeleteProgram(native)) << "error " << GetLastError();
}

// The x64 image only: a 64-bit program, on 64-bit Windows.
TEST(X64, ThirtyTwoBitChildRunsLikeAnyOther) {
  ASSERT_EQ(sizeof(void *), 8u);
  ChildRunsLikeAnyOther("test_child32.exe");
}

// For a 64-bit program System32 is the 64-bit folder, found by the search and
// by its path, and there is no Sysnative.
TEST(X64, System32IsTheSixtyFourBitFolder) {
  ASSERT_EQ(sizeof(void *), 8u);
  std::string const windows = WindowsFolder();
  std::string const name = "plainsh_test_native_only.exe";
  std::string const system32 = windows + "\\System32\\" + name;
  ASSERT_TRUE(DeleteProgram(system32)) << "a copy of an earlier run stays";
  ASSERT_TRUE(
      CopyFileA(Sibling("test_child.exe").c_str(), system32.c_str(), FALSE))
      << "error " << GetLastError();
  EXPECT_FALSE(Exists(windows + "\\SysWOW64\\" + name))
      << "the copy reached SysWOW64";
  CheckFolderCases({
      {"by its name", name, 0},
      {"by its System32 path", system32, 0},
      {"by a Sysnative path", windows + "\\Sysnative\\" + name, 1},
  });
  EXPECT_TRUE(DeleteProgram(system32)) << "error " << GetLastError();
}

// A Unicode host's command reaches the child code unit for code unit: the
// manifest makes plainsh's code page UTF-8, and CreateProcessA hands the
// child the UTF-16 again.
TEST(Unicode, HostTextsReachTheChildExactly) {
  struct Case {
    char const *why;
    wchar_t const *words;  // after `test_child.exe wline` on plainsh's line
    wchar_t const *child;  // what the child gets after `test_child.exe wline`
  } const cases[] = {
      {"Greek, Cyrillic, CJK and Hangul", L"λόγος привет 中文 한국어",
       L"λόγος привет 中文 한국어"},
      {"in quoted groups", L"\"λόγος привет\" \"中文\t한국어\"",
       L"λόγος привет 中文\t한국어"},
      {"next to escaped quotes", L"\\\"中文\\\" \"\\\"한국어 λ\\\"\"",
       L"\"中文\" \"한국어 λ\""},
      {"before a trailing backslash", L"\"C:\\привет\\\\\" C:\\中文\\",
       L"C:\\привет\\ C:\\中文\\"},
      {"outside the BMP", L"😀 𝄞 \"𠀀 𝒳\"", L"😀 𝄞 𠀀 𝒳"},
      {"Hebrew and Arabic", L"עברית \"مرحبا بالعالم\"", L"עברית مرحبا بالعالم"},
      {"combining marks", L"e\u0301 \"a\u0308\u0323 x\"",
       L"e\u0301 a\u0308\u0323 x"},
      {"no-break space, U+2028, U+FEFF, U+FFFD",
       L"a\u00a0b \u2028 \"\ufeff\ufffd\"", L"a\u00a0b \u2028 \ufeff\ufffd"},
  };
  std::wstring const head = L"test_child.exe wline ";
  for (Case const &c : cases) {
    RunResult const run = RunPlainshW(L"plainsh -c " + head + c.words);
    EXPECT_EQ(run.status, 0u) << c.why;
    std::wstring const expected = head + c.child + L" ";
    EXPECT_EQ(Utf16(run.out), expected)
        << c.why << ": " << CodePoints(Utf16(run.out));
  }
}

TEST(Unicode, ProgramPathOutsideTheCodePageRuns) {
  wchar_t temp[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
  std::wstring const folder = std::wstring(temp) +
                              L"plainsh Ωμέγα 中文 папка " +
                              std::to_wstring(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  std::string const child = Sibling("test_child.exe");
  std::wstring const program = folder + L"\\test_child.exe";
  ASSERT_TRUE(CopyFileW(std::wstring(child.begin(), child.end()).c_str(),
                        program.c_str(), FALSE));
  // The escaped quotes reach the child's command line, where they group
  // the program's path.
  RunResult const run =
      RunPlainshW(L"plainsh -c \\\"" + program + L"\\\" wline x");
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(Utf16(run.out), L"\"" + program + L"\" wline x ")
      << CodePoints(Utf16(run.out));
  DeleteFileW(program.c_str());
  RemoveDirectoryW(folder.c_str());
}

// An ANSI host's bytes go to UTF-16 and back to its code page unchanged.
TEST(Unicode, AnsiHostLosesNothing) {
  ASSERT_EQ(GetACP(), 1252u);
  std::string upper;
  for (int byte = 0x80; byte <= 0xff; ++byte) {
    upper += static_cast<char>(byte);
    if (byte % 16 == 15) {
      upper += ' ';
    }
  }
  RunResult const run = RunPlainsh("plainsh -c test_child.exe line " + upper);
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(run.out, "test_child.exe line " + upper);
}

// Without the manifest, as on Windows before 10 version 1903, Windows
// converts a Unicode host's command to the ANSI code page, 1252 here: a
// look-alike where the code page has one, else a question mark.
TEST(Unicode, WithoutTheManifestTheCodePageReplaces) {
  ASSERT_EQ(GetACP(), 1252u);
  RunResult const run =
      RunPlainshW(L"plainsh -c test_child.exe wline \u0101 \u4e2d \u00e9",
                  Sibling("plainsh_no_manifest.exe"));
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(Utf16(run.out), L"test_child.exe wline a ? \u00e9 ")
      << CodePoints(Utf16(run.out));
}

// The limit is on the UTF-8 text: a CJK character takes three of its bytes.
TEST(Unicode, LimitCountsUtf8Bytes) {
  std::wstring const head = L"test_child.exe wline ";
  std::size_t const cjk = 5000;  // 15000 bytes
  std::wstring const fits =
      head + std::wstring(cjk, L'中') +
      std::wstring(25599 - head.size() - 3 * cjk - 1, L'x');
  RunResult const run = RunPlainshW(L"plainsh -c " + fits);
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(Utf16(run.out), fits + L" ");

  for (wchar_t const *const more : {L"x", L"é", L"中"}) {
    RunResult const over = RunPlainshW(L"plainsh -c " + fits + more);
    EXPECT_EQ(over.status, 1u) << CodePoints(more);
    EXPECT_EQ(over.out, "") << CodePoints(more);
  }
}

// Registered to run with LC_ALL=ja_JP.UTF-8, which gives Wine's programs the
// Japanese code page; elsewhere it is skipped. It runs the image without the
// manifest: with it, plainsh's code page is UTF-8 whatever the system's.
TEST(CodePage932, DoubleByteCharactersAreNeverBroken) {
  if (GetACP() != 932) {
    GTEST_SKIP() << "needs code page 932";
  }
  // In both characters the second byte is 0x5C, a backslash in single-byte
  // code pages, where it would escape the quote.
  RunResult const run =
      RunPlainsh("plainsh -c test_child.exe line \x81\x5C\"a b\" \x95\x5C");
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(run.out,
            "test_child.exe line \x81\x5C"
            "a b \x95\x5C ");

  // The image under test runs in code page 932 itself, as plainsh does
  // without its manifest: a character outside the code page is lost.
  RunResult const lossy =
      RunPlainshW(L"plainsh -c test_child.exe wline \u0101");
  EXPECT_EQ(lossy.status, 0u);
  EXPECT_NE(Utf16(lossy.out), L"test_child.exe wline \u0101 ");
}

}  // namespace
