// The pseudo shell's run sequence: one child, started from the joined command
// words with the standard handles handed on, waited for without limit.
#pragma once

// A failure before any child ran ends the run with 1, in both programs;
// plainsh-status.exe also says why in one line on its standard error.
// Once the child has ended, plainsh.exe ends with 0, whatever the child's
// status; plainsh-status.exe ends with the child's own exit status, all 32
// bits of it. Which of the two a build makes is chosen when it is built
// (PLAINSH_CHILD_STATUS), never at run time.
constexpr unsigned EXIT_STATUS_OK = 0;
constexpr unsigned EXIT_STATUS_FAILED = 1;
#if defined(PLAINSH_CHILD_STATUS)
constexpr bool ENDS_WITH_CHILD_STATUS = true;
constexpr bool REPORTS_START_FAILURES = true;
#else
constexpr bool ENDS_WITH_CHILD_STATUS = false;
constexpr bool REPORTS_START_FAILURES = false;
#endif

// Never returns: every path ends the process.
[[noreturn]] void RunCommand(int count, char const *const *words);
