// Splitting any command line, with and without a double-byte code page: it
// stays inside its buffers, gives the same words every time, never a word
// longer than the line, and never more words than the line can hold.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data,
                                      std::size_t size) {
  std::size_t length = 0;
  std::unique_ptr<char[]> const line = ExactLine(data, size, length);
  for (LeadBytePredicate const isLeadByte : {NoLeadBytes, Cp932LeadBytes}) {
    Words const words = SplitExactly(line.get(), length, isLeadByte);
    FUZZ_CHECK(SplitExactly(line.get(), length, isLeadByte) == words);
    FUZZ_CHECK(words.size() <= (length + 1) / 2 + 1);
    for (std::string const &word : words) {
      FUZZ_CHECK(word.size() <= length);
    }
  }
  return 0;
}
