// The solver on small levels with known answers. Every solution it finds is
// replayed with the real objects and must complete the level in exactly the
// moves it claims.

#include <string>

#include "levels/level_text.h"
#include "solver/solver.h"
#include "support/headless_fixture.h"
#include "tool/replay.h"
#include "tool/solve_command.h"

namespace {

LevelData Level(const std::string& text) {
  LevelTextError error;
  const auto level = ParseLevelText(text, &error);
  if (!level)
    throw std::runtime_error("bad test level, line " + std::to_string(error.line) + ": " + error.message);
  return *level;
}

struct SolverCase {
  const char* name;
  const char* level;
  bool any;
  bool solvable;
  int moves;
  const char* solution;  // "" when any shortest one will do
};

class SolverTest : public HeadlessFixture, public ::testing::WithParamInterface<SolverCase> {};

TEST_P(SolverTest, FindsTheFewestMovesAndTheyReplay) {
  const SolverCase& c = GetParam();
  const LevelData level = Level(c.level);
  solver::SolveOptions options;
  options.allCrystals = !c.any;
  const solver::SolveResult result = solver::Solve(SolverGridOf(level), options);
  EXPECT_FALSE(result.gaveUp);
  ASSERT_EQ(result.solvable, c.solvable);
  if (!c.solvable) return;
  EXPECT_EQ(result.moves, c.moves);
  if (*c.solution != '\0') {
    EXPECT_EQ(result.solution, c.solution);
  }

  const ReplayResult replay = ReplayLevelData(backend(), level, result.solution);
  EXPECT_TRUE(replay.completed) << result.solution;
  EXPECT_EQ(replay.moves, result.moves) << result.solution;
  if (!c.any) {
    EXPECT_TRUE(replay.allCrystals) << result.solution;
  }
}

const SolverCase kCases[] = {
    // One command slides four cells: four moves.
    {"SlideCountsEveryStep", "#######\n#P~~~K#\n#######\n", false, true, 4, "R"},
    // Sliding there takes one command fewer but two moves more than walking round.
    {"IceDetourCostsMore",
     "#######\n"
     "#P~~~~#\n"
     "#.#K..#\n"
     "#.....#\n"
     "#######\n",
     false, true, 5, "DDRRU"},
    {"CrystalForcesDetour",
     "#######\n"
     "#P...K#\n"
     "#.###.#\n"
     "#..*..#\n"
     "#######\n",
     false, true, 8, "DDRRRRUU"},
    {"AnyLeavesTheCrystal",
     "#######\n"
     "#P...K#\n"
     "#.###.#\n"
     "#..*..#\n"
     "#######\n",
     true, true, 4, "RRRR"},
    // Taking the key ends the level, so the crystal behind it is out of reach.
    {"CrystalBehindTheKey", "######\n#P.K*#\n######\n", false, false, 0, ""},
    {"CrystalBehindTheKeyAny", "######\n#P.K*#\n######\n", true, true, 2, "RR"},
    {"WalledOffKey", "#####\n#P#K#\n#####\n", false, false, 0, ""},
    {"NothingToCollect", "####\n#P.#\n####\n", false, true, 0, ""},
    // The only way past would roll the boulder out into the void for ever,
    // and replay gives each command only once the level is at rest.
    {"BoulderIntoTheVoidIsNoWay",
     "######\n"
     "#P.B..\n"
     "###.##\n"
     "###K##\n"
     "######\n",
     false, false, 0, ""},
    // A crate on the target tile opens the door to the key.
    {"CrateOnTargetOpensDoor",
     "########\n"
     "#P.C.o.#\n"
     "#......#\n"
     "####D###\n"
     "####K###\n"
     "########\n",
     false, true, 6, ""},
    // A rolling boulder smashes the crate that blocks the corridor.
    {"BoulderSmashesCrate",
     "#########\n"
     "#PB..C..#\n"
     "######K##\n"
     "#########\n",
     false, true, 6, "RRRRRD"},
    // A pushed crate slides over the ice (resting a frame on each cell) onto
    // the floor; the player slides after it and stops against it.
    {"CrateStopsTheSlide",
     "########\n"
     "#PC~~~.#\n"
     "#####K##\n"
     "########\n",
     false, true, 5, "RRD"},
    // Eleven target tiles check every fourth frame: after the push the door
    // opens three frames late, so the player waits with two refused commands.
    {"WaitsForTheDoor",
     "Legend w=2,0,1\n"
     "wwwwwwwwww\n"
     "#####\n"
     "#PCo#\n"
     "##D##\n"
     "##K##\n"
     "#####\n",
     false, true, 3, ""},
};

INSTANTIATE_TEST_SUITE_P(Levels, SolverTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class SolverLimitTest : public HeadlessFixture {};

TEST_F(SolverLimitTest, StopsAtTheStateLimit) {
  const LevelData level = Level(
      "##########\n"
      "#P.......#\n"
      "#........#\n"
      "#.......K#\n"
      "##########\n");
  solver::SolveOptions options;
  options.maxStates = 3;
  const solver::SolveResult limited = solver::Solve(SolverGridOf(level), options);
  EXPECT_TRUE(limited.gaveUp);
  EXPECT_FALSE(limited.solvable);
  EXPECT_EQ(limited.states, 3);

  const solver::SolveResult full = solver::Solve(SolverGridOf(level));
  EXPECT_FALSE(full.gaveUp);
  EXPECT_TRUE(full.solvable);
  EXPECT_EQ(full.moves, 9);
}

TEST_F(SolverLimitTest, WaitingIsOnlyUsedWhenItChangesSomething) {
  // The wait of the door level is needed: the push alone leaves the door shut.
  const LevelData level = Level(
      "Legend w=2,0,1\n"
      "wwwwwwwwww\n"
      "#####\n"
      "#PCo#\n"
      "##D##\n"
      "##K##\n"
      "#####\n");
  EXPECT_FALSE(ReplayLevelData(backend(), level, "RDD").completed);
  const solver::SolveResult result = solver::Solve(SolverGridOf(level));
  ASSERT_TRUE(result.solvable);
  EXPECT_EQ(result.solution.size(), 5u) << result.solution;
  EXPECT_EQ(result.solution.front(), 'R');
  EXPECT_EQ(result.solution.substr(3), "DD");
}

}  // namespace
