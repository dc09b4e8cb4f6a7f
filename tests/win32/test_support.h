// What the Windows end-to-end tests share: starting a program with pipes for
// its standard handles and collecting what it wrote, the paths beside the
// test program, and the command texts that every kind of host hands over.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

enum class Absent { None, Input, Output, Error };

struct RunOptions {
  std::string input;             // written to the program's standard input
  Absent absent = Absent::None;  // a standard handle handed over as null
  char const *directory = nullptr;
  bool holdInput = false;  // keep standard input open for a while first
  std::string image;       // the program started: PlainshImage() if empty
};

struct RunResult {
  DWORD status = 0xDEAD;
  std::string out;
  std::string err;
  bool waitedForInput = false;  // the program still ran while input was held
};

// A file beside this test program.
std::string Sibling(char const *name);

struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

// A pipe whose one end goes to the program; the end this process keeps is
// not inherited, or the pipe would never close.
Pipe MakePipe(bool keepWriteEnd);

void ReadAll(HANDLE pipe, std::string &into);

// The image under test: plainsh.exe unless PLAINSH_TEST_IMAGE names another
// program beside this one.
std::string PlainshImage();

// Starts the program with the three handles given; true if it started.
using Starter = std::function<bool(HANDLE input, HANDLE output, HANDLE error,
                                   PROCESS_INFORMATION &process)>;

// Starts it, writes the input, and collects both outputs and the status.
RunResult Run(Starter const &start, RunOptions const &options);

// A start-up record, STARTUPINFOA or STARTUPINFOW, that hands on the handles.
template <typename StartupInfo>
StartupInfo HandingOn(HANDLE const input, HANDLE const output,
                      HANDLE const error) {
  StartupInfo startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  return startup;
}

// plainsh started as an ANSI host starts it, with CreateProcessA (or the
// program that options.image names).
RunResult RunPlainsh(std::string const &commandLine,
                     RunOptions const &options = {});

// A program beside this one started directly, with no plainsh between.
RunResult RunDirectly(char const *name);

// A program started as a Unicode host starts one, with CreateProcessW.
RunResult RunW(std::string const &image, std::wstring const &commandLine,
               RunOptions const &options = {});

// plainsh started as a Unicode host starts it.
RunResult RunPlainshW(std::wstring const &commandLine,
                      std::string const &image = PlainshImage());

// What the child's `wline` wrote: its command line in UTF-16.
std::wstring Utf16(std::string const &bytes);

// Shown as code points, so that a failure says which unit differs.
std::string CodePoints(std::wstring const &text);

// The line that plainsh-status.exe writes to its standard error when it
// could not start the program `name`, with Windows's message for `code` as
// the system gives it to this program.
std::string StartFailureLine(std::string const &name, DWORD code);

// A file name in the temporary folder that no file has yet.
std::string FreshTempPath(char const *stem);

bool Exists(std::string const &path);

// Deletes a program file that a test ran, once nothing maps it any more
// (within five seconds); true if it is gone.
bool DeleteProgram(std::string const &path);

// The commands of the one-text host tests, made at build time from
// tests/command-texts.jsonl by written_commands.py: each text after
// `test_child.exe KIND`, and two at the limit. A `line` command is handed
// over in the ANSI code page, a `wline` command in UTF-16. Beside it, what
// the Python lines of examples/quote_command.py make of it, and the line
// that Python's subprocess starts for [plainsh, "-c", command].
struct WrittenCommand {
  wchar_t const *kind;
  wchar_t const *why;
  wchar_t const *command;
  wchar_t const *pythonForSystem;
  wchar_t const *pythonForShell;
  wchar_t const *argumentListLine;
};
extern WrittenCommand const WRITTEN_COMMANDS[];
extern std::size_t const WRITTEN_COMMAND_COUNT;

// The examples of docs/hosts.md's "Writing a command that arrives
// exactly", `tool.exe` made `test_child.exe line`: the command and the
// page's texts for system() and shell=True, and what the Python lines make
// of the command for each.
struct DocumentedCommand {
  wchar_t const *command;
  wchar_t const *forSystem;
  wchar_t const *forShell;
  wchar_t const *pythonForSystem;
  wchar_t const *pythonForShell;
};
extern DocumentedCommand const DOCUMENTED_COMMANDS[];
extern std::size_t const DOCUMENTED_COMMAND_COUNT;
