// The same job written naively on the C runtime's start-up: its argv,
// calloc and strcat, then CreateProcessA and the wait.
#include <cstdlib>
#include <cstring>

#include "run_child.h"

int main(int argc, char **argv) {
  if (argc < 3) {
    return 1;
  }
  char *const command = static_cast<char *>(std::calloc(25600, 1));
  for (int i = 2; i < argc; ++i) {
    std::strcat(command, argv[i]);
    std::strcat(command, " ");
  }
  return RunChildAndWait(command) ? 0 : 1;
}
