// Splits a Windows command line into the argument vector, by the classic
// console start-up rules: the program's name is taken whole up to a blank or
// tab (or between double quotes, with no backslash rule), later words follow
// the backslash and double-quote rules, and a double-byte character is never
// broken. Portable: the active code page's lead-byte test is passed in.
#pragma once

#include <cstddef>

using LeadBytePredicate = bool (*)(unsigned char byte);

struct ArgumentVector {
  int count;
  char **words;  // count entries, then a null pointer
};

// Bytes of storage that SplitCommandLine needs for a command line of `length`
// bytes (without its terminating zero). The storage is aligned for pointers.
std::size_t SplitStorageBytes(std::size_t length);

// Splits the zero-terminated `commandLine` of `length` bytes. The vector and
// its words live in `storage`; the command line is only read, never past its
// terminating zero. There is always at least one word, the program's name,
// which may be empty.
ArgumentVector SplitCommandLine(char const *commandLine, std::size_t length,
                                LeadBytePredicate isLeadByte, void *storage);
