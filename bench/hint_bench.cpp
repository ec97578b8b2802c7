// Hint latency on the shipped levels, four ways: from the start of every
// level by search alone; as level play answers on the known path (the pack's
// solution replayed in the model and looked up); one step off the known path;
// and from positions a player reaches (random play a few moves off the start
// and off the known solution, never on it) on the levels whose searches from
// the start are the largest. One run each; at the end the median and the
// worst of each way, the most memory a search held, and one line per reached
// position with its answer (bench/hint_bench.sh compares two builds by them).
//   build/hint_bench                                  (from the repository folder)
//   build/hint_bench --benchmark_filter=reachable     (the reached positions only)
//   GLENROW_HINT_LEVELS="Pack/Level;Pack/Level" build/hint_bench ...   (other levels)
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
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
      const auto data = ReadLevelFile((pack / name).string(), LevelFileKind::Binary);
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

// The levels whose searches from the start are the largest (glenrow check's
// states), unless GLENROW_HINT_LEVELS names others.
std::vector<std::string> ReachableLevelNames() {
  std::vector<std::string> names;
  const char* wanted = std::getenv("GLENROW_HINT_LEVELS");
  std::istringstream list(
      wanted != nullptr && *wanted != '\0'
          ? wanted
          : "Frost Hollow/15 Hollow Heart;Frost Hollow/14 Avalanche;Tibbit Glenrow 2/32 Glenrow Gate");
  for (std::string name; std::getline(list, name, ';');)
    if (!name.empty()) names.push_back(name);
  return names;
}

struct ReachedPosition {
  std::string name;  // pack/level/start-N or pack/level/path-N
  const ShippedLevel* level;
  std::string commands;  // the moves that reach it from the level's start
  solver::RestState state;
};

// A small generator of our own, so every build draws the same positions.
struct Draw {
  std::uint64_t seed;
  int Below(int n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(n));
  }
};

// Positions a player reaches: from the start, or from a point along the known
// solution, a few random moves (1 to 6) that leave the level at rest; only
// positions off the known path (those the game must search for) and each
// once.
std::vector<ReachedPosition> ReachPositions(const ShippedLevel& level, int perWay) {
  std::vector<ReachedPosition> positions;
  const solver::Level model(level.grid);
  const auto known = solver::KnownSolution::Follow(level.grid, level.solution);
  if (!known) return positions;
  solver::Sim sim(model);
  std::set<std::string> seen;
  Draw draw{0x9E3779B97F4A7C15ull ^ std::hash<std::string>{}(level.name)};
  for (int way = 0; way < 2; ++way) {
    int found = 0;
    for (int attempt = 0; attempt < 400 * perWay && found < perWay; ++attempt) {
      std::string commands;
      if (way == 1) commands = level.solution.substr(0, draw.Below(static_cast<int>(level.solution.size())));
      sim.Load(model.InitialState());
      bool resting = true;
      for (const char c : commands)
        resting = resting && sim.Apply(std::string("URDL").find(c)).outcome == solver::Outcome::Rest;
      const int extra = 1 + draw.Below(6);
      for (int k = 0; k < extra && resting; ++k) {
        const int d = draw.Below(4);
        const solver::StepResult r = sim.Apply(d);
        resting = r.outcome == solver::Outcome::Rest;
        commands.push_back(solver::kCommandLetters[d]);
      }
      if (!resting) continue;
      solver::RestState state = sim.Save();
      if (known->HintAt(state)) continue;
      std::string key(static_cast<std::size_t>(sim.keySize()), '\0');
      sim.SaveKey(reinterpret_cast<std::uint8_t*>(key.data()));
      if (!seen.insert(key).second) continue;
      positions.push_back({level.name + (way == 0 ? "/start-" : "/path-") + std::to_string(found), &level,
                           commands, std::move(state)});
      ++found;
    }
  }
  return positions;
}

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// One line per reached position, and per level searched from its start, printed at the end.
std::vector<std::string> reachedLines, levelStartLines;

long ResidentPeakKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmHWM:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
  }
  return 0;
}

// What level play learns of a level ahead of the requests: the learning the
// game ships for it (Media/Hints), read as level play reads it, or else the
// worker's preparation, a search from its start and on beyond its best way;
// by level name (made once, outside the timing; its own cost is reported).
const solver::HintMemory& LevelStartMemory(const ShippedLevel& level) {
  static std::map<std::string, std::unique_ptr<solver::HintMemory>> memories;
  auto& memory = memories[level.name];
  if (!memory) {
    const double before = ProcessCpuSeconds();
    auto shipped =
        solver::LoadHintMemory("Media/Hints/" + solver::LearntFileName(level.grid), level.grid, nullptr);
    if (shipped) {
      memory = std::move(*shipped);
      std::ostringstream line;
      line << "levelstart\t" << level.name << "\tcpu_ms " << (ProcessCpuSeconds() - before) * 1000.0
           << "\tsearch_MB 0\tkept_MB " << static_cast<double>(memory->bytes()) / 1e6
           << "\tstates 0\tfrom shipped";
      levelStartLines.push_back(line.str());
      return *memory;
    }
    memory = std::make_unique<solver::HintMemory>();
    solver::HintOptions options;
    options.memory = memory.get();
    options.learnThoroughly = true;
    options.learnBeyond = solver::kPrepareBeyond;
    options.maxStates = solver::kPrepareStateCap;
    const solver::Level model(level.grid);
    const solver::Hint hint = solver::FindHint(level.grid, model.InitialState(), options);
    std::ostringstream line;
    line << "levelstart\t" << level.name << "\tcpu_ms " << (ProcessCpuSeconds() - before) * 1000.0
         << "\tsearch_MB " << static_cast<double>(hint.peakBytes) / 1e6 << "\tkept_MB "
         << static_cast<double>(memory->bytes()) / 1e6 << "\tstates " << hint.states << "\tfrom learning";
    levelStartLines.push_back(line.str());
  }
  return *memory;
}

// Whether a found way, played in the model from the position, ends the level
// in the moves the hint claims (with every crystal when it says so): with the
// same count as another build's, its first step starts a shortest way too.
bool WayHolds(const solver::Grid& grid, const solver::RestState& from, const solver::Hint& hint) {
  if (hint.verdict != solver::Hint::Verdict::Finish || hint.commands.empty()) return true;
  const solver::Level model(grid);
  solver::Sim sim(model);
  sim.Load(from);
  int moves = 0;
  for (std::size_t i = 0; i < hint.commands.size(); ++i) {
    const solver::StepResult step = sim.Apply(static_cast<int>(std::string("URDL").find(hint.commands[i])));
    moves += step.moves;
    if (step.outcome == solver::Outcome::Completed)
      return i + 1 == hint.commands.size() && moves == hint.remaining &&
             (!hint.allCrystals || sim.crystalsCollected() >= model.crystalsTotal());
    if (step.outcome != solver::Outcome::Rest) return false;
  }
  return false;
}

// A hint from a reached position, as level play asks it off the known path:
// "reachable" with nothing learnt before, "prepared" after the level's start
// was searched. The time is the process's processor time (every thread the
// search uses) until the answer is handed out; whole_ms also counts the
// learning from the search that follows it.
void Reachable(benchmark::State& state, const ReachedPosition* position, bool prepared) {
  solver::Hint hint;
  double cpu = 0.0, whole = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    solver::HintMemory memory;
    if (prepared) {
      const solver::HintMemory& start = LevelStartMemory(*position->level);
      memory.grid = start.grid;
      memory.all = start.all;
      memory.any = start.any;
    }
    solver::HintOptions options;
    options.memory = prepared ? &memory : nullptr;
    double answerAt = -1.0;
    // Level play hands the answer out as soon as it is known, while the
    // search goes on learning from it.
    options.answered = [&answerAt](const solver::Hint&) { answerAt = ProcessCpuSeconds(); };
    state.ResumeTiming();
    const double before = ProcessCpuSeconds();
    hint = solver::FindHint(position->level->grid, position->state, options);
    whole = ProcessCpuSeconds() - before;
    cpu = answerAt >= 0.0 ? answerAt - before : whole;
    benchmark::DoNotOptimize(hint.remaining);
  }
  state.counters["states"] = static_cast<double>(hint.states);
  state.counters["remaining"] = hint.remaining;
  state.counters["cpu_ms"] = cpu * 1000.0;
  std::ostringstream line;
  line << (prepared ? "prepared" : "position") << "\t" << position->name << "\t" << position->commands
       << "\tcpu_ms " << cpu * 1000.0 << "\tanswer " << static_cast<int>(hint.verdict) << " "
       << hint.allCrystals << " " << hint.remaining << " "
       << (hint.next >= 0 ? solver::kCommandLetters[hint.next] : '-') << "\tstates " << hint.states
       << "\tway " << (WayHolds(position->level->grid, position->state, hint) ? "holds" : "FAILS")
       << "\twhole_ms " << whole * 1000.0;
  reachedLines.push_back(line.str());
}

// Level play checks every move for a dead end on the worker thread, with a
// budget of states of its own; the next move ends a check still running.
// "deadend" is a whole check from a reached position (the time to the
// answer); "interrupt" is how long the worker takes to stop a check cut off
// after 20 ms, which is what a player moving on waits for before the next
// check or hint can start.
constexpr long kDeadEndBudget = 400'000;  // level play's dead-end check budget

void DeadEndCheck(benchmark::State& state, const ReachedPosition* position, bool interrupt) {
  int ticket = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto worker = std::make_unique<solver::HintWorker>();
    worker->Ask(position->level->grid, position->state, ++ticket, kDeadEndBudget);
    if (interrupt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      state.ResumeTiming();
      if (!worker->Busy()) {
        state.SkipWithError("the check ended within 20 ms: nothing to interrupt");
        break;
      }
      worker->Cancel();
      while (worker->Busy()) std::this_thread::yield();
    } else {
      state.ResumeTiming();
      while (!worker->Take(&ticket)) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    state.PauseTiming();
    worker.reset();  // joins the thread, untimed
    state.ResumeTiming();
  }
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
  static std::vector<ReachedPosition> reached;
  for (const std::string& name : ReachableLevelNames()) {
    const auto level =
        std::find_if(levels.begin(), levels.end(), [&](const auto& l) { return l.name == name; });
    if (level == levels.end()) {
      std::cerr << "hint_bench: no shipped level " << name << "\n";
      return 1;
    }
    for (auto& position : ReachPositions(*level, 12)) reached.push_back(std::move(position));
  }
  for (const ReachedPosition& position : reached) {
    benchmark::RegisterBenchmark(("reachable/" + position.name).c_str(), Reachable, &position, false)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark(("prepared/" + position.name).c_str(), Reachable, &position, true)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark(("deadend/" + position.name).c_str(), DeadEndCheck, &position, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark(("interrupt/" + position.name).c_str(), DeadEndCheck, &position, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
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
    std::cout << way << ": " << times.size() << " runs; wall " << summary(times) << "; processor "
              << summary(cpuSeconds[way]) << "\n";
  }
  for (const std::string& line : reachedLines) std::cout << line << "\n";
  for (const std::string& line : levelStartLines) std::cout << line << "\n";
  std::cout << "resident memory at most: " << static_cast<double>(ResidentPeakKilobytes()) / 1e3 << " MB\n";
  std::cout << "most memory a search held: " << static_cast<double>(peakBytes) / 1e6 << " MB\n";
  return 0;
}
