/*
 * Runs tables of command lines through SplitCommandLine and compares the words that come back with
 * the expected ones. Each table goes with a lead-byte predicate to ExpectSplits, which calls Split
 * for every row; the last test calls Split directly and checks only word counts. Split asks
 * SplitStorageBytes for the size first, then splits into storage of that size and checks the bytes
 * behind it. The tests share no state, so they can run in any order.
 */
#include "argument_split.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

bool NoLeadBytes(unsigned char) { return false; }

// The lead bytes of code page 932 (Japanese), a double-byte code page whose
// trail bytes include 0x5C (backslash) but, here, also 0x22 and 0x20 for the
// sake of the tests.
bool Cp932LeadBytes(unsigned char const byte) {
  // 0xA0 to 0xDF are left out and count as single bytes. The parameter must be unsigned: as a
  // negative signed char, 0x81 would fail both range checks.
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

using Words = std::vector<std::string>;

// Splits a copy of `line` held in a buffer of its exact size, into storage of
// exactly the size asked for, followed by a guard that must stay untouched.
Words Split(std::string const &line, LeadBytePredicate const isLeadByte) {
  std::vector<char> exact(line.begin(), line.end());
  exact.push_back(0);
  // The size depends on the length alone, so it must cover the worst mix of words and characters
  // for that length.
  std::size_t const bytes = SplitStorageBytes(line.size());
  constexpr std::size_t guard = 64;
  // Pointer elements give the storage the alignment the word array needs. The division rounds
  // down, so the extra element keeps the guard inside the vector: with 8-byte pointers and 100
  // bytes, 164 / 8 gives 20, and 21 elements hold 168 bytes.
  std::vector<char *> storage((bytes + guard) / sizeof(char *) + 1);
  auto const raw = reinterpret_cast<unsigned char *>(storage.data());
  // The fill is not zero, so a stray terminator or null pointer shows up too.
  std::memset(raw + bytes, 0xA5, guard);

  ArgumentVector const vector =
      SplitCommandLine(exact.data(), line.size(), isLeadByte, storage.data());
  for (std::size_t i = 0; i < guard; ++i) {
    // EXPECT, since the ASSERT macros can't be used in a function that returns a value.
    EXPECT_EQ(raw[bytes + i], 0xA5) << "written past the storage: " << line;
  }
  EXPECT_EQ(vector.words[vector.count], nullptr) << "no closing null";
  // The strings are copied here, while both local buffers are still alive.
  return Words(vector.words, vector.words + vector.count);
}

struct Case {
  char const *why;
  std::string line;
  Words words;
};

void ExpectSplits(std::vector<Case> const &cases,
                  LeadBytePredicate const isLeadByte) {
  for (Case const &c : cases) {
    // A failed row doesn't stop the loop, so one run reports all the bad rows.
    EXPECT_EQ(Split(c.line, isLeadByte), c.words) << c.why << ": " << c.line;
  }
}

TEST(SplitCommandLine, ProgramName) {
  ExpectSplits(
      {
          {"ends at a blank", "prog a", {"prog", "a"}},
          {"ends at a tab", "prog\ta", {"prog", "a"}},
          {"quoted, with blanks",
           "\"C:\\My Tools\\p.exe\" a",
           {"C:\\My Tools\\p.exe", "a"}},
          {"no backslash rule before its closing quote",
           "\"C:\\dir\\\" a b",
           {"C:\\dir\\", "a", "b"}},
          {"a word may follow the closing quote at once",
           "\"prog\"x y",
           {"prog", "x", "y"}},
          {"a quote inside an unquoted name is plain",
           "pr\"o g",
           {"pr\"o", "g"}},
          {"an unclosed quote runs to the end", "\"prog a", {"prog a"}},
          {"empty quoted name", "\"\" x", {"", "x"}},
          {"an empty line gives an empty name", "", {""}},
          {"a blank line gives an empty name", "  \t ", {""}},
          {"a leading blank gives an empty name", " a b", {"", "a", "b"}},
      },
      NoLeadBytes);
}

// In the row with "b" between doubled quotes, the first pair adds a quote and closes the group,
// the second opens and closes an empty one, and the blank then ends the word. The quote after c
// opens a group that runs to the end, giving "c d".
TEST(SplitCommandLine, BlanksAndQuotedGroups) {
  ExpectSplits(
      {
          {"runs of blanks and tabs part words",
           "p a \t b\t\tc",
           {"p", "a", "b", "c"}},
          {"trailing blanks add nothing", "p a   ", {"p", "a"}},
          {"a group holds blanks", "p \"a b\" c", {"p", "a b", "c"}},
          {"a group inside a word", "p a\"b c\"d", {"p", "ab cd"}},
          {"an unclosed group runs to the end", "p \"a b", {"p", "a b"}},
          {"an empty group is an empty word", "p \"\" \"\"", {"p", "", ""}},
          {"\"\" outside a group adds nothing", "p a\"\"b", {"p", "ab"}},
          {"\"\" inside a group is a quote and closes it",
           "p \"a \"\"b\"\" c\" d",
           {"p", "a \"b", "c d"}},
          {"four quotes give one", "p \"\"\"\"", {"p", "\""}},
          {"a closed group goes on at once", "p \"a\"\"\"b", {"p", "a\"b"}},
      },
      NoLeadBytes);
}

// Before a quote, each pair of backslashes gives one, and an odd one left over makes the quote
// literal: three give a backslash and a quote, four give two backslashes and a working quote.
TEST(SplitCommandLine, BackslashesAndQuotes) {
  ExpectSplits(
      {
          {"backslashes alone are plain",
           "p a\\\\b c\\",
           {"p", "a\\\\b", "c\\"}},
          {"a backslash before a blank",
           "p C:\\dir\\ x",
           {"p", "C:\\dir\\", "x"}},
          {"one backslash escapes the quote", "p a\\\"b", {"p", "a\"b"}},
          {"escaped quote keeps grouping", "p \"a\\\" b\"", {"p", "a\" b"}},
          {"two backslashes then a grouping quote",
           "p a\\\\\"b c\"",
           {"p", "a\\b c"}},
          {"three backslashes then a literal quote",
           "p a\\\\\\\"b",
           {"p", "a\\\"b"}},
          {"four backslashes then a grouping quote",
           "p \"a\\\\\\\\\" b",
           {"p", "a\\\\", "b"}},
          {"escaped quotes around words", "p \\\"a b\\\"", {"p", "\"a", "b\""}},
          {"backslashes at the end", "p a\\\\", {"p", "a\\\\"}},
      },
      NoLeadBytes);
}

// The first expected word is written as two literals because the a after \x5C would otherwise be
// read as another hex digit.
TEST(SplitCommandLine, DoubleByteCharactersAreNeverBroken) {
  ExpectSplits(
      {
          {"trail 0x5C is no backslash",
           "p \x81\x5C\"a b\"",
           {"p",
            "\x81\x5C"
            "a b"}},
          {"trail 0x22 is no quote", "p \x81\x22 x", {"p", "\x81\x22", "x"}},
          {"trail 0x20 is no blank", "p \x81 x", {"p", "\x81 x"}},
          {"inside a group",
           "p \"\x81\x22 \x81\x5C\"",
           {"p", "\x81\x22 \x81\x5C"}},
          {"in an unquoted name", "\x81 rest x", {"\x81 rest", "x"}},
          {"in a quoted name", "\"\x81\x22\" x", {"\x81\x22", "x"}},
          {"a lead byte last is copied alone", "p a\x81", {"p", "a\x81"}},
          {"a lead byte last in the name", "\x81", {"\x81"}},
          {"a lead byte last in a quoted name", "\"\x81", {"\x81"}},
          {"single-byte characters around", "p \xA0\\\"", {"p", "\xA0\""}},
      },
      Cp932LeadBytes);
}

TEST(SplitCommandLine, WithoutLeadBytesTheSameBytesAreSplitApart) {
  ExpectSplits(
      {
          {"0x5C escapes the quote",
           "p \x81\x5C\"a b\"",
           {"p", "\x81\"a", "b"}},
          {"0x22 opens a group", "p \x81\x22 x", {"p", "\x81 x"}},
      },
      NoLeadBytes);
}

// The densest command lines: Split checks the guard after the storage.
TEST(SplitCommandLine, StorageHoldsTheMostWordsAndBytes) {
  std::string words, empties;
  for (int i = 0; i < 1000; ++i) {
    words += "a ";
    empties += "\"\" ";
  }
  EXPECT_EQ(Split(words + "a", NoLeadBytes).size(), 1001u);
  EXPECT_EQ(Split(" " + words + "a", NoLeadBytes).size(), 1002u);
  EXPECT_EQ(Split("\"\"" + words + "a", NoLeadBytes).size(), 1002u);
  EXPECT_EQ(Split("p " + empties, NoLeadBytes).size(), 1001u);
  // The first two quotes are an empty name. The other 3999 go in threes, one opening a group and
  // two adding a quote and closing it, so they form a single word.
  EXPECT_EQ(Split(std::string(4001, '"'), NoLeadBytes).size(), 2u);
  EXPECT_EQ(Split("p " + std::string(4000, '\\'), NoLeadBytes).size(), 2u);
  EXPECT_EQ(Split(std::string(4001, '\x81'), Cp932LeadBytes).size(), 1u);
}

}  // namespace
