#include "test_platform.h"

#include <cstring>
#include <memory>
#include <vector>

#include "command_line.h"

AllocationLog &Allocations() {
  static AllocationLog log;
  return log;
}

void *AllocateBlock(std::size_t const bytes) {
  static std::vector<std::unique_ptr<char[]>> blocks;
  AllocationLog &log = Allocations();
  ++log.calls;
  log.lastBytes = bytes;
  if (log.fail) {
    return nullptr;
  }
  blocks.emplace_back(new char[bytes]);
  std::memset(blocks.back().get(), 0xCC, bytes);
  return blocks.back().get();
}
