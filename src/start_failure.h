// The one line that plainsh-status.exe writes to its own standard error when
// it could not start a command: the program as Windows reads it from the
// command text, and Windows's reason, its message and its number:
//   plainsh-status: cannot start "NAME": MESSAGE (error CODE)\r\n
// Portable: the platform puts the message in place and writes the line.
#pragma once

#include <cstddef>

#include "command_line.h"

// The most of a system message that the line carries.
constexpr std::size_t START_FAILURE_MESSAGE_SIZE = 512;

// Room for the longest line: a name as long as the whole command text, the
// longest message, and the words and number around them.
constexpr std::size_t START_FAILURE_LINE_SIZE =
    COMMAND_BUFFER_SIZE + START_FAILURE_MESSAGE_SIZE + 64;

// Writes the line up to its message into `line` (START_FAILURE_LINE_SIZE
// bytes) and returns where the message goes, with room for
// START_FAILURE_MESSAGE_SIZE bytes and the end. NAME is the first word of the
// command text that the words join into, as process creation reads it:
// between double quotes when the text begins with one, otherwise up to the
// first blank or tab, its bytes as they are; with no command words it is
// empty.
char *BeginStartFailure(char *line, int count, char const *const *words);

// Ends the line after the message's `length` bytes: its line breaks become
// blanks, its trailing blanks go, and the code follows. Returns the line's
// end.
char *EndStartFailure(char *message, std::size_t length, unsigned long code);
