// The cost of the splitting and the join on the host, from a short command
// up to the longest one plainsh takes, in nanoseconds per byte: it should
// stay flat (linear cost) and tiny beside a process start.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "argument_split.h"
#include "command_line.h"

// The bench keeps no command buffer, so one block serves every join.
void *AllocateBlock(std::size_t const bytes) {
  static std::vector<char> block;
  block.resize(bytes);
  return block.data();
}

namespace {

bool NoLeadBytes(unsigned char) { return false; }

// A command line of `bytes` bytes: words of 7 letters, one quoted group and
// one escaped quote in every few, the kind a host writes.
std::string CommandLineOf(std::size_t const bytes) {
  std::string line = "plainsh -c";
  static char const *const pieces[] = {" word123", " \"a b c\"", " \\\"q\\\"",
                                       " C:\\dir\\"};
  for (std::size_t i = 0; line.size() < bytes; ++i) {
    line += pieces[i % 4];
  }
  line.resize(bytes);
  return line;
}

void SetBytesPerIteration(benchmark::State &state, std::size_t const bytes) {
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["time_per_byte"] =
      benchmark::Counter(static_cast<double>(bytes),
                         benchmark::Counter::kIsIterationInvariantRate |
                             benchmark::Counter::kInvert);
}

void BM_Split(benchmark::State &state) {
  std::string const line =
      CommandLineOf(static_cast<std::size_t>(state.range(0)));
  std::unique_ptr<unsigned char[]> storage(
      new unsigned char[SplitStorageBytes(line.size())]);
  // The benchmark loop never reads its variable.
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    ArgumentVector const vector =
        SplitCommandLine(line.c_str(), line.size(), NoLeadBytes, storage.get());
    benchmark::DoNotOptimize(vector.words);
    benchmark::ClobberMemory();
  }
  SetBytesPerIteration(state, line.size());
}

void BM_Join(benchmark::State &state) {
  // Split once, then join the words: text of about range(0) bytes.
  std::string const line =
      CommandLineOf(static_cast<std::size_t>(state.range(0)));
  std::unique_ptr<unsigned char[]> storage(
      new unsigned char[SplitStorageBytes(line.size())]);
  ArgumentVector const vector =
      SplitCommandLine(line.c_str(), line.size(), NoLeadBytes, storage.get());
  std::size_t bytes = 0;
  for (int i = FIRST_COMMAND_ARG; i < vector.count; ++i) {
    bytes += std::string(vector.words[i]).size() + 1;
  }
  // The benchmark loop never reads its variable.
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    BuildResult const result = BuildCommandLine(vector.count, vector.words);
    benchmark::DoNotOptimize(result.text);
    benchmark::ClobberMemory();
  }
  SetBytesPerIteration(state, bytes);
}

}  // namespace

BENCHMARK(BM_Split)->RangeMultiplier(4)->Range(16, 16384)->Arg(25599);
BENCHMARK(BM_Join)->RangeMultiplier(4)->Range(16, 16384)->Arg(25599);
BENCHMARK_MAIN();
