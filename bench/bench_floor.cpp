// The floor for a pseudo shell: a CRT-free runner that skips the first two
// words of its command line (plain blank-separated words, no quote rules)
// and starts the rest with the standard handles handed on, then waits.
// Nothing else: no splitting, no copying, no checks.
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
  ExitProcess(RunChildAndWait(command) ? 0 : 1);
}
