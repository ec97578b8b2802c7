// The puzzle world's costs: one frame's UpdateAll on a typical level and on
// the fullest possible level (every cell of every layer filled, movers in
// motion, 750 target tiles), the bytes the undo history holds per step after
// random play on both, one UndoAll, and replays per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

#include <time.h>

#include "levels/level_text.h"
#include "media/star_dust.h"
#include "platform/headless/headless_backend.h"
#include "screens/map_editor_state.h"
#include "screens/play_input.h"
#include "tool/replay.h"
#include "world/game_object.h"

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of this thread: the machine is shared, and a frame's cost should
// not include the time other programs held the core.
double ThreadCpuUs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

const char* const kTypicalLevel = R"(StartText=A typical level|
 ####################
 #P...#......~~~~...#
 #.CC.#.B....~~~~.*.#
 #..o.D..S...~cc~...#
 #.o..#......~~~~.o.#
 ###.###..B.....#####
 #.......*..C...#..K#
 #.~~~~.####.##.D...#
 #.~cc~...o...*.#.o.#
 #.~~~~..C......#...#
 #......@...&...#.K.#
 ####################
)";

HeadlessBackend& InstallBackend() {
  auto owned = std::make_unique<HeadlessBackend>();
  HeadlessBackend& backend = *owned;
  SetPlatformBackend(std::move(owned));
  return backend;
}

void BuildFromText(const char* text) {
  const auto level = ParseLevelText(text);
  if (!level) std::abort();
  TGAMEOBJECT::RemoveAll();
  LevelDataToGrid(*level);
  TMAPEDITORSTATE::PlayCurrentMap();
}

// Every cell of every layer filled: ice and floor in stripes, a mix of every
// object kind, a target tile under every cell (the player starts at (0, 0)).
void BuildFullestLevel() {
  TGAMEOBJECT::RemoveAll();
  std::mt19937 random(7);
  for (int x = 0; x < iMapWidth; ++x)
    for (int y = 0; y < iMapHeight; ++y) {
      iMapGrid[0][x][y] = (y % 3 == 0) ? 1 : 3;
      const int roll = static_cast<int>(random() % 20);
      // Mostly movers, so that most of the level is in motion.
      iMapGrid[1][x][y] = roll < 9 ? 2 : roll < 13 ? 3 : roll < 17 ? 4 : roll == 17 ? 1 : roll == 18 ? 5 : 6;
      iMapGrid[2][x][y] = 1;
    }
  TMAPEDITORSTATE::PlayCurrentMap();
}

// Sets every resting crate, stone and boulder moving (as pushes would),
// alternately right and left so that the level stays on the grid.
void KickMovers(int direction) {
  for (const auto& object : liGameObjects) {
    const std::string& id = object->strID;
    if ((id == "CRATE" || id == "STONE" || id == "BOULDER") && object->iState == 0 && object->iVisible != 0)
      object->MakeToMove(direction);
  }
}

struct FrameStats {
  double meanUs = 0;   // CPU time
  double worstUs = 0;  // CPU time
  double p99Us = 0;    // CPU time
  double wallWorstUs = 0;
};

template <class BeforeFrame>
FrameStats TimeFrames(int frames, BeforeFrame&& beforeFrame) {
  std::vector<double> cpu;
  cpu.reserve(static_cast<std::size_t>(frames));
  double wallWorst = 0;
  for (int f = 0; f < frames; ++f) {
    beforeFrame(f);
    const auto start = Clock::now();
    const double cpuStart = ThreadCpuUs();
    PlayWorldFrame();
    cpu.push_back(ThreadCpuUs() - cpuStart);
    wallWorst = std::max(wallWorst, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  liStarDust.clear();
  FrameStats stats;
  for (const double us : cpu) stats.meanUs += us;
  stats.meanUs /= frames;
  std::sort(cpu.begin(), cpu.end());
  stats.worstUs = cpu.back();
  stats.p99Us = cpu[cpu.size() * 99 / 100];
  stats.wallWorstUs = wallWorst;
  return stats;
}

void ReportFrames(benchmark::State& state, const FrameStats& stats, int frames) {
  state.counters["frames"] = frames;
  state.counters["mean_us"] = stats.meanUs;
  state.counters["worst_us"] = stats.worstUs;
  state.counters["p99_us"] = stats.p99Us;
  state.counters["wall_worst_us"] = stats.wallWorstUs;
  state.counters["objects"] = static_cast<double>(liGameObjects.size());
}

// Random play at frame f: a new arrow key every 20 frames, an undo now and then.
void RandomPlay(HeadlessBackend& backend, std::mt19937& random, int f) {
  if (f % 20 != 0) return;
  constexpr int keys[] = {vk::Up, vk::Right, vk::Down, vk::Left};
  for (const int key : keys) backend.SetKeyHeld(key, false);
  if (random() % 8 == 0) {
    backend.PressKey(vk::Backspace);
    backend.ReleaseKey(vk::Backspace);
  } else {
    backend.SetKeyHeld(keys[random() % 4], true);
  }
}

void BM_TypicalLevelFrame(benchmark::State& state) {
  HeadlessBackend& backend = InstallBackend();
  constexpr int kFrames = 2400;
  FrameStats stats;
  for (auto _ : state) {
    BuildFromText(kTypicalLevel);
    std::mt19937 random(3);
    stats = TimeFrames(kFrames, [&](int f) { RandomPlay(backend, random, f); });
  }
  ReportFrames(state, stats, kFrames);
}
BENCHMARK(BM_TypicalLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FullestLevelFrame(benchmark::State& state) {
  InstallBackend();
  constexpr int kFrames = 2260;  // ten target tile checks (every 226th frame)
  FrameStats stats;
  for (auto _ : state) {
    BuildFullestLevel();
    stats = TimeFrames(kFrames, [](int f) {
      if (f % 21 == 0) KickMovers((f / 21) % 2 == 0 ? 1 : 3);
    });
  }
  ReportFrames(state, stats, kFrames);
}
BENCHMARK(BM_FullestLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// Bytes the undo history holds per step after random play (arrow keys, an
// undo now and then): records of the objects that changed, and the counters.
void UndoStepBytes(benchmark::State& state, bool fullest, bool kick) {
  HeadlessBackend& backend = InstallBackend();
  constexpr int kFrames = 6000;
  std::size_t steps = 0, records = 0, participants = 0;
  for (auto _ : state) {
    if (fullest) {
      BuildFullestLevel();
    } else {
      BuildFromText(kTypicalLevel);
    }
    std::mt19937 random(11);
    for (int f = 0; f < kFrames; ++f) {
      RandomPlay(backend, random, f);
      // Kicked blocks keep most of the level moving, so most objects change.
      if (kick && f % 21 == 0) KickMovers((f / 21) % 2 == 0 ? 1 : 3);
      PlayWorldFrame();
    }
    liStarDust.clear();
    steps = liGlobalBackUps.size();
    records = 0;
    participants = 0;
    for (const auto& object : liGameObjects) {
      records += object->liBackUps.size();
      participants += object->iNeedsBackUp != 0 ? 1 : 0;
    }
  }
  const double perStep = steps == 0 ? 0.0 : 1.0 / static_cast<double>(steps);
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["participants"] = static_cast<double>(participants);
  state.counters["records_per_step"] = static_cast<double>(records) * perStep;
  state.counters["bytes_per_step"] =
      static_cast<double>(records * sizeof(TOBJECTBACKUP) + steps * sizeof(TGLOBALBACKUP)) * perStep;
  // What one record per participating object at every step would hold.
  state.counters["full_snapshot_bytes_per_step"] =
      static_cast<double>(participants * sizeof(TOBJECTBACKUP) + sizeof(TGLOBALBACKUP));
}
BENCHMARK_CAPTURE(UndoStepBytes, typical, false, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(UndoStepBytes, fullest, true, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(UndoStepBytes, fullest_all_moving, true, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_FullestLevelUndo(benchmark::State& state) {
  InstallBackend();
  BuildFullestLevel();
  std::size_t participants = 0;
  for (const auto& object : liGameObjects) participants += object->iNeedsBackUp != 0 ? 1 : 0;
  // Enough history that every undo below has a step to pop.
  const auto steps = static_cast<std::size_t>(state.max_iterations) + 1;
  for (std::size_t i = 0; i < steps; ++i) TGAMEOBJECT::BackUpAll();
  std::size_t heldBytes = liGlobalBackUps.capacity() * sizeof(TGLOBALBACKUP);
  for (const auto& object : liGameObjects) heldBytes += object->liBackUps.capacity() * sizeof(TOBJECTBACKUP);
  // Nothing changes between these steps: after the first, a step is its counters.
  std::size_t records = 0;
  for (const auto& object : liGameObjects) records += object->liBackUps.size();
  for (auto _ : state) TGAMEOBJECT::UndoAll();
  state.counters["participants"] = static_cast<double>(participants);
  state.counters["step_bytes"] =
      static_cast<double>(records * sizeof(TOBJECTBACKUP) + steps * sizeof(TGLOBALBACKUP)) /
      static_cast<double>(steps);
  state.counters["held_bytes_per_step"] = static_cast<double>(heldBytes) / static_cast<double>(steps);
}
BENCHMARK(BM_FullestLevelUndo)->Unit(benchmark::kMicrosecond);

void BM_FullestLevelBackUp(benchmark::State& state) {
  InstallBackend();
  BuildFullestLevel();
  for (auto _ : state) TGAMEOBJECT::BackUpAll();
}
BENCHMARK(BM_FullestLevelBackUp)->Unit(benchmark::kMicrosecond);

void BM_Replay200Commands(benchmark::State& state) {
  HeadlessBackend& backend = InstallBackend();
  std::mt19937 random(5);
  std::string moves;
  for (int i = 0; i < 200; ++i) moves += random() % 9 == 0 ? 'Z' : "URDL"[random() % 4];
  long frames = 0;
  for (auto _ : state) {
    BuildFromText(kTypicalLevel);
    const ReplayResult result = ReplayBuiltLevel(backend, moves);
    frames = result.frames;
    benchmark::DoNotOptimize(result.moves);
  }
  state.counters["replays_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["frames_per_replay"] = static_cast<double>(frames);
}
BENCHMARK(BM_Replay200Commands)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
