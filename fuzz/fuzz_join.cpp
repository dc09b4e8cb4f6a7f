// Joining any command words: the text is every word followed by one space,
// the rest of the buffer stays zero, and the join fails exactly when the
// words and their spaces come to more than 25599 bytes.
#include "command_line.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data,
                                      std::size_t size) {
  Words const commandWords = WordsOf(data, size);
  std::vector<char const *> vector = {"plainsh", "-c"};
  std::string expected;
  for (std::string const &word : commandWords) {
    vector.push_back(word.c_str());
    expected += word + ' ';
  }

  BuildResult const result =
      BuildCommandLine(static_cast<int>(vector.size()), vector.data());
  if (expected.size() > COMMAND_BUFFER_SIZE - 1) {
    FUZZ_CHECK(result.status == BuildStatus::TooLong);
    FUZZ_CHECK(result.text == nullptr);
  } else {
    FUZZ_CHECK(result.status == BuildStatus::Ok);
    FUZZ_CHECK(std::string(result.text) == expected);
    for (std::size_t i = expected.size(); i < COMMAND_BUFFER_SIZE; ++i) {
      FUZZ_CHECK(result.text[i] == 0);
    }
  }
  FUZZ_CHECK(BuildCommandLine(2, vector.data()).status ==
             BuildStatus::TooFewArguments);
  ReleaseBlocks();
  return 0;
}
