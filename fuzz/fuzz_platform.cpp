/*
 * Keeps each block handed to BuildCommandLine in one shared list until ReleaseBlocks frees them
 * together.
 */
#include <memory>
#include <vector>

#include "command_line.h"
#include "fuzz_support.h"

namespace {

std::vector<std::unique_ptr<char[]>> &Blocks() {
  static std::vector<std::unique_ptr<char[]>> blocks;
  return blocks;
}

}  // namespace

void *AllocateBlock(std::size_t const bytes) {
  Blocks().emplace_back(new char[bytes]);
  return Blocks().back().get();
}

// Result texts from earlier joins dangle after this.
void ReleaseBlocks() { Blocks().clear(); }
