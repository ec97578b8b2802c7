// The solver's speed: states expanded per second on a few levels of the
// kinds the packs hold and on the three largest shipped searches, the bytes
// it holds per stored state, and the cost of one command of the rules model.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

#include "levels/level_text.h"
#include "solver/solver.h"
#include "solver/solver_model.h"
#include "tool/solve_command.h"

namespace {

// Crates in rows, ice, four target tiles opening two doors, two crystals.
const char* const kWarehouse = R"(
##############
#P...#.......#
#.CC.#.C.C.*.#
#..C...~~~~..#
#.#.##.#.#C..#
#.o.o..o.o.#.#
#....C.#..D..#
#*.#.....#DK.#
##############
)";

// Ice fields with boulders, stones and a crate; a crystal on the ice.
const char* const kFrost = R"(
################
#P..~~~~~~..B..#
#.#.~~c~~~.#...#
#.B.~~~~~~...S.#
#...#..o.#.~~~.#
#.C.~~~~~~.~+~.#
#...~~b~~~.~~~.#
#.S.......*..DK#
################
)";

// Many crates and no shortcut for the bound: a wide search.
const char* const kCrateField = R"(
############
#P.........#
#.C.C.C.C..#
#..........#
#.C.C.C.C..#
#..........#
#.C.C.C.C.*#
#.........K#
############
)";

// The last level of Frost Hollow: ice, a boulder, stones, crates, two target
// tiles and a door; a search of about two million states.
const char* const kHollowHeart = R"(
############
#....##...o#
#B~~~~~~~~.#
#.p#s~~b#~.#
#.~~c..~~~.#
#.#~O..~~#.#
#.+~~~~~~c.#
#...##D#...#
######K#####
############
)";

// Frost Hollow's Avalanche: two boulders at either end of the ice, crates to
// place on two target tiles; about 1.7 million states.
const char* const kAvalanche = R"(
#############
#....#......#
#.~b~~~~O~~B#
#.~#~~~#~~~.#
#ocpc~+~+~#.#
#......#....#
#####D#######
#####K#######
#############
)";

// The default pack's finale, Glenrow Gate: crates, stones, a boulder, ice and
// three target tiles; about 1.3 million states.
const char* const kGlenrowGate = R"(
############
#*..#......#
#.#o.B.#o..#
#...#S.P..##
#C#.C..#Os~#
#....D#.~~~#
#####K######
############
)";

solver::Grid GridOf(const char* text) {
  const auto level = ParseLevelText(text);
  if (!level) std::abort();
  return SolverGridOf(*level);
}

// What the search held at its peak per state stored (0 when the solver does
// not say).
template <class Result>
double BytesPerStoredState(const Result& result) {
  if constexpr (requires { result.peakBytes; }) {
    return static_cast<double>(result.peakBytes) / static_cast<double>(std::max(1L, result.stored));
  }
  return 0.0;
}

void Solve(benchmark::State& state, const char* text) {
  const solver::Grid grid = GridOf(text);
  long states = 0;
  for (auto _ : state) {
    const solver::SolveResult result = solver::Solve(grid);
    if (!result.solvable) state.SkipWithError("level not solved");
    states += result.states;
    state.counters["moves"] = result.moves;
    state.counters["states"] = static_cast<double>(result.states);
    state.counters["stored"] = static_cast<double>(result.stored);
    state.counters["bytes_per_stored_state"] = BytesPerStoredState(result);
  }
  state.counters["states_per_second"] =
      benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(Solve, warehouse, kWarehouse)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Solve, frost, kFrost)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Solve, crate_field, kCrateField)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Solve, hollow_heart, kHollowHeart)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(Solve, avalanche, kAvalanche)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(Solve, glenrow_gate, kGlenrowGate)->Unit(benchmark::kMillisecond)->Iterations(2);

// One command from a resting state: load its key, step the frames, save the key.
void ModelCommand(benchmark::State& state) {
  const solver::Level level(GridOf(kWarehouse));
  solver::Sim sim(level);
  std::vector<std::uint8_t> key(sim.keySize()), next(sim.keySize());
  sim.SaveKey(key.data());
  int d = 0;
  for (auto _ : state) {
    sim.LoadKey(key.data());
    const solver::StepResult r = sim.Apply(d = (d + 1) & 3);
    sim.SaveKey(next.data());
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(next.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ModelCommand);

}  // namespace

BENCHMARK_MAIN();
