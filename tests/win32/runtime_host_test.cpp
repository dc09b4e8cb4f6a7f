// plainsh.exe as the program that ComSpec names, for hosts that hand it the
// whole command as one text: the C runtime's system(), _wsystem(), _popen()
// and _wpopen() start `COMSPEC /c TEXT`, in msvcrt.dll and in the UCRT
// alike, and Python's subprocess with shell=True starts `COMSPEC /c "TEXT"`.
// plainsh splits that line as any other, so the child gets what the split
// makes of TEXT; a command written as one quoted Windows argument arrives
// exactly. The host is runtime_host.exe, the child test_child.exe.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "quote_command.h"
#include "test_support.h"

namespace {

// One way of handing over the text: runtime_host.exe's arguments.
struct Host {
  std::string arguments;
  bool wide;  // the text goes over in UTF-16, not the ANSI code page
};

char const *const RUNTIMES[] = {"msvcrt.dll", "ucrtbase.dll"};

// The runtimes' functions, or some of them: "system", "_popen rb", ...
std::vector<Host> RuntimeHosts(std::vector<std::string> const &functions) {
  std::vector<Host> hosts;
  for (char const *const runtime : RUNTIMES) {
    for (std::string const &function : functions) {
      hosts.push_back({std::string(runtime) + " " + function,
                       function.compare(0, 2, "_w") == 0});
    }
  }
  return hosts;
}

std::vector<Host> const SYSTEM = RuntimeHosts({"system", "_wsystem"});
std::vector<Host> const POPEN = RuntimeHosts({"_popen rb", "_wpopen rb"});
// Python's shell=True: its line is COMSPEC /c "TEXT", not COMSPEC /c TEXT.
std::vector<Host> const PYTHON = {{"python", true}};

std::wstring Wide(std::string const &text) {
  return std::wstring(text.begin(), text.end());
}

// The ANSI code page's bytes, as the child's `line` writes them.
std::string Ansi(std::wstring const &text) {
  std::string bytes(text.size() * 2, '\0');
  bytes.resize(WideCharToMultiByte(
      CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
      static_cast<int>(bytes.size()), nullptr, nullptr));
  return bytes;
}

// Whether Wine failed the host's start of plainsh, as Wine was seen to now
// and then under load: CreateProcess with ERROR_INTERNAL_ERROR, which the
// runtimes report as EINVAL, from _wpopen and (seen with Wine 8, several
// prefixes busy) from system(). plainsh has not run, so that run says
// nothing of it.
bool StartFailed(std::string const &report) {
  return report == "no pipe, errno 22" || report == "status -1, errno 22" ||
         report == "failed 1359";
}

// The host is told ComSpec and the text through its environment, which
// takes any text as it is; plainsh and the child inherit both, unread. With
// `quote`, the host writes the text by examples/quote_command.h first. A
// start that Wine failed is made once more, and said in the line that make
// test's closing report collects.
RunResult RunHost(Host const &host, std::wstring const &comspec,
                  std::wstring const &text, RunOptions const &options = {},
                  bool const quote = false) {
  SetEnvironmentVariableW(L"PLAINSH_HOST_COMSPEC", comspec.c_str());
  SetEnvironmentVariableW(L"PLAINSH_HOST_COMMAND", text.c_str());
  SetEnvironmentVariableW(L"PLAINSH_HOST_QUOTE", quote ? L"1" : nullptr);
  auto const run = [&] {
    return RunW(Sibling("runtime_host.exe"),
                L"runtime_host.exe " + Wide(host.arguments), options);
  };
  RunResult first = run();
  if (!StartFailed(first.err)) {
    return first;
  }
  std::printf("plainsh-retry: %s could not start plainsh: %s\n",
              host.arguments.c_str(), first.err.c_str());
  return run();
}

// plainsh's own path, where the hosts find it. A blank in it would cut the
// line at the program's name (see ComSpecWithABlank).
std::wstring PlainshComSpec() {
  std::wstring path = Wide(PlainshImage());
  EXPECT_EQ(path.find(L' '), std::wstring::npos)
      << "the build folder has a blank, which these tests cannot take";
  return path;
}

RunResult RunHost(Host const &host, std::wstring const &text,
                  RunOptions const &options = {}, bool const quote = false) {
  return RunHost(host, PlainshComSpec(), text, options, quote);
}

struct PinnedLine {
  char const *why;
  char const *text;       // the command text that the host hands over
  char const *childLine;  // what the child receives
};

void CheckPinnedLines(std::vector<Host> const &hosts,
                      std::initializer_list<PinnedLine> const cases) {
  for (Host const &host : hosts) {
    for (PinnedLine const &c : cases) {
      RunResult const run = RunHost(host, Wide(c.text));
      EXPECT_EQ(run.err, "status 0") << host.arguments << ": " << c.why;
      EXPECT_EQ(run.out, c.childLine) << host.arguments << ": " << c.why;
    }
  }
}

// What the runtimes' line, COMSPEC /c TEXT, gives the child: plainsh's
// split takes the grouping quotes and escaping backslashes off TEXT, and the
// join does not put them back.
std::initializer_list<PinnedLine> const UNQUOTED_LINES = {
    {"plain words", "test_child.exe line a b", "test_child.exe line a b "},
    {"a group loses its quotes, so the child splits it again",
     "test_child.exe line \"a  b\" c&d", "test_child.exe line a  b c&d "},
    {"blanks and tabs between words fold", "test_child.exe line a \t b",
     "test_child.exe line a b "},
    {"an escaped quote is kept", "test_child.exe line \\\"a b\\\"",
     "test_child.exe line \"a b\" "},
    {"backslashes before a group's closing quote are halved",
     "test_child.exe line \"C:\\a b\\\\\" x",
     "test_child.exe line C:\\a b\\ x "},
    {"an empty group keeps only its space", "test_child.exe line \"\" x",
     "test_child.exe line  x "},
    {"cmd.exe's syntax is text", "test_child.exe line %OS% ^x a|b",
     "test_child.exe line %OS% ^x a|b "},
};

// How a command is written for a host's one text: by the C function,
// inside the runtime's host, or by the Python lines, for os.system() (the
// UCRT's _wsystem) and for shell=True.
enum class Writer { C_FUNCTION, PYTHON_FOR_SYSTEM, PYTHON_FOR_SHELL };

// The child got COMMAND exactly, followed by one space: in UTF-16 for a
// `wline` command, in the ANSI code page for a `line` one.
void ExpectArrived(RunResult const &run, std::wstring const &kind,
                   std::wstring const &command, std::string const &why) {
  if (kind == L"wline") {
    EXPECT_EQ(Utf16(run.out), command + L" ")
        << why << ": " << CodePoints(Utf16(run.out));
  } else {
    EXPECT_EQ(run.out, Ansi(command + L" ")) << why;
  }
}

// Every command of the host tests, and two at the limit, written for the
// host: each reaches the child exactly, followed by one space. The
// runtimes' narrow functions take the commands of the ANSI code page, their
// wide ones the Unicode ones; Python's forms, the only ones of their host,
// take both.
void CheckWrittenCommands(std::vector<Host> const &hosts, Writer const writer) {
  for (Host const &host : hosts) {
    for (std::size_t i = 0; i < WRITTEN_COMMAND_COUNT; ++i) {
      WrittenCommand const &c = WRITTEN_COMMANDS[i];
      bool const unicode = std::wstring(c.kind) == L"wline";
      if (writer == Writer::C_FUNCTION && unicode != host.wide) {
        continue;
      }
      RunResult const run =
          writer == Writer::C_FUNCTION
              ? RunHost(host, c.command, {}, true)
              : RunHost(host, writer == Writer::PYTHON_FOR_SYSTEM
                                  ? c.pythonForSystem
                                  : c.pythonForShell);
      std::string const why = host.arguments + ": " + Ansi(c.why);
      EXPECT_EQ(run.err, "status 0") << why;
      ExpectArrived(run, c.kind, c.command, why);
    }
  }
}

// plainsh's status is what the host sees: 0 once the child has run,
// whatever its own, and 1 when nothing could run.
void CheckStatuses(std::vector<Host> const &hosts) {
  for (Host const &host : hosts) {
    RunResult const failing = RunHost(host, L"test_child.exe exit 7");
    EXPECT_EQ(failing.err, "status 0") << host.arguments;
    RunResult const missing = RunHost(host, L"no-such-program-here.exe a");
    EXPECT_EQ(missing.err, "status 1") << host.arguments;
    EXPECT_EQ(missing.out, "") << host.arguments;
  }
}

// With plainsh-status.exe as ComSpec the host sees the child's own status,
// as its function gives it (the runtimes an int, Python the whole 32 bits),
// and 1 when nothing could run, after plainsh-status.exe's line on the
// standard error that the host handed it.
void CheckStatusProgramStatuses(std::vector<Host> const &hosts,
                                char const *const ctrlC) {
  std::wstring const comspec = Wide(Sibling("plainsh-status.exe"));
  for (Host const &host : hosts) {
    for (auto const &[command, report] :
         {std::pair<wchar_t const *, std::string>{L"test_child.exe exit 0",
                                                  "status 0"},
          {L"test_child.exe exit 7", "status 7"},
          {L"test_child.exe exit 256", "status 256"},
          {L"test_child.exe exit 3221225786", ctrlC},
          {L"no-such-program-here.exe a",
           StartFailureLine("no-such-program-here.exe", ERROR_FILE_NOT_FOUND) +
               "status 1"}}) {
      RunResult const run = RunHost(host, comspec, command);
      EXPECT_EQ(run.err, report) << host.arguments << ": " << Ansi(command);
      EXPECT_EQ(run.out, "") << host.arguments << ": " << Ansi(command);
    }
  }
}

// The line is COMSPEC /c TEXT with the path unquoted, so plainsh's split
// ends its own name at the blank: the rest of the path is the option word,
// /c the program, and nothing runs. The short 8.3 name has no blank.
void CheckComSpecWithABlank(std::vector<Host> const &hosts) {
  std::string const folder = FreshTempPath("plainsh_test comspec");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  std::string const copy = folder + "\\plainsh.exe";
  ASSERT_TRUE(CopyFileA(PlainshImage().c_str(), copy.c_str(), FALSE));
  std::wstring shortName(MAX_PATH, L'\0');
  shortName.resize(
      GetShortPathNameW(Wide(copy).c_str(), shortName.data(), MAX_PATH));
  EXPECT_EQ(shortName.find(L' '), std::wstring::npos) << Ansi(shortName);
  std::wstring const child = Wide(Sibling("test_child.exe"));
  for (Host const &host : hosts) {
    std::string const mark = FreshTempPath("plainsh-mark");
    RunResult const cut =
        RunHost(host, Wide(copy), child + L" touch " + Wide(mark));
    EXPECT_EQ(cut.err, "status 1") << host.arguments;
    EXPECT_FALSE(Exists(mark)) << host.arguments << ": the child ran";

    RunResult const whole = RunHost(host, shortName, child + L" line x");
    EXPECT_EQ(whole.err, "status 0") << host.arguments;
    EXPECT_EQ(whole.out, Ansi(child) + " line x ") << host.arguments;
    DeleteFileA(mark.c_str());
  }
  DeleteFileA(copy.c_str());
  RemoveDirectoryA(folder.c_str());
}

// ComSpec names no file: what each host then does, as the host reports it,
// and nothing is run in its place.
void CheckMissingComSpec(std::vector<Host> const &hosts,
                         char const *const report) {
  std::wstring const missing = Wide(Sibling("no-such-shell.exe"));
  for (Host const &host : hosts) {
    RunResult const run = RunHost(host, missing, L"test_child.exe line x");
    EXPECT_EQ(run.err, report) << host.arguments;
    EXPECT_EQ(run.out, "") << host.arguments;
  }
}

// Bytes of every value, CR, LF, ^Z and NUL among them, in no regular order.
std::string BinaryData(std::size_t const length) {
  std::string data(length, '\0');
  unsigned state = 0x2545f491;
  for (char &byte : data) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<char>(state & 0xff);
  }
  return data;
}

constexpr std::size_t MIB = 1 << 20;

// 1 MiB through `test_child.exe cat`, from the host's standard input to its
// standard output, each way the host connects the child; and the child's
// errors arrive with its output.
void CheckStreams(std::vector<Host> const &hosts) {
  RunOptions options;
  options.input = BinaryData(MIB);
  for (Host const &host : hosts) {
    RunResult const run = RunHost(host, L"test_child.exe cat", options);
    EXPECT_EQ(run.err, "status 0") << host.arguments;
    EXPECT_EQ(run.out.size(), options.input.size()) << host.arguments;
    EXPECT_TRUE(run.out == options.input) << host.arguments << ": not intact";

    RunResult const errors = RunHost(host, L"test_child.exe stderr oops");
    EXPECT_EQ(errors.out, "oops") << host.arguments;
    EXPECT_EQ(errors.err, "status 0") << host.arguments;
  }
}

TEST(RuntimeSystem, UnquotedTextIsSplitAsPlainshSplitsItsOwnLine) {
  CheckPinnedLines(SYSTEM, UNQUOTED_LINES);
}

TEST(RuntimeSystem, CommandWrittenAsOneQuotedArgumentArrivesExactly) {
  CheckWrittenCommands(SYSTEM, Writer::C_FUNCTION);
}

TEST(RuntimeSystem, ReturnsPlainshsStatus) { CheckStatuses(SYSTEM); }

TEST(RuntimeSystem, ReturnsTheChildsStatusThroughPlainshStatus) {
  CheckStatusProgramStatuses(SYSTEM, "status -1073741510");
}

TEST(RuntimeSystem, StandardStreamsAreTheHosts) { CheckStreams(SYSTEM); }

TEST(RuntimeSystem, ComSpecWithABlankRunsNothing) {
  CheckComSpecWithABlank(SYSTEM);
}

// Wine's runtimes start nothing in ComSpec's place: system() returns -1
// with errno ENOENT.
TEST(RuntimeSystem, MissingComSpecStartsNothing) {
  CheckMissingComSpec(SYSTEM, "status -1, errno 2");
}

TEST(RuntimePopen, UnquotedTextIsSplitAsPlainshSplitsItsOwnLine) {
  CheckPinnedLines(POPEN, UNQUOTED_LINES);
}

TEST(RuntimePopen, CommandWrittenAsOneQuotedArgumentArrivesExactly) {
  CheckWrittenCommands(POPEN, Writer::C_FUNCTION);
}

TEST(RuntimePopen, PcloseReturnsPlainshsStatus) { CheckStatuses(POPEN); }

TEST(RuntimePopen, PcloseReturnsTheChildsStatusThroughPlainshStatus) {
  CheckStatusProgramStatuses(POPEN, "status -1073741510");
}

TEST(RuntimePopen, ReadEndCarriesTheChildsOutput) { CheckStreams(POPEN); }

TEST(RuntimePopen, WriteEndCarriesTheChildsInput) {
  CheckStreams(RuntimeHosts({"_popen wb", "_wpopen wb"}));
}

TEST(RuntimePopen, ComSpecWithABlankRunsNothing) {
  CheckComSpecWithABlank(POPEN);
}

TEST(RuntimePopen, MissingComSpecGivesNoPipe) {
  CheckMissingComSpec(POPEN, "no pipe, errno 2");
}

// What Python's line, COMSPEC /c "TEXT", gives the child: the outer quotes
// group TEXT, so its blanks are kept, but a quote inside TEXT closes the
// group, and a backslash at its end escapes the closing quote.
TEST(PythonShell, QuotedTextIsSplitAsPlainshSplitsItsOwnLine) {
  CheckPinnedLines(
      PYTHON,
      {
          {"plain words", "test_child.exe line a b",
           "test_child.exe line a b "},
          {"blanks and tabs inside the group are kept",
           "test_child.exe line a  b\tc", "test_child.exe line a  b\tc "},
          {"a quote closes the group, the next opens one",
           "test_child.exe line \"a  b\" c", "test_child.exe line a b c "},
          {"an escaped quote is kept", "test_child.exe line \\\"a\\\" b",
           "test_child.exe line \"a\" b "},
          {"a trailing backslash escapes the closing quote",
           "test_child.exe line x\\", "test_child.exe line x\" "},
          {"cmd.exe's syntax is text", "test_child.exe line %OS% ^x a|b",
           "test_child.exe line %OS% ^x a|b "},
      });
}

TEST(PythonShell, CommandWrittenAsOneEscapedArgumentArrivesExactly) {
  CheckWrittenCommands(PYTHON, Writer::PYTHON_FOR_SHELL);
}

// os.system() is the UCRT's _wsystem.
TEST(PythonSystem, CommandWrittenByList2cmdlineArrivesExactly) {
  CheckWrittenCommands({{"ucrtbase.dll _wsystem", true}},
                       Writer::PYTHON_FOR_SYSTEM);
}

// subprocess.run([plainsh, "-c", command]) needs no shell: Python quotes
// the command as one argument of plainsh's own line.
TEST(PythonArgumentList, CommandAsOneArgumentArrivesExactly) {
  for (std::size_t i = 0; i < WRITTEN_COMMAND_COUNT; ++i) {
    WrittenCommand const &c = WRITTEN_COMMANDS[i];
    RunResult const run = RunW(PlainshImage(), c.argumentListLine);
    EXPECT_EQ(run.status, 0u) << Ansi(c.why);
    ExpectArrived(run, c.kind, c.command, Ansi(c.why));
  }
}

// The page's examples: the C function and the Python lines write each
// command as the page says, and each text the page gives arrives exactly
// through every host of its form.
TEST(DocumentedCommands, EachFormWritesAndDeliversTheCommandExactly) {
  ASSERT_GT(DOCUMENTED_COMMAND_COUNT, 0u);
  std::vector<Host> systemHosts = SYSTEM;
  systemHosts.insert(systemHosts.end(), POPEN.begin(), POPEN.end());
  for (std::size_t i = 0; i < DOCUMENTED_COMMAND_COUNT; ++i) {
    DocumentedCommand const &c = DOCUMENTED_COMMANDS[i];
    std::string const command = Ansi(c.command);
    std::string quoted(2 * command.size() + 3, '\0');
    QuoteCommand(command.c_str(), quoted.data());
    EXPECT_EQ(quoted.c_str(), Ansi(c.forSystem)) << command;
    EXPECT_EQ(std::wstring(c.pythonForSystem), c.forSystem) << command;
    EXPECT_EQ(std::wstring(c.pythonForShell), c.forShell) << command;
    for (Host const &host : systemHosts) {
      RunResult const run = RunHost(host, c.forSystem);
      EXPECT_EQ(run.err, "status 0") << host.arguments << ": " << command;
      EXPECT_EQ(run.out, command + " ") << host.arguments << ": " << command;
    }
    RunResult const run = RunHost(PYTHON[0], c.forShell);
    EXPECT_EQ(run.err, "status 0") << command;
    EXPECT_EQ(run.out, command + " ") << "shell=True: " << command;
  }
}

// The README's quick start for C and Python hosts, as written:
// plainsh-status.exe in C:\Tools\plainsh\, a folder of its own without
// blanks, and ComSpec naming it there; the command found from the host's
// current folder. A machine that has that folder already (another run of
// this test, or a real install) keeps it, and the test is skipped.
TEST(DocumentedCommands, ReadmeQuickStartFolderServesEachHost) {
  std::string const folder = "C:\\Tools\\plainsh";
  bool const madeTools = CreateDirectoryA("C:\\Tools", nullptr) != 0;
  if (!CreateDirectoryA(folder.c_str(), nullptr)) {
    GTEST_SKIP() << folder
                 << " is there already, or cannot be made: " << GetLastError();
  }
  std::string const program = folder + "\\plainsh-status.exe";
  ASSERT_TRUE(
      CopyFileA(Sibling("plainsh-status.exe").c_str(), program.c_str(), FALSE));
  std::string const here = Sibling("");
  RunOptions options;
  options.directory = here.c_str();
  std::vector<Host> hosts = SYSTEM;
  hosts.insert(hosts.end(), POPEN.begin(), POPEN.end());
  hosts.insert(hosts.end(), PYTHON.begin(), PYTHON.end());
  for (Host const &host : hosts) {
    RunResult const run =
        RunHost(host, Wide(program), L"test_child.exe exit 7", options);
    EXPECT_EQ(run.err, "status 7") << host.arguments;
    EXPECT_EQ(run.out, "") << host.arguments;
  }
  DeleteProgram(program);
  RemoveDirectoryA(folder.c_str());
  if (madeTools) {
    RemoveDirectoryA("C:\\Tools");
  }
}

TEST(PythonShell, ReturnCodeIsPlainshsStatus) { CheckStatuses(PYTHON); }

TEST(PythonShell, ReturnCodeIsTheChildsThroughPlainshStatus) {
  CheckStatusProgramStatuses(PYTHON, "status 3221225786");
}

TEST(PythonShell, StandardStreamsAreTheHosts) { CheckStreams(PYTHON); }

// The path is also the program to start, so plainsh starts, and its split
// cuts the line as for the runtimes.
TEST(PythonShell, ComSpecWithABlankRunsNothing) {
  CheckComSpecWithABlank(PYTHON);
}

// The start fails with ERROR_FILE_NOT_FOUND, which Python raises as
// FileNotFoundError.
TEST(PythonShell, MissingComSpecFailsTheStart) {
  CheckMissingComSpec(PYTHON, "failed 2");
}

}  // namespace
