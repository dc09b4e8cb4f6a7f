// The start-up's path, split then join, from the host's side: any words,
// quoted the way docs/command-line.md tells a host to quote them, come back
// from the split exactly, and the join gives those words each followed by a
// space.
#include "command_line.h"
#include "fuzz_support.h"

namespace {

// An independent quoting: every word in double quotes, each quote escaped
// with a backslash, and every backslash before a quote, escaped or closing,
// doubled. A double-byte character is one unit; its trail byte is never a
// backslash or a quote.
std::string Quote(std::string const &word, LeadBytePredicate const isLeadByte) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    unsigned char const byte = static_cast<unsigned char>(word[i]);
    if (byte == '\\') {
      ++backslashes;
      continue;
    }
    if (byte == '"') {
      quoted.append(2 * backslashes + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += word[i];
    if (isLeadByte(byte) && i + 1 < word.size()) {
      quoted += word[++i];
    }
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + '"';
}

// A lead byte with no byte after it would take the closing quote along:
// such a word cannot be written on a command line at all.
bool EndsInLoneLeadByte(std::string const &word,
                        LeadBytePredicate const isLeadByte) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (isLeadByte(static_cast<unsigned char>(word[i]))) {
      if (i + 1 == word.size()) {
        return true;
      }
      ++i;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data,
                                      std::size_t size) {
  Words const commandWords = WordsOf(data, size);
  for (LeadBytePredicate const isLeadByte : {NoLeadBytes, Cp932LeadBytes}) {
    std::string line = "plainsh -c";
    std::string expected;
    bool writable = true;
    for (std::string const &word : commandWords) {
      writable = writable && !EndsInLoneLeadByte(word, isLeadByte);
      line += ' ' + Quote(word, isLeadByte);
      expected += word + ' ';
    }
    if (!writable) {
      continue;
    }

    std::vector<std::uint8_t> const bytes(line.begin(), line.end());
    std::size_t length = 0;
    std::unique_ptr<char[]> const exact =
        ExactLine(bytes.data(), bytes.size(), length);
    Words words = SplitExactly(exact.get(), length, isLeadByte);
    Words const head = {"plainsh", "-c"};
    FUZZ_CHECK(words.size() == commandWords.size() + 2);
    FUZZ_CHECK(Words(words.begin(), words.begin() + 2) == head);
    FUZZ_CHECK(Words(words.begin() + 2, words.end()) == commandWords);

    std::vector<char const *> vector;
    for (std::string const &word : words) {
      vector.push_back(word.c_str());
    }
    BuildResult const result =
        BuildCommandLine(static_cast<int>(vector.size()), vector.data());
    if (expected.size() > COMMAND_BUFFER_SIZE - 1) {
      FUZZ_CHECK(result.status == BuildStatus::TooLong);
    } else {
      FUZZ_CHECK(result.status == BuildStatus::Ok);
      FUZZ_CHECK(std::string(result.text) == expected);
    }
  }
  ReleaseBlocks();
  return 0;
}
