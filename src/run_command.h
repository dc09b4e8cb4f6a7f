// The pseudo shell's run sequence: one child, started from the joined command
// words with the standard handles handed on, waited for without limit.
#pragma once

// The pseudo shell's only report: 0 once the child has run and ended, 1 on any
// failure before that. The child's own status is never read.
constexpr unsigned EXIT_STATUS_OK = 0;
constexpr unsigned EXIT_STATUS_FAILED = 1;

// Never returns: every path ends the process.
[[noreturn]] void RunCommand(int count, char const *const *words);
