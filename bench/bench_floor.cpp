// The floor for a pseudo shell: a CRT-free runner that skips the first two
// words of its command line (plain blank-separated words, no quote rules)
// and starts the rest with the standard handles handed on, then waits.
// Nothing else: no splitting, no copying, no checks. Built with
// BENCH_FLOOR_CHILD_STATUS, it ends with the child's status, as
// plainsh-status.exe does.
#include "run_child.h"

namespace {

bool IsBlank(char const c) { return c == ' ' || c == '\t'; }

// Skips one word and the blanks after it.
char *SkipWord(char *text) {
  while (*text && !IsBlank(*text)) {
    ++text;
  }
  while (IsBlank(*text)) {
    ++text;
  }
  return text;
}

}  // namespace

extern "C" __attribute__((force_align_arg_pointer)) void mainCRTStartup() {
  char *const command = SkipWord(SkipWord(GetCommandLineA()));
#if defined(BENCH_FLOOR_CHILD_STATUS)
  DWORD status = 1;
  ExitProcess(RunChildAndWait(command, &status) ? status : 1);
#else
  ExitProcess(RunChildAndWait(command) ? 0 : 1);
#endif
}
