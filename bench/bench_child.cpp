// The bench's child: a CRT-free program that ends at once, so that a start
// costs only what the platform's process creation costs.
#include <windows.h>

extern "C" __attribute__((force_align_arg_pointer)) void mainCRTStartup() {
  ExitProcess(0);
}
