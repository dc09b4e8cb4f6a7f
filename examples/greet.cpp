// The program that `make demo` runs through plainsh: it greets on standard
// output, complains on standard error, and ends with status 3, so that the
// demo shows both streams arriving on plainsh's standard output and plainsh
// ending with 0 all the same.
#include <cstdio>

int main(int argc, char **argv) {
  std::printf("greet: hello from a child with %d words:", argc - 1);
  for (int i = 1; i < argc; ++i) {
    std::printf(" [%s]", argv[i]);
  }
  std::printf("\n");
  std::fflush(stdout);
  std::fprintf(stderr, "greet: this line was written to standard error\n");
  return 3;
}
