// Hints that learn: what searches of a level learnt (from its start, ahead of
// the requests, and from every request since) never changes an answer. On
// shipped levels, positions reached by random play are answered with and
// without the memory: the same verdict and moves still needed, and the way
// given holds in the model.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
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

// Learnt bounds keep keys packed: every resting state's key comes back whole
// (blocks gone into pits, items taken, tiles covered, the check phase), and a
// key with a cell no mover can reach is refused rather than mistaken.
TEST_F(HintMemoryTest, PackedKeysComeBackWhole) {
  const char* levels[] = {
      // Pits, a crate that fills one, ice, a boulder, a stone, tiles and a door.
      "##########\n#P.C._..o#\n#.~~~~B..#\n#*.S..D..#\n#.C_...oK#\n##########\n",
      // Void around an open edge, a crystal and a key on ice.
      "  ####\n  #P.#\n  #C+  \n  #.k#\n  ####\n",
  };
  for (const char* text : levels) {
    SCOPED_TRACE(text);
    const solver::Grid grid = SolverGridOf(ParseTestLevel(text));
    const solver::Level model(grid);
    solver::Sim sim(model);
    const solver::KeyPacking packing(model, sim);
    const std::size_t bytes = 8 * static_cast<std::size_t>(packing.keyWords());
    EXPECT_LT(packing.packedWords(), packing.keyWords() + 1);
    // Every resting state within a few thousand of the start.
    std::vector<std::vector<std::uint8_t>> queue(1, std::vector<std::uint8_t>(bytes, 0));
    sim.Load(model.InitialState());
    sim.SaveKey(queue[0].data());
    std::set<std::vector<std::uint8_t>> seen{queue[0]};
    std::vector<std::uint64_t> packed(static_cast<std::size_t>(packing.packedWords()));
    std::vector<std::uint8_t> back(bytes);
    bool sawGone = false;
    for (std::size_t q = 0; q < queue.size() && q < 3000; ++q) {
      ASSERT_TRUE(packing.Pack(queue[q].data(), packed.data()));
      packing.Unpack(packed.data(), back.data());
      ASSERT_EQ(back, queue[q]);
      for (int d = 0; d < 4; ++d) {
        sim.LoadKey(queue[q].data());
        if (sim.Apply(d).outcome != solver::Outcome::Rest) continue;
        std::vector<std::uint8_t> key(bytes, 0);
        sim.SaveKey(key.data());
        for (int b = 2; b < sim.keyItemOffset(); b += 2)
          sawGone = sawGone || (key[b] == 0xFF && key[b + 1] == 0xFF);
        if (seen.insert(key).second) queue.push_back(std::move(key));
      }
    }
    EXPECT_GT(queue.size(), 20u);
    if (!model.pits().empty()) {
      EXPECT_TRUE(sawGone) << "a block fell into a pit";
    }
    // The player in a wall (the first wall of the top row): no mover ever stands there.
    int wallX = 0;
    while (!model.WallAt(wallX, 0)) ++wallX;
    const int wall = solver::Level::AreaIndex(wallX, 0);
    std::vector<std::uint8_t> walled = queue[0];
    walled[0] = static_cast<std::uint8_t>(wall & 0xFF);
    walled[1] = static_cast<std::uint8_t>(wall >> 8);
    EXPECT_FALSE(packing.Pack(walled.data(), packed.data()));
  }
}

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

// While a door stands between the player and the key, every tile not yet
// covered needs a block brought onto it first, by a step the player starts in
// line behind it: hints count those places in their bound. The answers stay
// those of the walk's bound alone, on a fixture and from random positions of
// every shipped level with doors and tiles whose searches stay small.
TEST_F(HintMemoryTest, TilesStillToCoverKeepEveryAnswer) {
  // The crate goes to the far corner before the door opens.
  const char* kCorner = R"(
#########
#o......#
#.......#
#...C...#
#P......#
####D####
####K####
#########
)";
  for (const std::vector<int>& moves :
       {std::vector<int>{}, std::vector<int>{1, 1, 1, 0}, std::vector<int>{0, 0, 0}}) {
    const auto [grid, from] = PositionAfter(kCorner, moves);
    const solver::Hint hint = solver::FindHint(grid, from);
    solver::SolveOptions plain;
    plain.start = &from;
    const solver::SolveResult walk = solver::Solve(grid, plain);
    ASSERT_TRUE(walk.solvable);
    EXPECT_EQ(hint.verdict, solver::Hint::Verdict::Finish);
    EXPECT_EQ(hint.remaining, walk.moves);
    ExpectWayHolds(grid, from, hint);
  }

  const std::filesystem::path root = SourceDir() / "Media" / "Levels";
  int compared = 0;
  for (const auto& pack : std::filesystem::directory_iterator(root)) {
    if (!pack.is_directory() || pack.path().filename() == "User Levels") continue;
    for (const auto& file : std::filesystem::directory_iterator(pack.path())) {
      const auto data = ReadLevelFile(file.path().string(), LevelFileKind::Binary);
      if (!data) continue;
      const solver::Grid level = SolverGridOf(*data);
      const solver::Level model(level);
      bool doors = false;
      for (const auto& object : model.objects()) doors = doors || object.kind == Kind::Door;
      if (!doors || model.tileCount() == 0) continue;
      // Levels whose search from the start stays small.
      solver::SolveOptions first;
      first.maxStates = 20'000;
      if (solver::Solve(level, first).gaveUp) continue;
      SCOPED_TRACE(file.path().string());
      for (const solver::RestState& position :
           RandomPositions(model, 4, static_cast<unsigned>(compared + 7))) {
        solver::HintOptions small;
        small.maxStates = 100'000;
        const solver::Hint fast = solver::FindHint(level, position, small);
        solver::SolveOptions options;
        options.start = &position;
        options.maxStates = 100'000;
        solver::SolveResult all = solver::Solve(level, options);
        if (fast.verdict == solver::Hint::Verdict::GaveUp || fast.crystalsUnsettled || all.gaveUp) continue;
        EXPECT_EQ(fast.allCrystals, all.solvable);
        if (!all.solvable) {
          options.allCrystals = false;
          all = solver::Solve(level, options);
          if (all.gaveUp) continue;
        }
        EXPECT_EQ(fast.verdict == solver::Hint::Verdict::Finish, all.solvable);
        EXPECT_EQ(fast.remaining, all.solvable ? all.moves : 0);
        ExpectWayHolds(level, position, fast);
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 60);
}

// With a memory, the answer is handed out as soon as it is known and before
// the searches learn from what they saw: once, the same as the one returned,
// also when it comes from the second search (no way with every crystal) or
// is a dead end. A worker hands it out once too.
TEST_F(HintMemoryTest, AnswerComesBeforeTheLearning) {
  struct Case {
    const char* text;
    std::vector<int> moves;
    solver::Hint::Verdict verdict;
    bool allCrystals;
    bool learnsAfter;  // the search that answers learns something from it
  };
  const Case cases[] = {
      {"#######\n#..#.K#\n#.C#D##\n#P...o#\n#.....#\n#######\n",
       {},
       solver::Hint::Verdict::Finish,
       true,
       true},
      // The crystal is shut in: the answer comes from the second search.
      {"#####\n#*#K#\n#.C.#\n#P..#\n#####\n", {1, 1, 0, 3}, solver::Hint::Verdict::Finish, false, false},
      {"#####\n#K#.#\n#.C.#\n#P..#\n#####\n", {1, 1, 0, 3}, solver::Hint::Verdict::DeadEnd, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto [grid, from] = PositionAfter(c.text, c.moves);
    solver::HintMemory memory;
    solver::HintOptions options;
    options.memory = &memory;
    std::vector<solver::Hint> answers;
    std::size_t learntWhenAnswered = 0;
    options.answered = [&](const solver::Hint& hint) {
      answers.push_back(hint);
      learntWhenAnswered = memory.all.size() + memory.any.size();
    };
    const solver::Hint hint = solver::FindHint(grid, from, options);
    EXPECT_EQ(hint.verdict, c.verdict);
    EXPECT_EQ(hint.allCrystals, c.allCrystals);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].verdict, hint.verdict);
    EXPECT_EQ(answers[0].allCrystals, hint.allCrystals);
    EXPECT_EQ(answers[0].remaining, hint.remaining);
    EXPECT_EQ(answers[0].commands, hint.commands);
    EXPECT_EQ(answers[0].states, hint.states);
    if (c.learnsAfter) {
      EXPECT_LT(learntWhenAnswered, memory.all.size() + memory.any.size()) << "learnt after the answer";
    }

    solver::HintWorker worker(false);
    worker.Ask(grid, from, 1);
    std::optional<solver::Hint> taken;
    int ticket = 0;
    for (int wait = 0; wait < 5000 && !taken; ++wait) {
      taken = worker.Take(&ticket);
      if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->verdict, c.verdict);
    EXPECT_EQ(taken->remaining, hint.remaining);
    for (int wait = 0; wait < 5000 && worker.Busy(); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(worker.Take(&ticket).has_value()) << "handed out once";
  }
}

}  // namespace
