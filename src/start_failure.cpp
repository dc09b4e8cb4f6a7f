#include "start_failure.h"

// With GNU ld the line's words sit in the code's own section: a section of
// their own would cost the image a 512-byte sector for some 40 bytes. LLVM's
// linker already merges read-only data with the imports.
#if defined(_WIN32) && !defined(__clang__)
#define PLAINSH_BESIDE_CODE __attribute__((section(".text$words")))
#else
#define PLAINSH_BESIDE_CODE
#endif

namespace {

constexpr char CANNOT_START[] PLAINSH_BESIDE_CODE =
    "plainsh-status: cannot start \"";
constexpr char ERROR_CODE[] PLAINSH_BESIDE_CODE = " (error ";

char *Put(char *out, char const *text) {
  while (*text) {
    *out++ = *text++;
  }
  return out;
}

}  // namespace

// The words are read as the join lays them out, each followed by one space,
// and no further than a text that fits: a command over the limit has no text
// of its own.
char *BeginStartFailure(char *const line, int const count,
                        char const *const *const words) {
  char *out = Put(line, CANNOT_START);
  bool quoted = false;
  std::size_t read = 0;
  for (int index = FIRST_COMMAND_ARG; index < count; ++index) {
    for (char const *word = words[index];; ++word) {
      char const byte = *word ? *word : ' ';
      if (read++ == COMMAND_BUFFER_SIZE - 1 ||
          (quoted ? byte == '"' : byte == ' ' || byte == '\t')) {
        index = count;
        break;
      }
      if (read == 1 && byte == '"') {
        quoted = true;
      } else {
        *out++ = byte;
      }
      if (!*word) {
        break;
      }
    }
  }
  *out++ = '"';
  *out++ = ':';
  *out++ = ' ';
  return out;
}

char *EndStartFailure(char *const message, std::size_t const length,
                      unsigned long code) {
  char *out = message;
  for (std::size_t i = 0; i < length && i < START_FAILURE_MESSAGE_SIZE; ++i) {
    if (*out == '\r' || *out == '\n') {
      *out = ' ';
    }
    ++out;
  }
  // The message's closing line break, and with no message the blank before
  // it.
  while (out[-1] == ' ') {
    --out;
  }
  out = Put(out, ERROR_CODE);
  char digits[10];
  char *digit = digits;
  do {
    *digit++ = static_cast<char>('0' + code % 10);
    code /= 10;
  } while (code);
  while (digit != digits) {
    *out++ = *--digit;
  }
  *out++ = ')';
  *out++ = '\r';
  *out++ = '\n';
  return out;
}
