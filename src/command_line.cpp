#include "command_line.h"

namespace {

// The last byte of the buffer is kept for the terminating zero, which the
// zero fill has already put there.
bool Append(char *const buffer, std::size_t &used, char const byte) {
  if (used == COMMAND_BUFFER_SIZE - 1) {
    return false;
  }
  buffer[used++] = byte;
  return true;
}

}  // namespace

BuildResult BuildCommandLine(int const count, char const *const *const words) {
  if (count < FIRST_COMMAND_ARG + 1) {
    return {BuildStatus::TooFewArguments, nullptr};
  }
  char *const buffer = static_cast<char *>(AllocateBlock(COMMAND_BUFFER_SIZE));
  if (!buffer) {
    return {BuildStatus::NoMemory, nullptr};
  }
  for (std::size_t i = 0; i < COMMAND_BUFFER_SIZE; ++i) {
    buffer[i] = 0;
  }

  // A command that does not fit is refused, never cut: a shortened command
  // is a different command.
  std::size_t used = 0;
  for (int index = FIRST_COMMAND_ARG; index < count; ++index) {
    for (char const *byte = words[index]; *byte; ++byte) {
      if (!Append(buffer, used, *byte)) {
        return {BuildStatus::TooLong, nullptr};
      }
    }
    if (!Append(buffer, used, ' ')) {
      return {BuildStatus::TooLong, nullptr};
    }
  }
  return {BuildStatus::Ok, buffer};
}
