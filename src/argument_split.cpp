#include "argument_split.h"

namespace {

// Every word after the program's name takes at least one byte of the command
// line and is parted from the next by at least one blank, so there are at
// most (length + 1) / 2 of them; then the name, then the closing null.
std::size_t PointerSlots(std::size_t const length) {
  return (length + 1) / 2 + 2;
}

// Each word is at most as long as the bytes it was read from, and its zero
// takes the place of the blank, closing quote or terminating zero after it.
std::size_t TextBytes(std::size_t const length) { return length + 1; }

bool IsBlank(unsigned char const byte) { return byte == ' ' || byte == '\t'; }

// Copies one character: a lead byte takes the byte after it along, so that a
// trail byte is never read as a blank, a quote or a backslash. A lead byte
// just before the terminating zero is copied alone.
void CopyCharacter(unsigned char const *&in, char *&out,
                   LeadBytePredicate const isLeadByte) {
  unsigned char const byte = *in++;
  *out++ = static_cast<char>(byte);
  if (isLeadByte(byte) && *in) {
    *out++ = static_cast<char>(*in++);
  }
}

void PutBackslashes(char *&out, std::size_t count) {
  for (; count; --count) {
    *out++ = '\\';
  }
}

}  // namespace

std::size_t SplitStorageBytes(std::size_t const length) {
  return PointerSlots(length) * sizeof(char *) + TextBytes(length);
}

ArgumentVector SplitCommandLine(char const *const commandLine,
                                std::size_t const length,
                                LeadBytePredicate const isLeadByte,
                                void *const storage) {
  char **const words = static_cast<char **>(storage);
  char *out = reinterpret_cast<char *>(words + PointerSlots(length));
  auto in = reinterpret_cast<unsigned char const *>(commandLine);
  int count = 0;

  // The program's name: quotes only delimit it, and backslashes are plain.
  words[count++] = out;
  if (*in == '"') {
    ++in;
    while (*in && *in != '"') {
      CopyCharacter(in, out, isLeadByte);
    }
    if (*in == '"') {
      ++in;  // a word may follow at once
    }
  } else {
    while (*in && !IsBlank(*in)) {
      CopyCharacter(in, out, isLeadByte);
    }
  }
  *out++ = 0;

  for (;;) {
    while (IsBlank(*in)) {
      ++in;
    }
    if (!*in) {
      break;
    }
    words[count++] = out;
    bool grouped = false;  // inside a quoted group, blanks are part of the word
    for (;;) {
      std::size_t backslashes = 0;
      while (*in == '\\') {
        ++backslashes;
        ++in;
      }
      if (*in != '"') {
        // Backslashes not followed by a quote stand as they are.
        PutBackslashes(out, backslashes);
        if (!*in || (!grouped && IsBlank(*in))) {
          break;
        }
        CopyCharacter(in, out, isLeadByte);
        continue;
      }
      // Before a quote, each pair of backslashes yields one backslash.
      PutBackslashes(out, backslashes / 2);
      if (backslashes % 2) {
        *out++ = '"';  // an escaped quote is literal and keeps the grouping
        ++in;
      } else if (grouped && in[1] == '"') {
        *out++ = '"';  // "" inside a group yields one quote and ends the group
        in += 2;
        grouped = false;
      } else {
        grouped = !grouped;
        ++in;
      }
    }
    *out++ = 0;
  }
  words[count] = nullptr;
  return {count, words};
}
