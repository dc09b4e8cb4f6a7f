// What the fuzz targets share: the lead-byte tests, an exact-size copy of
// the input, and a hard stop on a broken property.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "argument_split.h"

inline bool NoLeadBytes(unsigned char) { return false; }

// The lead bytes of code page 932.
inline bool Cp932LeadBytes(unsigned char const byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// A broken property is a finding: libFuzzer keeps the input that caused it.
#define FUZZ_CHECK(condition)                                           \
  do {                                                                  \
    if (!(condition)) {                                                 \
      std::fprintf(stderr, "property broken: %s (%s:%d)\n", #condition, \
                   __FILE__, __LINE__);                                 \
      std::abort();                                                     \
    }                                                                   \
  } while (0)

// The bytes up to the first zero, in a heap block of exactly that size plus
// the terminating zero, so that any read past the end is caught.
inline std::unique_ptr<char[]> ExactLine(std::uint8_t const *data,
                                         std::size_t size,
                                         std::size_t &length) {
  length = 0;
  while (length < size && data[length]) {
    ++length;
  }
  std::unique_ptr<char[]> line(new char[length + 1]);
  for (std::size_t i = 0; i < length; ++i) {
    line[i] = static_cast<char>(data[i]);
  }
  line[length] = 0;
  return line;
}

using Words = std::vector<std::string>;

// The input as words: each zero byte ends one.
inline Words WordsOf(std::uint8_t const *data, std::size_t size) {
  Words words(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i]) {
      words.back() += static_cast<char>(data[i]);
    } else {
      words.emplace_back();
    }
  }
  return words;
}

// The blocks that BuildCommandLine took in this run; the process keeps its
// buffer to the end, the fuzzer frees them after each input.
void ReleaseBlocks();

// Splits into storage of exactly the size asked for.
inline Words SplitExactly(char const *line, std::size_t length,
                          LeadBytePredicate isLeadByte) {
  // operator new aligns any block for pointers.
  std::unique_ptr<unsigned char[]> storage(
      new unsigned char[SplitStorageBytes(length)]);
  ArgumentVector const vector =
      SplitCommandLine(line, length, isLeadByte, storage.get());
  FUZZ_CHECK(vector.count >= 1);
  FUZZ_CHECK(vector.words[vector.count] == nullptr);
  return Words(vector.words, vector.words + vector.count);
}
