// Hints that learn: what searches of a level learnt (from its start, ahead of
// the requests, and from every request since) never changes an answer. On
// shipped levels, positions reached by random play are answered with and
// without the memory: the same verdict and moves still needed, and the way
// given holds in the model.

#include <filesystem>
#include <string>
#include <vector>

#include "levels/level_file.h"
#include "solver/hint.h"
#include "support/headless_fixture.h"
#include "support/level_fixture.h"
#include "tool/solve_command.h"

namespace {

// Whether the hint's commands, played in the model from the position, finish
// the level in the moves it claims, with every crystal when it says so.
void ExpectWayHolds(const solver::Grid& grid, const solver::RestState& from, const solver::Hint& hint) {
  if (hint.verdict != solver::Hint::Verdict::Finish || hint.commands.empty()) return;
  const solver::Level model(grid);
  solver::Sim sim(model);
  sim.Load(from);
  int moves = 0;
  bool completed = false;
  for (const char c : hint.commands) {
    ASSERT_FALSE(completed) << "commands after the end";
    const solver::StepResult step = sim.Apply(static_cast<int>(std::string("URDL").find(c)));
    moves += step.moves;
    completed = step.outcome == solver::Outcome::Completed;
    ASSERT_TRUE(completed || step.outcome == solver::Outcome::Rest);
  }
  EXPECT_TRUE(completed);
  EXPECT_EQ(moves, hint.remaining);
  if (hint.allCrystals) {
    EXPECT_GE(sim.crystalsCollected(), model.crystalsTotal());
  }
}

// Positions a few random moves from the start (dead ends among them).
std::vector<solver::RestState> RandomPositions(const solver::Level& model, int count, unsigned seed) {
  std::vector<solver::RestState> positions;
  solver::Sim sim(model);
  for (int attempt = 0; attempt < 50 * count && static_cast<int>(positions.size()) < count; ++attempt) {
    sim.Load(model.InitialState());
    bool resting = true;
    const int length = 1 + static_cast<int>((seed >> 7) % 8);
    for (int k = 0; k < length && resting; ++k) {
      seed = seed * 1103515245u + 12345u;
      resting = sim.Apply(static_cast<int>((seed >> 16) % 4)).outcome == solver::Outcome::Rest;
    }
    if (resting) positions.push_back(sim.Save());
  }
  return positions;
}

// A level drawn as text, and its resting position after the moves (direction codes).
struct Reached {
  solver::Grid grid;
  solver::RestState from;
};
Reached PositionAfter(const char* text, const std::vector<int>& moves) {
  Reached reached{SolverGridOf(ParseTestLevel(text)), {}};
  const solver::Level model(reached.grid);
  solver::Sim sim(model);
  sim.Load(model.InitialState());
  for (const int d : moves) sim.Apply(d);
  reached.from = sim.Save();
  return reached;
}

class HintMemoryTest : public HeadlessFixture {};

// The nook level: pushing the crate left shuts the key in. The dead end is
// learnt, and what was learnt answers the same from positions after it.
TEST_F(HintMemoryTest, DeadEndsLearntStayDeadEnds) {
  const solver::Grid grid = SolverGridOf(ParseTestLevel(R"(
#####
#K#.#
#.C.#
#P..#
#####
)"));
  const solver::Level model(grid);
  solver::Sim sim(model);
  sim.Load(model.InitialState());
  for (const int d : {1, 1, 0, 3}) sim.Apply(d);  // right, right, up, left: the crate shuts the key in
  const solver::RestState pushed = sim.Save();
  solver::HintMemory memory;
  solver::HintOptions options;
  options.memory = &memory;
  const solver::Hint first = solver::FindHint(grid, pushed, options);
  EXPECT_EQ(first.verdict, solver::Hint::Verdict::DeadEnd);
  EXPECT_GT(memory.all.size() + memory.any.size(), 0u) << "the dead end was learnt";
  sim.Apply(2);  // down, away from the crate
  const solver::RestState after = sim.Save();
  const solver::Hint learnt = solver::FindHint(grid, after, options);
  EXPECT_EQ(learnt.verdict, solver::Hint::Verdict::DeadEnd);
  EXPECT_LT(learnt.states, first.states) << "the learnt dead end spares the search";
  // A position that is no dead end still finds its way.
  const solver::Hint start = solver::FindHint(grid, model.InitialState(), options);
  EXPECT_EQ(start.verdict, solver::Hint::Verdict::Finish);
  EXPECT_EQ(start.remaining, 2);
}

// A search with every crystal that finds no way tells a dead end without a
// second search only when no crystal was the reason: a crystal shut in (from
// the start, or by a crate pushed in front of it) still leaves the way to the
// key, also after the level was learnt from its start.
TEST_F(HintMemoryTest, CrystalsOutOfReachStillLeaveAWay) {
  struct Case {
    const char* text;
    std::vector<int> moves;  // direction codes played before asking
    solver::Hint::Verdict verdict;
    int remaining;
  };
  const Case cases[] = {
      {"#######\n#*#P.K#\n#######\n", {}, solver::Hint::Verdict::Finish, 2},
      {"#####\n#*#K#\n#.C.#\n#P..#\n#####\n", {1, 1, 0, 3}, solver::Hint::Verdict::Finish, 2},
      {"#####\n#K#.#\n#.C.#\n#P..#\n#####\n", {1, 1, 0, 3}, solver::Hint::Verdict::DeadEnd, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto [grid, from] = PositionAfter(c.text, c.moves);
    // Without a memory, with one, and with one learnt from the start ahead of the request.
    for (const int memoryKind : {0, 1, 2}) {
      solver::HintMemory memory;
      solver::HintOptions options;
      options.memory = memoryKind > 0 ? &memory : nullptr;
      if (memoryKind == 2) {
        solver::HintOptions prepare = options;
        prepare.learnThoroughly = true;
        prepare.learnBeyond = solver::kPrepareBeyond;
        solver::FindHint(grid, solver::Level(grid).InitialState(), prepare);
      }
      for (int ask = 0; ask < 2; ++ask) {  // the second time with what the first learnt
        const solver::Hint hint = solver::FindHint(grid, from, options);
        EXPECT_EQ(hint.verdict, c.verdict);
        EXPECT_FALSE(hint.allCrystals);
        EXPECT_EQ(hint.remaining, c.remaining);
      }
    }
  }
}

// A crate that can no longer reach the tile which opens the door to the key
// ends the level: a hint says so without a search (the walk's bound alone
// searches every position left). Where the key lies on this side of the door,
// or another crate can still cover the tile, the way is the one found without
// the check.
TEST_F(HintMemoryTest, StuckBlocksEndTheLevelAtOnce) {
  struct Case {
    const char* text;
    std::vector<int> moves;  // direction codes played before asking
    solver::Hint::Verdict verdict;
  };
  const Case cases[] = {
      // The crate pushed up into the corner: the tile stays bare, the door shut.
      {"#######\n#..#.K#\n#.C#D##\n#P...o#\n#######\n", {1, 0}, solver::Hint::Verdict::DeadEnd},
      // The same with a second crate that can still be pushed onto the tile.
      {"#######\n#..#.K#\n#.C#D##\n#P..Co#\n#.....#\n#######\n", {1, 0}, solver::Hint::Verdict::Finish},
      // The key on the player's side of the door: the stuck crate does not matter.
      {"#######\n#..#..#\n#.C#D##\n#P..Ko#\n#######\n", {1, 0}, solver::Hint::Verdict::Finish},
      // Nothing stuck yet: the crate can still be pushed to the tile.
      {"#######\n#..#.K#\n#.C#D##\n#P...o#\n#.....#\n#######\n", {}, solver::Hint::Verdict::Finish},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto [grid, from] = PositionAfter(c.text, c.moves);
    const solver::Hint hint = solver::FindHint(grid, from);
    solver::SolveOptions plain;
    plain.allCrystals = false;
    plain.start = &from;
    const solver::SolveResult walk = solver::Solve(grid, plain);
    EXPECT_EQ(hint.verdict, c.verdict);
    EXPECT_EQ(hint.verdict == solver::Hint::Verdict::Finish, walk.solvable);
    EXPECT_EQ(hint.remaining, walk.moves);
    if (c.verdict == solver::Hint::Verdict::DeadEnd) {
      EXPECT_EQ(hint.states, 0) << "told without a search";
      EXPECT_GT(walk.states, 0);
    }
    ExpectWayHolds(grid, from, hint);
  }
}

// Shipped levels of every kind whose searches stay small: from random
// positions, answers with a memory (learnt thoroughly from the start and
// beyond its best way, as the worker learns, then growing with each request)
// equal the answers without one.
TEST_F(HintMemoryTest, LearntBoundsKeepEveryAnswerOnShippedLevels) {
  const std::filesystem::path root = SourceDir() / "Media" / "Levels";
  const std::vector<std::string> levels = {
      "Tibbit Glenrow 2/12 Crate Smash",  "Tibbit Glenrow 2/14 Two Targets",
      "Tibbit Glenrow 2/16 Slick Stones", "Tibbit Glenrow 2/21 Key Exchange",
      "Tibbit Glenrow 2/27 Glacier",      "Frost Hollow/07 Snowdrift",
      "Frost Hollow/08 Twin Doors",       "Tumbledown Ridge/04 Crate Pair",
  };
  int compared = 0;
  for (const std::string& name : levels) {
    SCOPED_TRACE(name);
    const auto data = ReadLevelFile((root / name).string(), LevelFileKind::Binary);
    if (!data) {
      ADD_FAILURE() << data.message();
      continue;
    }
    const solver::Grid grid = SolverGridOf(*data);
    const solver::Level model(grid);
    solver::HintMemory memory;
    solver::HintOptions prepare;
    prepare.memory = &memory;
    prepare.learnThoroughly = true;
    prepare.learnBeyond = solver::kPrepareBeyond;
    prepare.maxStates = solver::kPrepareStateCap;
    solver::FindHint(grid, model.InitialState(), prepare);
    EXPECT_GT(memory.all.size(), 0u);
    solver::HintOptions learning;
    learning.memory = &memory;
    for (const solver::RestState& from : RandomPositions(model, 12, static_cast<unsigned>(name.size()))) {
      const solver::Hint cold = solver::FindHint(grid, from);
      const solver::Hint warm = solver::FindHint(grid, from, learning);
      ASSERT_EQ(warm.verdict, cold.verdict);
      if (cold.verdict == solver::Hint::Verdict::DeadEnd) {
        // Told without a search for any way: one must find none.
        solver::SolveOptions any;
        any.allCrystals = false;
        any.start = &from;
        EXPECT_FALSE(solver::Solve(grid, any).solvable);
      }
      EXPECT_EQ(warm.allCrystals, cold.allCrystals);
      EXPECT_EQ(warm.remaining, cold.remaining);
      ExpectWayHolds(grid, from, warm);
      ++compared;
    }
  }
  EXPECT_GT(compared, 60);
}

}  // namespace
