// Joins the command words of plainsh's argument vector into the one command
// line that the child is started with. Portable: the only platform service it
// needs is AllocateBlock, which each platform provides.
#pragma once

#include <cstddef>

// Index 0 is the program's own name, index 1 the option word, which is
// ignored; the command words start here.
constexpr int FIRST_COMMAND_ARG = 2;

// The command text and its terminating zero must fit in this many bytes.
constexpr std::size_t COMMAND_BUFFER_SIZE = 25600;

enum class BuildStatus {
  Ok,
  TooFewArguments,  // fewer than two words after the program's name
  NoMemory,
  TooLong,  // the words and their spaces need more than 25599 bytes
};

struct BuildResult {
  BuildStatus status;
  char *text;  // the command buffer when status is Ok, otherwise null
};

// Returns a COMMAND_BUFFER_SIZE block, zero-filled, holding every command
// word followed by one space. Nothing is quoted, escaped or examined. The
// buffer is never released: the process ends right after its use.
BuildResult BuildCommandLine(int count, char const *const *words);

// Provided by the platform: one block of memory, or null.
void *AllocateBlock(std::size_t bytes);
