#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_platform.h"

namespace {

// Builds from a vector whose name and option word are filled in.
BuildResult Build(std::vector<char const *> commandWords,
                  char const *optionWord = "-c") {
  std::vector<char const *> words = {"plainsh", optionWord};
  words.insert(words.end(), commandWords.begin(), commandWords.end());
  words.push_back(nullptr);
  Allocations() = {};
  return BuildCommandLine(static_cast<int>(words.size() - 1), words.data());
}

// Word lengths: `count` words of one byte, then one of `last` bytes.
std::vector<std::size_t> OnesThen(std::size_t const count,
                                  std::size_t const last) {
  std::vector<std::size_t> lengths(count, 1);
  lengths.push_back(last);
  return lengths;
}

std::string Text(BuildResult const &result) {
  return result.status == BuildStatus::Ok ? std::string(result.text)
                                          : "(failed)";
}

TEST(BuildCommandLine, JoinsCommandWordsEachFollowedByOneSpace) {
  struct Case {
    char const *why;
    std::vector<char const *> words;
    char const *text;
  } const cases[] = {
      {"one word", {"tool"}, "tool "},
      {"three words", {"tool", "a", "b"}, "tool a b "},
      {"one word holding blanks", {"tool a b"}, "tool a b "},
      {"an empty word keeps its space", {"x", "", "y"}, "x  y "},
      {"a single empty word", {""}, " "},
      {"quotes, backslashes and tabs are copied",
       {"say", "\"hi\"", "C:\\a b\\", "t\tab"},
       "say \"hi\" C:\\a b\\ t\tab "},
      {"double-byte characters are copied",
       {"\x81\x5C", "\x81\x22"},
       "\x81\x5C \x81\x22 "},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(Text(Build(c.words)), c.text) << c.why;
  }
}

TEST(BuildCommandLine, NeverReadsTheOptionWord) {
  EXPECT_EQ(Text(Build({"tool", "a"}, "")), "tool a ");
  EXPECT_EQ(Text(Build({"tool", "a"}, "/c")), "tool a ");
  EXPECT_EQ(Text(Build({"tool", "a"}, nullptr)), "tool a ");
}

TEST(BuildCommandLine, FewerThanTwoWordsAfterTheNameAllocateNothing) {
  char const *const words[] = {"plainsh", "-c", nullptr};
  for (int count : {0, 1, 2}) {
    Allocations() = {};
    BuildResult const result = BuildCommandLine(count, words);
    EXPECT_EQ(result.status, BuildStatus::TooFewArguments) << count;
    EXPECT_EQ(result.text, nullptr);
    EXPECT_EQ(Allocations().calls, 0) << count;
  }
}

TEST(BuildCommandLine, NoMemoryIsReported) {
  char const *const words[] = {"plainsh", "-c", "tool", nullptr};
  Allocations() = {};
  Allocations().fail = true;
  BuildResult const result = BuildCommandLine(3, words);
  EXPECT_EQ(result.status, BuildStatus::NoMemory);
  EXPECT_EQ(result.text, nullptr);
  Allocations() = {};
}

TEST(BuildCommandLine, BufferIsOneZeroFilledBlock) {
  BuildResult const result = Build({"tool", "a"});
  ASSERT_EQ(result.status, BuildStatus::Ok);
  EXPECT_EQ(Allocations().calls, 1);
  EXPECT_EQ(Allocations().lastBytes, COMMAND_BUFFER_SIZE);
  std::size_t nonZero = 0;
  for (std::size_t i = 7; i < COMMAND_BUFFER_SIZE; ++i) {
    nonZero += result.text[i] != 0;
  }
  EXPECT_EQ(nonZero, 0u) << "bytes after the text must stay zero";
}

// The words and their spaces may take 25599 bytes, the zero the last one.
TEST(BuildCommandLine, LongestTextFitsAndOneByteMoreIsRefused) {
  struct Case {
    char const *why;
    std::vector<std::size_t>
        wordLengths;  // each word is then followed by a space
    BuildStatus status;
  } const cases[] = {
      {"one word of 25598", {25598}, BuildStatus::Ok},
      {"many words up to 25599", OnesThen(12798, 2), BuildStatus::Ok},
      {"ends with an empty word", {25597, 0}, BuildStatus::Ok},
      {"one word of 25599: its space does not fit",
       {25599},
       BuildStatus::TooLong},
      {"last word one byte too long", {25000, 598}, BuildStatus::TooLong},
      {"one empty word too many", {25598, 0}, BuildStatus::TooLong},
      {"far too long", {100000}, BuildStatus::TooLong},
  };
  for (Case const &c : cases) {
    std::vector<std::string> storage;
    std::string expected;
    for (std::size_t length : c.wordLengths) {
      storage.emplace_back(length, 'w');
      expected += storage.back() + " ";
    }
    std::vector<char const *> words;
    words.reserve(storage.size());
    for (std::string const &word : storage) {
      words.push_back(word.c_str());
    }
    BuildResult const result = Build(words);
    ASSERT_EQ(result.status, c.status) << c.why;
    if (c.status == BuildStatus::Ok) {
      EXPECT_EQ(expected.size(), COMMAND_BUFFER_SIZE - 1) << c.why;
      EXPECT_EQ(std::string(result.text), expected) << c.why;
      EXPECT_EQ(result.text[COMMAND_BUFFER_SIZE - 1], 0) << c.why;
    } else {
      EXPECT_EQ(result.text, nullptr) << c.why;
    }
  }
}

}  // namespace
