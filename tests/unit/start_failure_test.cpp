/*
 * Checks the one-line report of a child that did not start, which is built in place in one buffer.
 * BeginStartFailure writes the opening with the program's name and returns where the message goes;
 * the caller puts the message there, and EndStartFailure tidies it, adds the code and returns the
 * line's end. Line goes through these steps in that order, and the tests compare whole lines.
 */
#include "start_failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The whole line for these command words and this message.
std::string Line(std::vector<char const *> commandWords,
                 std::string const &message = "why", unsigned long code = 2) {
  std::vector<char const *> words = {"plainsh-status", "-c"};
  words.insert(words.end(), commandWords.begin(), commandWords.end());
  // The array ends in a null as argv does, but the count leaves it out: for one command word there
  // are 4 entries and the count is 3.
  words.push_back(nullptr);
  // Filled with a byte other than zero, so that a place left unwritten shows up in the comparison.
  std::string line(START_FAILURE_LINE_SIZE, '\xCC');
  char *const begin = line.data();
  char *const at = BeginStartFailure(begin, static_cast<int>(words.size() - 1),
                                     words.data());
  // copy adds no terminator, so the length has to be handed to EndStartFailure.
  message.copy(at, message.size());
  char const *const end = EndStartFailure(at, message.size(), code);
  // The cast gives both ends the same pointer type, which the constructor from a range requires.
  return std::string(static_cast<char const *>(begin), end);
}

// The expected line for Line's default message and code, so the two must change together.
std::string Named(std::string const &name) {
  return "plainsh-status: cannot start \"" + name + "\": why (error 2)\r\n";
}

// The words are read as one text with a blank after each. So "\"tool" and "a" give the name "tool
// a ", closing blank included, while a quote counts as a delimiter only at the very start.
TEST(StartFailure, NamesTheProgramAsProcessCreationReadsIt) {
  struct Case {
    char const *why;
    std::vector<char const *> words;
    std::string name;
  } const cases[] = {
      {"the first word", {"echo", "passing"}, "echo"},
      {"one word holding blanks", {"echo passing"}, "echo"},
      {"a tab ends it too", {"tool\ta"}, "tool"},
      {"between quotes, blanks and all",
       {"\"C:\\Program Files\\tool.exe\"", "a"},
       "C:\\Program Files\\tool.exe"},
      {"quotes that span words",
       {"\"C:\\Program", "Files\\tool.exe\""},
       "C:\\Program Files\\tool.exe"},
      {"an unclosed quote runs to the text's end", {"\"tool", "a"}, "tool a "},
      {"a quote inside a word is a byte of it", {"to\"ol", "a\""}, "to\"ol"},
      {"an empty first word", {"", "tool"}, ""},
      {"empty quotes", {"\"\"", "tool"}, ""},
      {"bytes outside ASCII as they are",
       {"\xC3\xA9t\xC3\xA9.exe"},
       "\xC3\xA9t\xC3\xA9.exe"},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(Line(c.words), Named(c.name)) << c.why;
  }
}

// A command over the limit has no text: its name is read as far as a text
// that fits would go.
TEST(StartFailure, NameStopsWhereTheTextWould) {
  // 25599 bytes is the longest command text, counting the blank after each word, so the last 4401
  // of these are cut.
  std::string const word(30000, 'x');
  EXPECT_EQ(Line({word.c_str()}), Named(std::string(25599, 'x')));
}

TEST(StartFailure, NoCommandWordsNameNothing) {
  std::vector<char const *> words = {"plainsh-status", "-c", nullptr};
  // With a count of 1 the option word is still in the array, so the count and not the null must
  // end the reading.
  for (int const count : {1, 2}) {
    std::string line(START_FAILURE_LINE_SIZE, '\xCC');
    char *const at = BeginStartFailure(line.data(), count, words.data());
    // The message length is 0, and a single blank remains between the colon and the bracket.
    EXPECT_EQ(std::string(line.data(), EndStartFailure(at, 0, 160)),
              "plainsh-status: cannot start \"\": (error 160)\r\n")
        << count;
  }
}

// Carriage return and line feed each become a blank, so "One.\r\nTwo.\r\n" keeps two blanks in the
// middle, while the pair at its end is dropped.
TEST(StartFailure, MessageBecomesPartOfOneLine) {
  struct Case {
    char const *why;
    std::string message;
    unsigned long code;
    char const *line;
  } const cases[] = {
      {"its closing line break goes", "File not found.\r\n", 2,
       "\"tool\": File not found. (error 2)\r\n"},
      {"inner line breaks become blanks", "One.\r\nTwo.\r\n", 5,
       "\"tool\": One.  Two. (error 5)\r\n"},
      {"trailing blanks go", "Spaced.   ", 87,
       "\"tool\": Spaced. (error 87)\r\n"},
      {"no message, the number alone", "", 0, "\"tool\": (error 0)\r\n"},
      {"the largest code", "x", 4294967295ul,
       "\"tool\": x (error 4294967295)\r\n"},
  };
  for (Case const &c : cases) {
    // Each case's line holds only what follows this shared opening.
    EXPECT_EQ(Line({"tool"}, c.message, c.code),
              std::string("plainsh-status: cannot start ") + c.line)
        << c.why;
  }
}

}  // namespace
