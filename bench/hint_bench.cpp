// Hint latency from the start of every shipped level: once by search alone,
// once as level play answers (the pack's known solution replayed in the
// model and looked up), and one step off the known path (searched). One run each; at the end the median and
// the worst of each way, and the most memory a search held.
//   build/hint_bench                      (from the repository folder)
//   build/hint_bench --benchmark_filter=search
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "levels/level_file.h"
#include "levels/level_text.h"
#include "levels/pars.h"
#include "platform/platform.h"
#include "solver/hint.h"
#include "tool/solve_command.h"

namespace {

struct ShippedLevel {
  std::string name;  // pack/level
  solver::Grid grid;
  std::string solution;
};

std::vector<ShippedLevel> LoadShippedLevels() {
  std::vector<ShippedLevel> levels;
  const std::filesystem::path root = "Media/Levels";
  std::error_code ec;
  std::vector<std::filesystem::path> packs;
  for (const auto& entry : std::filesystem::directory_iterator(root, ec))
    if (entry.is_directory() && entry.path().filename() != "User Levels") packs.push_back(entry.path());
  std::sort(packs.begin(), packs.end());
  for (const auto& pack : packs) {
    const auto names = PackLevelNames(pack.string());
    if (!names) continue;
    for (const auto& name : *names) {
      std::string error;
      const auto data = ReadLevelFile((pack / name).string(), LevelFileKind::Binary, &error);
      if (!data) continue;
      const std::string packName = pack.filename().string();
      levels.push_back({packName + "/" + name, SolverGridOf(*data), ReadKnownSolution(packName, name)});
    }
  }
  return levels;
}

std::map<std::string, std::vector<double>> seconds;     // wall time by way
std::map<std::string, std::vector<double>> cpuSeconds;  // processor time by way
std::size_t peakBytes = 0;

void Search(benchmark::State& state, const ShippedLevel* level) {
  const solver::Level model(level->grid);
  solver::Hint hint;
  for (auto _ : state) {
    hint = solver::FindHint(level->grid, model.InitialState());
    benchmark::DoNotOptimize(hint.remaining);
  }
  state.counters["states"] = static_cast<double>(hint.states);
  state.counters["MB"] = static_cast<double>(hint.peakBytes) / 1e6;
  peakBytes = std::max(peakBytes, hint.peakBytes);
  state.counters["remaining"] = hint.remaining;
}

// One step off the known path: the first move from the start that is not
// the solution's, searched (the known solution cannot answer there).
void OffPath(benchmark::State& state, const ShippedLevel* level) {
  const solver::Level model(level->grid);
  solver::Sim sim(model);
  std::optional<solver::RestState> from;
  for (int d = 0; d < 4 && !from; ++d) {
    if (!level->solution.empty() && solver::kCommandLetters[d] == level->solution.front()) continue;
    sim.Load(model.InitialState());
    const solver::StepResult r = sim.Apply(d);
    if (r.moved && r.outcome == solver::Outcome::Rest) from = sim.Save();
  }
  if (!from) {
    state.SkipWithError("no other first move");
    for (auto _ : state) {
    }
    return;
  }
  solver::Hint hint;
  for (auto _ : state) {
    hint = solver::FindHint(level->grid, *from);
    benchmark::DoNotOptimize(hint.remaining);
  }
  state.counters["states"] = static_cast<double>(hint.states);
  state.counters["remaining"] = hint.remaining;
}

void Known(benchmark::State& state, const ShippedLevel* level) {
  const solver::Level model(level->grid);
  int remaining = -1;
  for (auto _ : state) {
    const auto known = solver::KnownSolution::Follow(level->grid, level->solution);
    const auto hint = known ? known->HintAt(model.InitialState()) : std::nullopt;
    remaining = hint ? hint->remaining : -1;
    benchmark::DoNotOptimize(remaining);
  }
  if (remaining < 0) state.SkipWithError("no known solution");
  state.counters["remaining"] = remaining;
}

// Collects each run's time by way and prints the summary at the end.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      const std::string way = name.substr(0, name.find('/'));
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        seconds[way].push_back(run.GetAdjustedRealTime() / 1000.0);
        cpuSeconds[way].push_back(run.GetAdjustedCPUTime() / 1000.0);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  static const std::vector<ShippedLevel> levels = LoadShippedLevels();
  if (levels.empty()) {
    std::cerr << "hint_bench: no shipped levels under Media/Levels (run it from the repository folder)\n";
    return 1;
  }
  for (const ShippedLevel& level : levels) {
    benchmark::RegisterBenchmark(("search/" + level.name).c_str(), Search, &level)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark(("known/" + level.name).c_str(), Known, &level)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark(("offpath/" + level.name).c_str(), OffPath, &level)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  auto summary = [](std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    const double median = n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2.0;
    return "median " + std::to_string(median * 1000.0) + " ms, worst " +
           std::to_string(times.back() * 1000.0) + " ms";
  };
  for (const auto& [way, times] : seconds) {
    std::cout << way << ": " << times.size() << " level starts; wall " << summary(times) << "; processor "
              << summary(cpuSeconds[way]) << "\n";
  }
  std::cout << "most memory a search held: " << static_cast<double>(peakBytes) / 1e6 << " MB\n";
  return 0;
}
