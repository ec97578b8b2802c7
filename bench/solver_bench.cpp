// The solver's speed: states expanded per second on a few levels of the
// kinds the packs hold, and the cost of one command of the rules model.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "levels/level_text.h"
#include "tool/solve_command.h"
#include "tool/solver.h"
#include "tool/solver_model.h"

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

solver::Grid GridOf(const char* text) {
  const auto level = ParseLevelText(text);
  if (!level) std::abort();
  return SolverGridOf(*level);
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
  }
  state.counters["states_per_second"] =
      benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(Solve, warehouse, kWarehouse)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Solve, frost, kFrost)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Solve, crate_field, kCrateField)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Solve, hollow_heart, kHollowHeart)->Unit(benchmark::kMillisecond)->Iterations(2);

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
