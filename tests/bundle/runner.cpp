// The test bundle's runner: runs on this Windows, with no toolchain, those of
// plainsh's tests that apply to it, and names each part it leaves out with
// the reason. run-tests.cmd starts the runner built for this machine:
//   plainsh-test-runner.exe [RESULTS] [/only PART,...] [/require PART,...]
//                           [/limit SECONDS]
// RESULTS (the folder `results` beside run-tests.cmd unless given) receives
// each part's JUnit XML and log, plainsh-tests.xml with one test case a
// part, and summary.txt, whose lines also go to standard output as each part
// ends. A part that /require names fails where it is not run. A part that
// ran no test fails. A part still running after its limit (/limit, 20
// minutes unless given) is ended with every process it started, and fails;
// after 40 minutes in all no part is started. The exit status is 0 if every
// part that ran passed, 1 if one failed, 2 if the bundle is not whole or the
// results cannot be written.
// Built for i386 and for arm64, with no C runtime, as the arm64 test
// programs are.
#include <windows.h>

extern "C" {
// What the compilers may call for a copy or a clear of their own.
void *memset(void *const to, int const value, size_t const size) {
  auto *const bytes = static_cast<unsigned char volatile *>(to);
  for (size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<unsigned char>(value);
  }
  return to;
}

void *memcpy(void *const to, void const *const from, size_t const size) {
  auto *const into = static_cast<unsigned char volatile *>(to);
  auto const *const bytes = static_cast<unsigned char const *>(from);
  for (size_t i = 0; i < size; ++i) {
    into[i] = bytes[i];
  }
  return to;
}
}

namespace {

constexpr DWORD PATH_SIZE = 1024;       // UTF-16 code units of a path
constexpr DWORD LINE_SIZE = 8192;       // of a command line
constexpr DWORD REPORT_SIZE = 1 << 20;  // bytes of a report being written
constexpr DWORD FILE_SIZE = 1 << 17;    // bytes of a case's file
constexpr DWORD RUN_LIMIT_MS = 40 * 60 * 1000;  // all the parts together

// The bundle's parts, from tests/matrix.json (bundle_parts.h, which the
// build writes).
enum class Kind { IMAGE, CODE_PAGE_932, ARM64, HOST, RECIPE, PYTHON };
struct Part {
  wchar_t const *name;
  Kind kind;
  wchar_t const *what;
  wchar_t const *program;
};
#define PART(name, kind, what, program, proof) \
  {L"" name, Kind::kind, L"" what, L"" program},
Part const PARTS[] = {
#include "bundle_parts.h"
};
#undef PART

// A UTF-16 text of fixed room, always ended with a 0.
struct Wide {
  wchar_t *text;
  DWORD room;
  DWORD length;
};

void Clear(Wide &to) {
  to.length = 0;
  to.text[0] = 0;
}

void Add(Wide &to, wchar_t const *const text) {
  for (DWORD i = 0; text[i] && to.length + 1 < to.room; ++i) {
    to.text[to.length++] = text[i];
  }
  to.text[to.length] = 0;
}

void AddNumber(Wide &to, DWORD const number) {
  wchar_t digits[12];
  DWORD count = 0;
  DWORD rest = number;
  do {
    digits[count++] = static_cast<wchar_t>(L'0' + rest % 10);
    rest /= 10;
  } while (rest);
  wchar_t one[2] = {0, 0};
  while (count) {
    one[0] = digits[--count];
    Add(to, one);
  }
}

bool Same(wchar_t const *const a, wchar_t const *const b) {
  return lstrcmpiW(a, b) == 0;
}

// UTF-8 bytes being written: a report, or a file's contents.
struct Bytes {
  char *data;
  DWORD room;
  DWORD length;
};

void Put(Bytes &to, char const *const text) {
  for (DWORD i = 0; text[i] && to.length < to.room; ++i) {
    to.data[to.length++] = text[i];
  }
}

void PutWide(Bytes &to, wchar_t const *const text) {
  int const got = WideCharToMultiByte(CP_UTF8, 0, text, -1, to.data + to.length,
                                      static_cast<int>(to.room - to.length),
                                      nullptr, nullptr);
  if (got > 0) {
    to.length += static_cast<DWORD>(got) - 1;  // not the ending 0
  }
}

void PutNumber(Bytes &to, DWORD const number) {
  wchar_t text[12];
  Wide wide = {text, 12, 0};
  AddNumber(wide, number);
  PutWide(to, text);
}

// How many bytes of DATA (LENGTH in all) from I make one UTF-8 character,
// or 0 where they make none: a lead byte and its continuations, the
// shortest form, no surrogate and no more than U+10FFFF.
DWORD Utf8Length(char const *const data, DWORD const length, DWORD const i) {
  unsigned char const lead = static_cast<unsigned char>(data[i]);
  DWORD const size = lead < 0x80   ? 1
                     : lead < 0xc2 ? 0
                     : lead < 0xe0 ? 2
                     : lead < 0xf0 ? 3
                     : lead < 0xf5 ? 4
                                   : 0;
  if (size == 0 || i + size > length) {
    return 0;
  }
  for (DWORD k = 1; k < size; ++k) {
    if ((static_cast<unsigned char>(data[i + k]) & 0xc0) != 0x80) {
      return 0;
    }
  }
  unsigned char const second = static_cast<unsigned char>(data[i + 1]);
  if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second >= 0xa0) ||
      (lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second >= 0x90)) {
    return 0;
  }
  return size;
}

// DATA as the text of an XML attribute: the markup's characters as
// entities, control characters as blanks, and each byte that is no part of
// a UTF-8 character as \xNN, so that the file stays well-formed whatever a
// program wrote.
void PutEscaped(Bytes &to, char const *const data, DWORD const length) {
  for (DWORD i = 0; i < length; ++i) {
    char const c = data[i];
    DWORD const size = Utf8Length(data, length, i);
    if (size == 0) {
      char const hex[] = "0123456789ABCDEF";
      unsigned char const byte = static_cast<unsigned char>(c);
      char const said[5] = {'\\', 'x', hex[byte >> 4], hex[byte & 15], 0};
      Put(to, said);
    } else if (size > 1) {
      char one[5];
      for (DWORD k = 0; k < size; ++k) {
        one[k] = data[i + k];
      }
      one[size] = 0;
      Put(to, one);
      i += size - 1;
    } else if (c == '&') {
      Put(to, "&amp;");
    } else if (c == '<') {
      Put(to, "&lt;");
    } else if (c == '>') {
      Put(to, "&gt;");
    } else if (c == '"') {
      Put(to, "&quot;");
    } else if (static_cast<unsigned char>(c) < 0x20) {
      Put(to, " ");
    } else {
      char const one[2] = {c, 0};
      Put(to, one);
    }
  }
}

void PutEscapedWide(Bytes &to, wchar_t const *const text) {
  static char utf8[LINE_SIZE * 3];
  Bytes bytes = {utf8, sizeof utf8, 0};
  PutWide(bytes, text);
  PutEscaped(to, utf8, bytes.length);
}

bool WriteWhole(wchar_t const *const path, char const *const data,
                DWORD const length) {
  HANDLE const file =
      CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  DWORD written = 0;
  bool const wrote =
      WriteFile(file, data, length, &written, nullptr) && written == length;
  return CloseHandle(file) && wrote;
}

// The file's bytes into `to`; false if it cannot be read or is too long.
bool ReadWhole(wchar_t const *const path, Bytes &to) {
  to.length = 0;
  HANDLE const file =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  DWORD got = 0;
  bool read = true;
  while (read && to.length < to.room) {
    read = ReadFile(file, to.data + to.length, to.room - to.length, &got,
                    nullptr) != FALSE;
    if (!got) {
      break;
    }
    to.length += got;
  }
  CloseHandle(file);
  return read && to.length < to.room;
}

bool Exists(wchar_t const *const path) {
  return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// The machine and the bundle, as the runner found them.
wchar_t bundle[PATH_SIZE];    // the bundle's folder, ending in a backslash
wchar_t results[PATH_SIZE];   // the results' folder, ending in a backslash
wchar_t only[LINE_SIZE];      // the parts asked for, separated by commas
wchar_t required[LINE_SIZE];  // the parts that must run, so
wchar_t reported[LINE_SIZE];  // the parts in the summary, so
DWORD partLimitMs = 20 * 60 * 1000;  // a part that hangs is ended
DWORD startedAt = 0;                 // GetTickCount's, at the start
DWORD partStartedAt = 0;             // and at the start of the part
wchar_t machine[32];                 // as Windows names it: x86, AMD64 or ARM64
bool system32Writable = false;
UINT codePage = 0;

// The summary and plainsh-tests.xml's test cases, as they are made.
char summaryData[REPORT_SIZE];
Bytes summary = {summaryData, REPORT_SIZE, 0};
char casesData[REPORT_SIZE];
Bytes cases = {casesData, REPORT_SIZE, 0};
DWORD ran = 0;
DWORD failed = 0;
DWORD leftOut = 0;
DWORD missing = 0;  // required, and not run

// A path in the bundle or the results' folder.
wchar_t const *In(wchar_t const *const folder, wchar_t const *const name,
                  wchar_t *const into) {
  Wide path = {into, PATH_SIZE, 0};
  Add(path, folder);
  Add(path, name);
  return into;
}

// RESULTS\HEAD followed by TAIL: a part's log or XML (PART, .log), or its
// work folder (work\, PART).
wchar_t const *ResultOf(wchar_t const *const head, wchar_t const *const tail,
                        wchar_t *const into) {
  Wide path = {into, PATH_SIZE, 0};
  Add(path, results);
  Add(path, head);
  Add(path, tail);
  return into;
}

// Whether PART is a word of the LIST, whose words SEPARATOR separates
// (commas, unless it is given).
bool Listed(wchar_t const *const list, wchar_t const *const part,
            wchar_t const separator = L',') {
  DWORD const length = static_cast<DWORD>(lstrlenW(part));
  for (wchar_t const *at = list; *at;) {
    DWORD word = 0;
    while (at[word] && at[word] != separator) {
      ++word;
    }
    bool same = word == length;
    for (DWORD i = 0; same && i < word; ++i) {
      same = at[i] == part[i];
    }
    if (same) {
      return true;
    }
    at += word;
    while (*at == separator) {
      ++at;
    }
  }
  return false;
}

bool Asked(wchar_t const *const part) { return !only[0] || Listed(only, part); }

// A part is in the summary: the required ones that never are fail at the
// end.
void Reported(wchar_t const *const part) {
  Wide list = {reported, LINE_SIZE, static_cast<DWORD>(lstrlenW(reported))};
  Add(list, part);
  Add(list, L",");
}

// The summary's lines not yet on the console, written there: each part's
// as it ends.
DWORD shown = 0;
void ShowSummary() {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), summary.data + shown,
            summary.length - shown, &written, nullptr);
  shown = summary.length;
}

void SayLine(char const *const head, wchar_t const *const part,
             wchar_t const *const text) {
  Put(summary, head);
  PutWide(summary, part);
  Put(summary, ": ");
  PutWide(summary, text);
  Put(summary, "\r\n");
  ShowSummary();
}

// A part's test case in plainsh-tests.xml: passed (ELEMENT null), or with
// a failure or skipped element that gives the message.
void PutCase(wchar_t const *const part, char const *const element,
             wchar_t const *const message, bool const timed = false) {
  Put(cases, "    <testcase classname=\"bundle\" name=\"");
  PutEscapedWide(cases, part);
  if (timed) {  // the part's seconds, to the millisecond
    DWORD const ms = GetTickCount() - partStartedAt;
    Put(cases, "\" time=\"");
    PutNumber(cases, ms / 1000);
    char const fraction[5] = {'.', static_cast<char>('0' + ms / 100 % 10),
                              static_cast<char>('0' + ms / 10 % 10),
                              static_cast<char>('0' + ms % 10), 0};
    Put(cases, fraction);
  }
  if (!element) {
    Put(cases, "\"/>\n");
    return;
  }
  Put(cases, "\">\n      <");
  Put(cases, element);
  Put(cases, " message=\"");
  PutEscapedWide(cases, message);
  Put(cases, "\"/>\n    </testcase>\n");
}

// A part that ran, in the summary and plainsh-tests.xml.
void Ran(wchar_t const *const part, bool const passed,
         wchar_t const *const what) {
  Reported(part);
  ++ran;
  failed += passed ? 0 : 1;
  SayLine(passed ? "passed   " : "FAILED   ", part, what);
  PutCase(part, passed ? nullptr : "failure", what, true);
}

// A part that must run and did not: why, as a failure.
void Missing(wchar_t const *const part, wchar_t const *const why) {
  ++missing;
  ++failed;
  static wchar_t line[LINE_SIZE];
  Wide text = {line, LINE_SIZE, 0};
  Add(text, L"required here, but not run: ");
  Add(text, why);
  SayLine("FAILED   ", part, line);
  PutCase(part, "failure", line);
}

// A part that did not run here, and why.
void NotRun(wchar_t const *const part, wchar_t const *const why) {
  Reported(part);
  if (Listed(required, part)) {
    Missing(part, why);
    return;
  }
  ++leftOut;
  SayLine("not run  ", part, why);
  PutCase(part, "skipped", why);
}

// Tests inside a part that ran, left out with the reason.
void LeftOutOf(wchar_t const *const part, wchar_t const *const tests,
               wchar_t const *const why) {
  static wchar_t line[LINE_SIZE];
  Wide text = {line, LINE_SIZE, 0};
  Add(text, tests);
  Add(text, L": ");
  Add(text, why);
  SayLine("left out ", part, line);
}

// The lines of a part's log that say a start that the platform failed was
// made once more, "plainsh-retry: WHY", as `retried` lines of the summary:
// a part that passed so says what it needed.
void SayRetries(wchar_t const *const part, wchar_t const *const log) {
  static char data[REPORT_SIZE];
  Bytes text = {data, REPORT_SIZE - 1, 0};
  ReadWhole(log, text);
  char const mark[] = "plainsh-retry: ";
  DWORD const markLength = sizeof mark - 1;
  for (DWORD at = 0; at + markLength <= text.length; ++at) {
    DWORD same = 0;
    while (same < markLength && data[at + same] == mark[same]) {
      ++same;
    }
    if (same < markLength) {
      continue;
    }
    DWORD end = at + markLength;
    while (end < text.length && data[end] != '\r' && data[end] != '\n') {
      ++end;
    }
    Put(summary, "retried  ");
    PutWide(summary, part);
    Put(summary, ": ");
    for (DWORD i = at + markLength; i < end && summary.length < summary.room;
         ++i) {
      summary.data[summary.length++] = data[i];
    }
    Put(summary, "\r\n");
    at = end;
  }
}

// Whether the last RunLogged ended its program at the limit.
bool pastLimit = false;

// Starts PROGRAM with LINE, standard input empty and output and errors
// into LOG, and waits for it. False if it could not start, with the error.
// The program and every process that it starts are held in a job: past the
// part's limit, or the run's, the job is ended whole, and whatever of it is
// left when the program ends goes with the job.
bool RunLogged(wchar_t const *const program, wchar_t const *const line,
               wchar_t const *const log, DWORD &status, DWORD &error) {
  pastLimit = false;
  DWORD const spent = GetTickCount() - startedAt;
  if (spent >= RUN_LIMIT_MS) {
    pastLimit = true;
    error = ERROR_TIMEOUT;
    return false;
  }
  DWORD const left = RUN_LIMIT_MS - spent;
  DWORD const limit = left < partLimitMs ? left : partLimitMs;
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE const input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ,
                                   &inherited, OPEN_EXISTING, 0, nullptr);
  HANDLE const output =
      CreateFileW(log, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  error = output == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  HANDLE const job = CreateJobObjectW(nullptr, nullptr);
  if (job) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits;
    memset(&limits, 0, sizeof limits);
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                            sizeof limits);
  }
  STARTUPINFOW startup;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  static wchar_t writable[LINE_SIZE];  // CreateProcessW may write to it
  Wide copy = {writable, LINE_SIZE, 0};
  Add(copy, line);
  PROCESS_INFORMATION child;
  // Suspended until it is in the job, so that nothing it starts escapes.
  bool const started =
      output != INVALID_HANDLE_VALUE &&
      CreateProcessW(program, writable, nullptr, nullptr, TRUE,
                     CREATE_SUSPENDED, nullptr, nullptr, &startup, &child);
  if (!error) {
    error = started ? 0 : GetLastError();
  }
  CloseHandle(input);
  if (output != INVALID_HANDLE_VALUE) {
    CloseHandle(output);
  }
  if (!started) {
    if (job) {
      CloseHandle(job);
    }
    return false;
  }
  bool const held = job && AssignProcessToJobObject(job, child.hProcess);
  ResumeThread(child.hThread);
  if (WaitForSingleObject(child.hProcess, limit) != WAIT_OBJECT_0) {
    pastLimit = true;
    if (held) {
      TerminateJobObject(job, 0xDEAD);
    } else {
      TerminateProcess(child.hProcess, 0xDEAD);
    }
    WaitForSingleObject(child.hProcess, INFINITE);
  }
  GetExitCodeProcess(child.hProcess, &status);
  if (job) {
    CloseHandle(job);  // and with it what the program left running
  }
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return true;
}

// How many tests a JUnit XML file says it holds: the number of the first
// tests="N" in its first bytes, where the suites' totals are.
DWORD TestsIn(wchar_t const *const xml) {
  static char head[4096];
  HANDLE const file =
      CreateFileW(xml, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return 0;
  }
  DWORD got = 0;
  if (!ReadFile(file, head, sizeof head - 1, &got, nullptr)) {
    got = 0;
  }
  CloseHandle(file);
  head[got] = 0;
  char const mark[] = " tests=\"";
  for (DWORD at = 0; at + sizeof mark - 1 <= got; ++at) {
    DWORD same = 0;
    while (mark[same] && head[at + same] == mark[same]) {
      ++same;
    }
    if (!mark[same]) {
      DWORD tests = 0;
      for (DWORD i = at + same; head[i] >= '0' && head[i] <= '9'; ++i) {
        tests = tests * 10 + static_cast<DWORD>(head[i] - '0');
      }
      return tests;
    }
  }
  return 0;
}

// What a part past its limit says.
void AddPastLimit(Wide &said) {
  Add(said, L": ended past its limit of ");
  AddNumber(said, partLimitMs / 1000);
  Add(said, L" s (or the run's of ");
  AddNumber(said, RUN_LIMIT_MS / 60000);
  Add(said, L" minutes), with every process it started");
}

// True if this Windows starts the folder's test child; else why not. The
// answer for the folder last tried is kept, as an image's parts come one
// after another.
bool Starts(wchar_t const *const folder, Wide &why) {
  static wchar_t const *last;
  static bool starts;
  static wchar_t lastWhy[LINE_SIZE];
  if (!last || !Same(last, folder)) {
    static wchar_t program[PATH_SIZE], log[PATH_SIZE];
    Wide path = {program, PATH_SIZE, 0};
    Add(path, bundle);
    Add(path, folder);
    Add(path, L"\\test_child.exe");
    In(results, L"work\\probe.log", log);
    DWORD status = 0, error = 0;
    last = folder;
    starts = RunLogged(program, L"test_child.exe exit 0", log, status, error) &&
             status == 0;
    Wide said = {lastWhy, LINE_SIZE, 0};
    Clear(said);
    if (!starts) {
      Add(said, L"its programs do not start on this Windows (");
      Add(said, machine);
      Add(said, error ? L"): error " : L"): status ");
      AddNumber(said, error ? error : status);
    }
  }
  if (!starts) {
    Clear(why);
    Add(why, lastWhy);
  }
  return starts;
}

// How a part's program ended, after what it was in `said`, in the summary
// and plainsh-tests.xml: it passed if it ended with 0 and wrote its JUnit
// XML.
void Ended(wchar_t const *const part, Wide &said, bool const started,
           DWORD const error, DWORD const status, wchar_t const *const xml,
           wchar_t const *const log) {
  bool passed = false;
  if (pastLimit) {
    AddPastLimit(said);
  } else if (!started) {
    Add(said, L": it did not start: error ");
    AddNumber(said, error);
  } else if (status != 0 || !Exists(xml)) {
    Add(said, L": status ");
    AddNumber(said, status);
    Add(said, L", in ");
    Add(said, part);
    Add(said, L".log and .xml");
  } else if (!TestsIn(xml)) {
    Add(said, L": it ran no test, in ");
    Add(said, part);
    Add(said, L".log and .xml");
  } else {
    passed = true;
    Add(said, L": ");
    Add(said, part);
    Add(said, L".xml");
  }
  Ran(part, passed, said.text);
  SayRetries(part, log);
}

// A gtest program of the bundle: IMAGE\plainsh_win32_tests.exe, with the
// filter, and the variable set while it runs (NAME=VALUE, or none).
void RunGtest(wchar_t const *const part, wchar_t const *const image,
              wchar_t const *const filter, wchar_t const *const variable,
              wchar_t const *const value) {
  static wchar_t program[PATH_SIZE], log[PATH_SIZE], xml[PATH_SIZE];
  static wchar_t line[LINE_SIZE];
  Wide path = {program, PATH_SIZE, 0};
  Add(path, bundle);
  Add(path, image);
  Add(path, L"\\plainsh_win32_tests.exe");
  ResultOf(part, L".log", log);
  DeleteFileW(ResultOf(part, L".xml", xml));
  Wide text = {line, LINE_SIZE, 0};
  Add(text, L"plainsh_win32_tests.exe --gtest_filter=");
  Add(text, filter);
  Add(text, L" \"--gtest_output=xml:");
  Add(text, xml);
  Add(text, L"\"");
  SetEnvironmentVariableW(L"PLAINSH_TEST_WINDOWS",
                          Same(machine, L"x86") ? L"win32" : L"win64");
  if (variable) {
    SetEnvironmentVariableW(variable, value);
  }
  DWORD status = 0, error = 0;
  bool const started = RunLogged(program, line, log, status, error);
  if (variable) {
    SetEnvironmentVariableW(variable, nullptr);
  }
  SetEnvironmentVariableW(L"PLAINSH_TEST_WINDOWS", nullptr);
  static wchar_t what[LINE_SIZE];
  Wide said = {what, LINE_SIZE, 0};
  Add(said, image);
  Add(said, L"\\plainsh_win32_tests.exe --gtest_filter=");
  Add(said, filter);
  Ended(part, said, started, error, status, xml, log);
}

// The tests whose texts are for the ANSI code page 1252, where a text's
// é is a character of it, as the host tests' and Python's are: elsewhere
// they are left out.
wchar_t const *const FOR_CODE_PAGE_1252[] = {
    L"Unicode.AnsiHostLosesNothing",
    L"Unicode.WithoutTheManifestTheCodePageReplaces",
    L"RuntimeSystem.CommandWrittenAsOneQuotedArgumentArrivesExactly",
    L"RuntimePopen.CommandWrittenAsOneQuotedArgumentArrivesExactly",
};

void AddNotCodePage1252(Wide &reason) {
  Add(reason, L"its texts are for the ANSI code page 1252; this Windows has ");
  AddNumber(reason, codePage);
}

// Each image's tests on each kind of Windows (win32, win64, as WINEARCH
// names them): the GoogleTest filter that the Windows tests under Wine run
// with too, from the test world's plan.
struct ImageFilter {
  wchar_t const *image;
  wchar_t const *windows;
  wchar_t const *filter;
};
#define IMAGE_FILTER(image, windows, filter) \
  {L"" image, L"" windows, L"" filter},
ImageFilter const IMAGE_FILTERS[] = {
#include "image_filters.h"
};
#undef IMAGE_FILTER

// IMAGE's filter on the kind of Windows WINDOWS, or none.
wchar_t const *FilterOf(wchar_t const *const image,
                        wchar_t const *const windows) {
  for (ImageFilter const &entry : IMAGE_FILTERS) {
    if (Same(entry.image, image) && Same(entry.windows, windows)) {
      return entry.filter;
    }
  }
  return nullptr;
}

// The suites that FILTER leaves out and WIDER does not (both negative
// filters, "-SUITE:SUITE..."), each said as left out of PART for WHY.
void LeftOutBeyond(wchar_t const *const part, wchar_t const *const filter,
                   wchar_t const *const wider, wchar_t const *const why) {
  static wchar_t suite[LINE_SIZE];
  for (wchar_t const *at = filter + 1; *at;) {
    DWORD length = 0;
    while (at[length] && at[length] != L':' && length + 1 < LINE_SIZE) {
      suite[length] = at[length];
      ++length;
    }
    suite[length] = 0;
    if (length && !Listed(wider + 1, suite, L':')) {
      LeftOutOf(part, suite, why);
    }
    at += length;
    while (*at == L':') {
      ++at;
    }
  }
}

// The x86 or x64 image's tests, where this Windows runs its programs.
void ImagePart(wchar_t const *const part, wchar_t const *const image) {
  static wchar_t reasonText[LINE_SIZE];
  Wide reason = {reasonText, LINE_SIZE, 0};
  if (!Starts(image, reason)) {
    NotRun(part, reasonText);
    return;
  }
  bool const x64 = Same(image, L"x64");
  // Each image's own tests: the Wow64 ones are the i386 image's on 64-bit
  // Windows, the X64 ones the x64 image's; the code page 932 ones run
  // apart, with the image without the manifest.
  bool const bits32 = Same(machine, L"x86");
  wchar_t const *const own = FilterOf(image, bits32 ? L"win32" : L"win64");
  if (!own) {
    NotRun(part, L"the test world's plan gives it no tests on this Windows");
    return;
  }
  static wchar_t filterText[LINE_SIZE];
  Wide filter = {filterText, LINE_SIZE, 0};
  Add(filter, own);
  wchar_t const *const wide = FilterOf(image, L"win64");
  if (bits32 && wide) {
    LeftOutBeyond(part, own, wide, L"this Windows is 32-bit");
  }
  if (!system32Writable) {
    wchar_t const *const test =
        x64 ? L"X64.System32IsTheSixtyFourBitFolder"
            : L"Wow64.System32IsRedirectedAndSysnativeIsNot";
    Add(filter, L":");
    Add(filter, test);
    LeftOutOf(part, test,
              L"System32 cannot be written here: run as an administrator");
  }
  if (codePage != 1252) {
    Clear(reason);
    AddNotCodePage1252(reason);
    for (wchar_t const *const test : FOR_CODE_PAGE_1252) {
      Add(filter, L":");
      Add(filter, test);
      LeftOutOf(part, test, reasonText);
    }
  }
  RunGtest(part, image, filterText, nullptr, nullptr);
}

// The image's tests of the ANSI code page 932, with the image that has no
// manifest, where this Windows has that code page.
void CodePage932Part(wchar_t const *const part, wchar_t const *const image) {
  static wchar_t reasonText[LINE_SIZE];
  Wide reason = {reasonText, LINE_SIZE, 0};
  if (!Starts(image, reason)) {
    NotRun(part, reasonText);
  } else if (codePage == 932) {
    RunGtest(part, image, L"CodePage932.*", L"PLAINSH_TEST_IMAGE",
             L"plainsh_no_manifest.exe");
  } else {
    Add(reason, L"it needs the ANSI code page 932; this Windows has ");
    AddNumber(reason, codePage);
    NotRun(part, reasonText);
  }
}

// A JUnit XML file of one test suite, whose test cases are written; false
// if it cannot be.
bool WriteSuite(wchar_t const *const path, wchar_t const *const name,
                DWORD const tests, DWORD const failures, DWORD const skipped,
                Bytes const &testCases) {
  static char data[REPORT_SIZE];
  Bytes xml = {data, REPORT_SIZE, 0};
  Put(xml,
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n"
      "  <testsuite name=\"");
  PutEscapedWide(xml, name);
  Put(xml, "\" tests=\"");
  PutNumber(xml, tests);
  Put(xml, "\" failures=\"");
  PutNumber(xml, failures);
  Put(xml, "\" skipped=\"");
  PutNumber(xml, skipped);
  Put(xml, "\">\n");
  for (DWORD i = 0; i < testCases.length && xml.length < xml.room; ++i) {
    xml.data[xml.length++] = testCases.data[i];
  }
  Put(xml, "  </testsuite>\n</testsuites>\n");
  return xml.length < xml.room && WriteWhole(path, xml.data, xml.length);
}

// work\PART.results, where a host part's program writes its results.
wchar_t const *ResultLines(wchar_t const *const part, wchar_t *const into) {
  ResultOf(L"work\\", part, into);
  Wide path = {into, PATH_SIZE, static_cast<DWORD>(lstrlenW(into))};
  Add(path, L".results");
  return into;
}

// A part's results as its program wrote them, a line for each test,
// `passed` or `FAILED` TAB SECONDS TAB NAME [TAB WHY], in UTF-8, made into the
// part's JUnit XML; false if there are none to make it of.
bool WriteResults(wchar_t const *const part, wchar_t const *const lines,
                  wchar_t const *const xml) {
  static char data[REPORT_SIZE], caseData[REPORT_SIZE];
  Bytes text = {data, REPORT_SIZE, 0};
  if (!ReadWhole(lines, text)) {
    return false;
  }
  Bytes testCases = {caseData, REPORT_SIZE, 0};
  DWORD tests = 0, failures = 0;
  for (DWORD at = 0; at < text.length;) {
    DWORD next = at;
    while (next < text.length && text.data[next] != '\n') {
      ++next;
    }
    DWORD const end =
        next > at && text.data[next - 1] == '\r' ? next - 1 : next;
    // The line's fields: its state, seconds, name and why.
    DWORD field[4] = {at, at, at, end}, fieldEnd[4] = {end, end, end, end};
    DWORD count = 1;
    for (DWORD i = at; i < end && count < 4; ++i) {
      if (text.data[i] == '\t') {
        fieldEnd[count - 1] = i;
        field[count++] = i + 1;
      }
    }
    char const failedWord[] = "FAILED";
    bool caseFailed = fieldEnd[0] - field[0] == sizeof failedWord - 1;
    for (DWORD i = 0; caseFailed && failedWord[i]; ++i) {
      caseFailed = text.data[field[0] + i] == failedWord[i];
    }
    if (count >= 3) {
      ++tests;
      failures += caseFailed;
      Put(testCases, "    <testcase classname=\"");
      PutEscapedWide(testCases, part);
      Put(testCases, "\" name=\"");
      PutEscaped(testCases, text.data + field[2], fieldEnd[2] - field[2]);
      Put(testCases, "\" time=\"");
      PutEscaped(testCases, text.data + field[1], fieldEnd[1] - field[1]);
      if (caseFailed) {
        Put(testCases, "\">\n      <failure message=\"");
        if (count == 4) {
          PutEscaped(testCases, text.data + field[3], fieldEnd[3] - field[3]);
        }
        Put(testCases, "\"/>\n    </testcase>\n");
      } else {
        Put(testCases, "\"/>\n");
      }
    }
    at = next + 1;
  }
  return testCases.length < testCases.room &&
         WriteSuite(xml, part, tests, failures, 0, testCases);
}

char wantData[FILE_SIZE], gotData[FILE_SIZE];

// FOLDER\N.SUFFIX
wchar_t const *CaseFile(wchar_t const *const folder, DWORD const n,
                        wchar_t const *const suffix, wchar_t *const into) {
  Wide path = {into, PATH_SIZE, 0};
  Add(path, folder);
  AddNumber(path, n);
  Add(path, suffix);
  return into;
}

// Compares the case's N.PART with N.want-PART; says how they differ.
bool SameAsWanted(wchar_t const *const folder, DWORD const n,
                  wchar_t const *const part, char const *const before,
                  DWORD const beforeLength, bool const anyCase, Bytes &why,
                  bool const beginsOnly = false) {
  static wchar_t path[PATH_SIZE], suffix[32];
  Wide name = {suffix, 32, 0};
  Add(name, L".want-");
  Add(name, part);
  Bytes want = {wantData, FILE_SIZE, 0};
  for (DWORD i = 0; i < beforeLength && want.length < want.room; ++i) {
    want.data[want.length++] = before[i];
  }
  Bytes rest = {wantData + want.length, FILE_SIZE - want.length, 0};
  ReadWhole(CaseFile(folder, n, suffix, path), rest);
  want.length += rest.length;
  Clear(name);
  Add(name, L".");
  Add(name, part);
  Bytes got = {gotData, FILE_SIZE, 0};
  bool const read = ReadWhole(CaseFile(folder, n, suffix, path), got);
  if (beginsOnly && got.length > want.length) {
    got.length = want.length;
  }
  bool same = read && got.length == want.length;
  for (DWORD i = 0; same && i < got.length; ++i) {
    char a = got.data[i], b = want.data[i];
    if (anyCase) {
      a = a >= 'A' && a <= 'Z' ? static_cast<char>(a + 32) : a;
      b = b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : b;
    }
    same = a == b;
  }
  if (!same) {
    Put(why, why.length ? "; " : "");
    PutWide(why, part);
    if (!read) {
      Put(why, ": none written");
      return false;
    }
    Put(why, " ");
    PutEscaped(why, got.data, got.length < 200 ? got.length : 200);
    Put(why, got.length < 200 ? "" : "...");
    Put(why, " (");
    PutNumber(why, got.length);
    Put(why, " bytes), want ");
    PutEscaped(why, want.data, want.length < 200 ? want.length : 200);
    Put(why, want.length < 200 ? "" : "...");
    Put(why, " (");
    PutNumber(why, want.length);
    Put(why, " bytes)");
  }
  return same;
}

// Copies the suite's cases into the results, where the launcher writes
// what comes of each (a suite with no case there fails).
void CopyCases(wchar_t const *const from, wchar_t const *const to) {
  CreateDirectoryW(to, nullptr);
  static wchar_t pattern[PATH_SIZE], source[PATH_SIZE], target[PATH_SIZE];
  In(from, L"*", pattern);
  WIN32_FIND_DATAW found;
  HANDLE const search = FindFirstFileW(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      In(from, found.cFileName, source);
      In(to, found.cFileName, target);
      CopyFileW(source, target, FALSE);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// The native folder that Windows keeps its programs in, seen from here.
wchar_t const *NativeSystemFolder(wchar_t *const into) {
  static wchar_t windows[PATH_SIZE];
  GetWindowsDirectoryW(windows, PATH_SIZE);
  BOOL wow64 = FALSE;
  IsWow64Process(GetCurrentProcess(), &wow64);
  Wide path = {into, PATH_SIZE, 0};
  Add(path, windows);
  Add(path, wow64 ? L"\\Sysnative\\" : L"\\System32\\");
  return into;
}

// An arm64 suite: the launcher starts each case in a copy of its folder,
// and each case's results are held against what it wants.
void RunArm64Suite(wchar_t const *const part, wchar_t const *const suite) {
  static wchar_t from[PATH_SIZE], folder[PATH_SIZE], path[PATH_SIZE];
  static wchar_t native[PATH_SIZE], system32[PATH_SIZE];
  Wide name = {from, PATH_SIZE, 0};
  Add(name, bundle);
  Add(name, L"arm64\\cases\\");
  Add(name, suite);
  Add(name, L"\\");
  ResultOf(L"work\\", part, folder);
  Wide folderPath = {folder, PATH_SIZE, static_cast<DWORD>(lstrlenW(folder))};
  Add(folderPath, L"\\");
  // A program only in System32: the child, copied there for the cases
  // that say so, where this Windows lets it be written.
  NativeSystemFolder(native);
  Wide nativePath = {native, PATH_SIZE, static_cast<DWORD>(lstrlenW(native))};
  Add(nativePath, L"plainsh_test_native_only.exe");
  bool const copied =
      system32Writable &&
      CopyFileW(In(bundle, L"arm64\\test_child.exe", path), native, FALSE);
  CopyCases(from, folder);
  if (!system32Writable) {
    // Those cases are left out: the launcher still starts plainsh for each,
    // with an empty line, which starts nothing.
    for (DWORD n = 0; Exists(CaseFile(folder, n, L".app", path)); ++n) {
      if (Exists(CaseFile(folder, n, L".native-only", path))) {
        WriteWhole(CaseFile(folder, n, L".line", path), "", 0);
      }
    }
  }
  static wchar_t line[LINE_SIZE];
  Wide text = {line, LINE_SIZE, 0};
  Add(text, L"test_launcher.exe ");
  Add(text, folder);
  text.length--;  // the launcher takes the folder without its backslash
  text.text[text.length] = 0;
  static wchar_t log[PATH_SIZE];
  ResultOf(part, L".log", log);
  DWORD status = 0, error = 0;
  bool const started = RunLogged(In(bundle, L"arm64\\test_launcher.exe", path),
                                 line, log, status, error);
  if (copied) {
    DeleteFileW(native);
  }
  // The System32 folder's path as this Windows spells it, for the case
  // whose child writes where it ran from.
  GetWindowsDirectoryW(system32, PATH_SIZE);
  Wide systemPath = {system32, PATH_SIZE,
                     static_cast<DWORD>(lstrlenW(system32))};
  Add(systemPath, L"\\system32");
  static char prefix[PATH_SIZE * 3];
  Bytes prefixBytes = {prefix, sizeof prefix, 0};
  PutWide(prefixBytes, system32);

  static char testsData[REPORT_SIZE];
  Bytes tests = {testsData, REPORT_SIZE, 0};
  static char whyData[FILE_SIZE];
  DWORD count = 0, failures = 0, skipped = 0;
  static char caseWhy[4096];
  for (DWORD n = 0; Exists(CaseFile(folder, n, L".app", path)); ++n) {
    ++count;
    Bytes title = {caseWhy, sizeof caseWhy - 1, 0};
    ReadWhole(CaseFile(folder, n, L".why", path), title);
    Put(tests, "    <testcase classname=\"");
    PutEscapedWide(tests, part);
    Put(tests, "\" name=\"");
    PutEscaped(tests, caseWhy, title.length);
    if (!system32Writable &&
        Exists(CaseFile(folder, n, L".native-only", path))) {
      ++skipped;
      Put(tests,
          "\">\n      <skipped message=\"System32 cannot be written "
          "here: run as an administrator\"/>\n    </testcase>\n");
      continue;
    }
    bool const inSystem32 = Exists(CaseFile(folder, n, L".system32", path));
    Bytes why = {whyData, FILE_SIZE, 0};
    // Each part is held against its own, so that a failure says all.
    bool const sameStatus =
        SameAsWanted(folder, n, L"status", nullptr, 0, false, why);
    bool const sameOut =
        SameAsWanted(folder, n, L"out", prefix,
                     inSystem32 ? prefixBytes.length : 0, inSystem32, why);
    // Where the errors hold the system's message, only their beginning.
    bool const sameErr =
        SameAsWanted(folder, n, L"err", nullptr, 0, false, why,
                     Exists(CaseFile(folder, n, L".err-begins", path)));
    bool const passed = sameStatus && sameOut && sameErr;
    if (passed) {
      Put(tests, "\"/>\n");
    } else {
      ++failures;
      Put(tests, "\">\n      <failure message=\"");
      PutEscaped(tests, why.data, why.length);
      Put(tests, "\"/>\n    </testcase>\n");
    }
  }
  bool const wrote = WriteSuite(ResultOf(part, L".xml", path), part, count,
                                failures, skipped, tests);

  static wchar_t what[LINE_SIZE];
  Wide said = {what, LINE_SIZE, 0};
  bool const passed =
      started && !pastLimit && status == 0 && count && !failures && wrote;
  if (pastLimit) {
    Add(said, L"the launcher");
    AddPastLimit(said);
  } else if (!started) {
    Add(said, L"the launcher did not start: error ");
    AddNumber(said, error);
  } else {
    AddNumber(said, count - failures - skipped);
    Add(said, L" of ");
    AddNumber(said, count);
    Add(said, L" cases passed");
    if (skipped) {
      Add(said, L", ");
      AddNumber(said, skipped);
      Add(said, L" left out as System32 cannot be written");
    }
    if (status) {
      Add(said, L"; the launcher gave ");
      AddNumber(said, status);
    }
    Add(said, wrote ? L": " : L"; cannot write ");
    Add(said, part);
    Add(said, L".xml");
  }
  Ran(part, passed, what);
}

void Arm64Part(wchar_t const *const part, wchar_t const *const suite) {
  static wchar_t reasonText[LINE_SIZE];
  Wide reason = {reasonText, LINE_SIZE, 0};
  if (!Same(machine, L"ARM64")) {
    Add(reason, L"the arm64 image runs only on ARM64 Windows; this is ");
    Add(reason, machine);
    NotRun(part, reasonText);
  } else if (!Starts(L"arm64", reason)) {
    NotRun(part, reasonText);
  } else {
    RunArm64Suite(part, suite);
  }
}

// The first file of the bundle's folder that matches PATTERN, into `into`.
bool FindOne(wchar_t const *const folder, wchar_t const *const pattern,
             wchar_t *const into) {
  static wchar_t search[PATH_SIZE];
  Wide path = {search, PATH_SIZE, 0};
  Add(path, bundle);
  Add(path, folder);
  Add(path, pattern);
  WIN32_FIND_DATAW found;
  HANDLE const handle = FindFirstFileW(search, &found);
  if (handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  FindClose(handle);
  Wide result = {into, PATH_SIZE, 0};
  Add(result, bundle);
  Add(result, folder);
  Add(result, found.cFileName);
  return true;
}

// The folder of the bundle's images for a program's machine, from its PE
// header: the image that the program's own kind of process runs.
wchar_t const *ImageFor(wchar_t const *const program) {
  static char header[4096];
  Bytes bytes = {header, sizeof header, 0};
  HANDLE const file = CreateFileW(program, GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return nullptr;
  }
  ReadFile(file, bytes.data, bytes.room, &bytes.length, nullptr);
  CloseHandle(file);
  if (bytes.length < 0x40) {
    return nullptr;
  }
  DWORD const at = static_cast<unsigned char>(header[0x3c]) |
                   static_cast<unsigned char>(header[0x3d]) << 8;
  if (at + 6 > bytes.length) {
    return nullptr;
  }
  DWORD const kind = static_cast<unsigned char>(header[at + 4]) |
                     static_cast<unsigned char>(header[at + 5]) << 8;
  return kind == IMAGE_FILE_MACHINE_I386    ? L"i386"
         : kind == IMAGE_FILE_MACHINE_AMD64 ? L"x64"
         : kind == 0xAA64                   ? L"arm64"
                                            : nullptr;
}

// NODE_CASES, MANAGER_CASES and FIRST_RECIPE_CASE: the host tests' cases,
// as tests/hosts/host_test.js lists them.
#include "host_cases.h"

// One start of the machine's Node.js on the host tests: MANAGER's cases
// with its program from the bundle, its own or (`recipe`) those of the
// recipe's project, or Node.js's own (manager null).
void RunHostPart(wchar_t const *const node, wchar_t const *const image,
                 wchar_t const *const part, wchar_t const *const manager,
                 wchar_t const *const cli, bool const recipe) {
  static wchar_t line[LINE_SIZE];
  static wchar_t work[PATH_SIZE], xml[PATH_SIZE], log[PATH_SIZE],
      path[PATH_SIZE];
  Wide text = {line, LINE_SIZE, 0};
  Add(text, L"node.exe \"");
  Add(text, In(bundle, L"hosts\\host_test.js", path));
  Add(text, L"\" ");
  if (manager) {
    DWORD const first = recipe ? FIRST_RECIPE_CASE : 0;
    DWORD const end = recipe ? sizeof MANAGER_CASES / sizeof *MANAGER_CASES
                             : FIRST_RECIPE_CASE;
    for (DWORD i = first; i < end; ++i) {
      Add(text, i > first ? L"," : L"");
      Add(text, manager);
      Add(text, L".");
      Add(text, MANAGER_CASES[i]);
    }
  } else {
    Add(text, NODE_CASES);
  }
  ResultOf(L"work\\", part, work);
  Add(text, L" \"");
  Add(text, bundle);
  Add(text, image);
  Add(text, L"\" \"");
  Add(text, work);
  Add(text, L"\"");
  if (manager) {
    static wchar_t package[PATH_SIZE];
    if (!FindOne(L"hosts\\package\\", L"plainsh-*.tgz", package)) {
      NotRun(part, L"the bundle has no package in hosts\\package");
      return;
    }
    Add(text, L" \"");
    Add(text, In(bundle, cli, path));
    Add(text, L"\" \"");
    Add(text, package);
    Add(text, L"\" \"");
    Add(text, In(bundle, L"hosts\\fixtures", path));
    Add(text, L"\"");
  } else {
    Add(text, L" -");
  }
  static wchar_t lines[PATH_SIZE];
  DeleteFileW(ResultOf(part, L".xml", xml));
  DeleteFileW(ResultLines(part, lines));
  ResultOf(part, L".log", log);
  SetEnvironmentVariableW(L"PLAINSH_TEST_RESULTS", lines);
  DWORD status = 0, error = 0;
  bool const started = RunLogged(node, line, log, status, error);
  SetEnvironmentVariableW(L"PLAINSH_TEST_RESULTS", nullptr);
  WriteResults(part, lines, xml);
  static wchar_t what[LINE_SIZE];
  Wide said = {what, LINE_SIZE, 0};
  Add(said, node);
  Add(said, L" with the ");
  Add(said, image);
  Add(said, L" image");
  Ended(part, said, started, error, status, xml, log);
}

// A host part: MANAGER's own cases or (`recipe`) its recipe's (MANAGER
// null: Node.js's own), CLI its program.
void HostPart(wchar_t const *const part, wchar_t const *const manager,
              wchar_t const *const cli, bool const recipe) {
  // The machine's Node.js, looked for once.
  static wchar_t node[PATH_SIZE], reasonText[LINE_SIZE];
  static wchar_t const *image;
  static bool looked;
  if (!looked) {
    looked = true;
    wchar_t *file = nullptr;
    bool const found =
        SearchPathW(nullptr, L"node.exe", nullptr, PATH_SIZE, node, &file) != 0;
    image = found ? ImageFor(node) : nullptr;
    Wide reason = {reasonText, LINE_SIZE, 0};
    if (codePage != 1252) {
      AddNotCodePage1252(reason);
    } else if (!found) {
      Add(reason, L"no node.exe on PATH");
    } else if (!image) {
      Add(reason, node);
      Add(reason, L" is for no machine that plainsh has an image for");
    }
  }
  if (reasonText[0]) {
    NotRun(part, reasonText);
    return;
  }
  // yarn 1's recipe names the package's top-folder image, the i386 one,
  // which arm64 Wine does not start (Windows on ARM64 emulates it).
  static wchar_t i386Text[LINE_SIZE];
  Wide i386Reason = {i386Text, LINE_SIZE, 0};
  if (recipe && Same(manager, L"yarn") && !Starts(L"i386", i386Reason)) {
    static wchar_t whyText[LINE_SIZE];
    Wide why = {whyText, LINE_SIZE, 0};
    Add(why, L"yarn 1's recipe names the i386 image, and ");
    Add(why, i386Text);
    NotRun(part, whyText);
    return;
  }
  RunHostPart(node, image, part, manager, cli, recipe);
}

// Python's os.system and shell=True on the commands of the one-text host
// tests, where a Windows Python runs. The python.exe that a Windows without
// Python has on PATH only offers to install one: it fails the question.
void PythonPart(wchar_t const *const part) {
  static wchar_t python[PATH_SIZE], log[PATH_SIZE], path[PATH_SIZE],
      xml[PATH_SIZE];
  wchar_t *file = nullptr;
  if (codePage != 1252) {
    static wchar_t why[LINE_SIZE];
    Wide text = {why, LINE_SIZE, 0};
    AddNotCodePage1252(text);
    NotRun(part, why);
    return;
  }
  if (!SearchPathW(nullptr, L"python.exe", nullptr, PATH_SIZE, python, &file)) {
    NotRun(part, L"no python.exe on PATH");
    return;
  }
  DWORD status = 0, error = 0;
  In(results, L"work\\python-probe.log", log);
  if (!RunLogged(
          python,
          L"python.exe -c \"import sys; sys.exit(sys.platform != 'win32')\"",
          log, status, error) ||
      status) {
    static wchar_t why[LINE_SIZE];
    Wide text = {why, LINE_SIZE, 0};
    Add(text, python);
    Add(text, L" does not run Python for Windows: ");
    Add(text, error ? L"error " : L"status ");
    AddNumber(text, error ? error : status);
    NotRun(part, why);
    return;
  }
  static wchar_t lines[PATH_SIZE];
  ResultOf(part, L".xml", xml);
  ResultOf(part, L".log", log);
  DeleteFileW(xml);
  DeleteFileW(ResultLines(part, lines));
  static wchar_t line[LINE_SIZE];
  Wide text = {line, LINE_SIZE, 0};
  Add(text, L"python.exe \"");
  Add(text, In(bundle, L"hosts\\python_hosts.py", path));
  Add(text, L"\" \"");
  Add(text, bundle);
  text.length--;  // no backslash before the quote
  Add(text, L"\" \"");
  Add(text, lines);
  Add(text, L"\"");
  bool const started = RunLogged(python, line, log, status, error);
  WriteResults(part, lines, xml);
  static wchar_t what[LINE_SIZE];
  Wide said = {what, LINE_SIZE, 0};
  Add(said, python);
  Ended(part, said, started, error, status, xml, log);
}

// The bundle's folder, above the runner's own: BUNDLE\runner\MACHINE\.
bool FindBundle() {
  DWORD length = GetModuleFileNameW(nullptr, bundle, PATH_SIZE);
  for (int up = 0; up < 3 && length; ++up) {
    while (length && bundle[length - 1] != L'\\') {
      --length;
    }
    if (up < 2) {
      --length;
    }
  }
  bundle[length] = 0;
  static wchar_t path[PATH_SIZE];
  return length && Exists(In(bundle, L"run-tests.cmd", path));
}

// The words after the program's: RESULTS, /only PARTS, /require PARTS and
// /limit SECONDS.
void ReadArguments() {
  wchar_t const *at = GetCommandLineW();
  bool quoted = false;
  for (; *at && (quoted || (*at != L' ' && *at != L'\t')); ++at) {
    quoted ^= *at == L'"';
  }
  static wchar_t word[LINE_SIZE];
  wchar_t *listNext = nullptr;
  bool limitNext = false;
  for (;;) {
    while (*at == L' ' || *at == L'\t') {
      ++at;
    }
    if (!*at) {
      break;
    }
    Wide text = {word, LINE_SIZE, 0};
    quoted = false;
    for (; *at && (quoted || (*at != L' ' && *at != L'\t')); ++at) {
      if (*at == L'"') {
        quoted = !quoted;
      } else {
        wchar_t const one[2] = {*at, 0};
        Add(text, one);
      }
    }
    if (listNext) {
      Wide parts = {listNext, LINE_SIZE, 0};
      Add(parts, word);
      listNext = nullptr;
    } else if (limitNext) {
      DWORD seconds = 0;
      for (wchar_t const *digit = word; *digit >= L'0' && *digit <= L'9';
           ++digit) {
        seconds = seconds * 10 + static_cast<DWORD>(*digit - L'0');
      }
      if (seconds && seconds < RUN_LIMIT_MS / 1000) {
        partLimitMs = seconds * 1000;
      }
      limitNext = false;
    } else if (Same(word, L"/only")) {
      listNext = only;
    } else if (Same(word, L"/require")) {
      listNext = required;
    } else if (Same(word, L"/limit")) {
      limitNext = true;
    } else {
      Wide folder = {results, PATH_SIZE, 0};
      GetFullPathNameW(word, PATH_SIZE, results, nullptr);
      folder.length = static_cast<DWORD>(lstrlenW(results));
      if (folder.length && results[folder.length - 1] != L'\\') {
        Add(folder, L"\\");
      }
    }
  }
}

// What the parts are decided on: the machine, and System32's access.
void ReadMachine() {
  if (!GetEnvironmentVariableW(L"PROCESSOR_ARCHITEW6432", machine, 32) &&
      !GetEnvironmentVariableW(L"PROCESSOR_ARCHITECTURE", machine, 32)) {
    Wide text = {machine, 32, 0};
    Add(text, L"unknown");
  }
  codePage = GetACP();
  static wchar_t probe[PATH_SIZE];
  NativeSystemFolder(probe);
  Wide path = {probe, PATH_SIZE, static_cast<DWORD>(lstrlenW(probe))};
  Add(path, L"plainsh-test-probe.tmp");
  HANDLE const file = CreateFileW(
      probe, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  system32Writable = file != INVALID_HANDLE_VALUE;
  if (system32Writable) {
    CloseHandle(file);
  }
}

// The required parts that the summary never named: not asked for with
// /only, or no part of this runner's.
void RequiredNotReached() {
  static wchar_t part[LINE_SIZE];
  for (wchar_t const *at = required; *at;) {
    Wide word = {part, LINE_SIZE, 0};
    for (; *at && *at != L','; ++at) {
      wchar_t const one[2] = {*at, 0};
      Add(word, one);
    }
    while (*at == L',') {
      ++at;
    }
    if (part[0] && !Listed(reported, part)) {
      Reported(part);
      Missing(part, Asked(part) ? L"the runner has no such part"
                                : L"/only does not ask for it");
    }
  }
}

void WriteReports() {
  static wchar_t path[PATH_SIZE];
  bool const wrote =
      WriteSuite(In(results, L"plainsh-tests.xml", path), L"bundle",
                 ran + leftOut + missing, failed, leftOut, cases);

  PutNumber(summary, ran);
  Put(summary, " parts ran, ");
  PutNumber(summary, failed);
  Put(summary, " failed; ");
  PutNumber(summary, leftOut + missing);
  Put(summary, " not run");
  if (missing) {
    Put(summary, ", ");
    PutNumber(summary, missing);
    Put(summary, " of them required");
  }
  Put(summary, "\r\n");
  ShowSummary();
  if (!wrote) {
    Put(summary, "cannot write plainsh-tests.xml in the results' folder\r\n");
    ShowSummary();
  }
  if (!WriteWhole(In(results, L"summary.txt", path), summary.data,
                  summary.length)) {
    Put(summary, "cannot write summary.txt in the results' folder\r\n");
    ShowSummary();
    ExitProcess(2);
  }
  if (!wrote) {
    ExitProcess(2);
  }
}

}  // namespace

#if defined(__i386__)
// Windows may start a 32-bit program with its stack aligned to 4 bytes only.
#define RUNNER_ENTRY_STACK __attribute__((force_align_arg_pointer))
#else
#define RUNNER_ENTRY_STACK
#endif

extern "C" RUNNER_ENTRY_STACK void RunnerStart() {
  startedAt = GetTickCount();
  if (!FindBundle()) {
    ExitProcess(2);
  }
  ReadArguments();
  if (!results[0]) {
    In(bundle, L"results\\", results);
  }
  static wchar_t work[PATH_SIZE];
  CreateDirectoryW(results, nullptr);
  CreateDirectoryW(In(results, L"work", work), nullptr);
  if (!Exists(work)) {
    Put(summary, "cannot make the results' folder ");
    PutWide(summary, results);
    Put(summary, "\r\n");
    ShowSummary();
    ExitProcess(2);
  }
  ReadMachine();
  Put(summary, "plainsh's tests on ");
  PutWide(summary, machine);
  Put(summary, " Windows, ANSI code page ");
  PutNumber(summary, codePage);
  Put(summary, system32Writable ? ", System32 writable\r\n"
                                : ", System32 not writable\r\n");
  for (Part const &part : PARTS) {
    if (!Asked(part.name)) {
      continue;
    }
    partStartedAt = GetTickCount();
    switch (part.kind) {
      case Kind::IMAGE:
        ImagePart(part.name, part.what);
        break;
      case Kind::CODE_PAGE_932:
        CodePage932Part(part.name, part.what);
        break;
      case Kind::ARM64:
        Arm64Part(part.name, part.what);
        break;
      case Kind::HOST:
        HostPart(part.name, part.what[0] ? part.what : nullptr, part.program,
                 false);
        break;
      case Kind::RECIPE:
        HostPart(part.name, part.what, part.program, true);
        break;
      case Kind::PYTHON:
        PythonPart(part.name);
        break;
    }
  }
  RequiredNotReached();
  WriteReports();
  ExitProcess(failed ? 1 : 0);
}
