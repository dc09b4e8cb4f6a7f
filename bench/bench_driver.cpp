// Times process starts under each way of running the bench's child, from
// inside Windows: QueryPerformanceCounter around CreateProcessA and the
// wait. The ways take turns in rounds, so that a slow spell of the machine
// falls on all of them alike. bench_driver.exe [ROUNDS [STARTS_PER_ROUND]]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Way {
  char const *name;
  std::string commandLine;
  std::vector<double> all;    // every start, in milliseconds
  std::vector<double> round;  // this round's starts
  std::vector<double> roundMedians;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t const n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Folder() {
  char path[MAX_PATH];
  DWORD const length = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string result(path, length);
  return result.substr(0, result.find_last_of('\\') + 1);
}

// One start and wait, in milliseconds; negative if it could not start or
// ended with a status other than 0.
double TimeOneStart(std::string commandLine, double const ticksPerMs) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child = {};
  LARGE_INTEGER before, after;
  QueryPerformanceCounter(&before);
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                      nullptr, nullptr, &startup, &child)) {
    return -1;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  QueryPerformanceCounter(&after);
  DWORD status = 1;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  if (status != 0) {
    return -1;
  }
  return static_cast<double>(after.QuadPart - before.QuadPart) / ticksPerMs;
}

}  // namespace

int main(int argc, char **argv) {
  int const rounds = argc > 1 ? std::atoi(argv[1]) : 30;
  int const perRound = argc > 2 ? std::atoi(argv[2]) : 5;
  std::string const folder = Folder();
  if (folder.find(' ') != std::string::npos) {
    std::fprintf(stderr, "the bench folder must not hold blanks: %s\n",
                 folder.c_str());
    return 2;
  }
  std::string const child = folder + "bench_child.exe";
  // The floor runners' command lines skip two words, as plainsh's do.
  auto const through = [&](char const *const name, char const *const program) {
    return Way{name, folder + program + " -c " + child, {}, {}, {}};
  };
  std::vector<Way> ways = {
      {"child started directly", child, {}, {}, {}},
      through("through plainsh.exe", "plainsh.exe"),
      through("through plainsh-status.exe", "plainsh-status.exe"),
      through("through the floor runner", "bench_floor.exe"),
      through("through the floor runner with plainsh-status.exe's resource",
              "bench_floor_status.exe"),
      through("through the C-runtime runner", "bench_crt.exe"),
      {"through cmd /c", "cmd.exe /c " + child, {}, {}, {}},
  };
  enum { PLAINSH = 1, STATUS, FLOOR, STATUS_FLOOR, CRT, CMD };
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  double const ticksPerMs = static_cast<double>(frequency.QuadPart) / 1000;

  for (Way &way : ways) {  // warm up caches, and check that each way works
    if (TimeOneStart(way.commandLine, ticksPerMs) < 0) {
      std::fprintf(stderr, "does not run the child: %s\n",
                   way.commandLine.c_str());
      return 2;
    }
  }
  for (int r = 0; r < rounds; ++r) {
    for (Way &way : ways) {
      way.round.clear();
    }
    for (int s = 0; s < perRound; ++s) {
      for (std::size_t w = 0; w < ways.size(); ++w) {
        // Rotate the order from round to round.
        Way &way = ways[(w + static_cast<std::size_t>(r)) % ways.size()];
        double const ms = TimeOneStart(way.commandLine, ticksPerMs);
        way.round.push_back(ms);
        way.all.push_back(ms);
      }
    }
    for (Way &way : ways) {
      way.roundMedians.push_back(Median(way.round));
    }
  }

  std::printf("%d rounds of %d starts per way\n\n", rounds, perRound);
  std::printf("| way | median ms | starts |\n|---|---:|---:|\n");
  for (Way const &way : ways) {
    std::printf("| %s | %.2f | %zu |\n", way.name, Median(way.all),
                way.all.size());
  }
  // The median over rounds of one way's round median over the other's.
  auto const ratio = [&](std::size_t const way, std::size_t const other) {
    std::vector<double> ratios;
    ratios.reserve(static_cast<std::size_t>(rounds));
    for (int r = 0; r < rounds; ++r) {
      ratios.push_back(ways[way].roundMedians[r] / ways[other].roundMedians[r]);
    }
    return Median(ratios);
  };
  struct Target {
    char const *name;
    double value;
    char const *wanted;  // none for a ratio only shown
    bool met;
  };
  double const toFloor = ratio(PLAINSH, FLOOR);
  double const statusToFloor = ratio(STATUS, FLOOR);
  double const statusToItsFloor = ratio(STATUS, STATUS_FLOOR);
  double const toCrt = ratio(PLAINSH, CRT), toCmd = ratio(PLAINSH, CMD);
  Target const targets[] = {
      {"plainsh / floor", toFloor, "at most 1.03", toFloor <= 1.03},
      {"plainsh-status / floor", statusToFloor, nullptr, true},
      {"plainsh-status / floor with its resource", statusToItsFloor,
       "at most 1.03", statusToItsFloor <= 1.03},
      {"plainsh / C-runtime runner", toCrt, "below 1", toCrt < 1},
      {"plainsh / cmd /c", toCmd, "at most 0.75", toCmd <= 0.75},
  };
  std::printf(
      "\n| ratio (median of rounds) | value | target |\n|---|---:|---|\n");
  for (Target const &target : targets) {
    if (target.wanted) {
      std::printf("| %s | %.3f | %s: %s |\n", target.name, target.value,
                  target.wanted, target.met ? "met" : "not met");
    } else {
      std::printf("| %s | %.3f | |\n", target.name, target.value);
    }
  }
  return 0;
}
