// The same job written naively on the C runtime's start-up: its argv,
// calloc and strcat, then CreateProcessA and the wait.
#include <cstdlib>
#include <cstring>

#include "run_child.h"

int main(int argc, char **argv) {
  if (argc < 3) {
    return 1;
  }
  // Unbounded on purpose: this is the naive way, fed only the bench's own
  // short command.
  char *const command = static_cast<char *>(std::calloc(25600, 1));
  for (int i = 2; i < argc; ++i) {
    std::strcat(command, argv[i]);  // NOLINT(clang-analyzer-security.*)
    std::strcat(command, " ");      // NOLINT(clang-analyzer-security.*)
  }
  bool const ran = RunChildAndWait(command);
  std::free(command);
  return ran ? 0 : 1;
}
