// Hints: `glenrow hint` on small levels drawn as text (the next step, the
// moves still needed, dead ends, a lost crystal, the state cap), redo in
// replays, the hint worker, and hints along every shipped solution.

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/settings.h"
#include "levels/level_file.h"
#include "levels/pars.h"
#include "running/running_level.h"
#include "solver/hint.h"
#include "support/headless_fixture.h"
#include "support/level_fixture.h"
#include "support/tool_run.h"
#include "tool/commands.h"
#include "tool/replay.h"
#include "tool/solve_command.h"

namespace {

class HintTest : public ToolLevelFixture {};

// The key lies behind the cell left of the crate; pushing the crate there
// shuts it in for good. The crystal is in the same kind of nook.
const char* const kNookLevel = R"(
#####
#K#.#
#.C.#
#P..#
#####
)";
const char* const kCrystalNookLevel = R"(
######
#*#..#
#.C..#
#P..K#
######
)";
// Wide open with many crates: far too many positions for a tiny cap.
const char* const kWideLevel = R"(
##########
#P.......#
#.C.C.C..#
#........#
#.C.C.C..#
#........#
#.......K#
##########
)";

struct HintCase {
  const char* name;
  const char* level;
  std::string moves;
  std::vector<std::string> extra;  // more arguments
  bool solvable;
  bool allCrystals;
  std::string next;  // the letters a shortest way may start with
  int remaining;
  bool gaveUp;
};

TEST_F(HintTest, ToolAnswersTheNextStepOrSaysWhyNot) {
  const std::vector<HintCase> cases = {
      {"start", kNookLevel, "", {}, true, true, "U", 2, false},
      {"after a detour", kNookLevel, "RR", {}, true, true, "L", 4, false},
      {"undone detour", kNookLevel, "RRZZ", {}, true, true, "U", 2, false},
      {"crate shut the key in", kNookLevel, "RRUL", {}, false, false, "", 0, false},
      {"crate shut the crystal in", kCrystalNookLevel, "RRUL", {}, true, false, "RD", 3, false},
      {"completed by the moves", kNookLevel, "UU", {}, true, true, "", 0, false},
      {"cap too small", kWideLevel, "", {"--max-states", "3"}, false, false, "", 0, true},
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"hint", Level("level", c.level)};
    if (!c.moves.empty()) args.push_back(c.moves);
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ToolRun run = RunGlenrow(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["solvable"], c.solvable);
    EXPECT_EQ(json["all_crystals"], c.allCrystals);
    const std::string next = json["next"];
    if (c.next.empty()) {
      EXPECT_EQ(next, "");
    } else {
      EXPECT_TRUE(next.size() == 1 && c.next.find(next) != std::string::npos) << next;
    }
    EXPECT_EQ(json["remaining"], c.remaining);
    EXPECT_EQ(json.contains("gave_up"), c.gaveUp) << run.out;
  }
}

TEST_F(HintTest, ToolRefusesBadInput) {
  const std::string path = Level("level", kNookLevel);
  EXPECT_EQ(RunGlenrow({"hint"}).status, 2);
  EXPECT_EQ(RunGlenrow({"hint", path, "RXU"}).status, 2);
  EXPECT_EQ(RunGlenrow({"hint", path, "--max-states", "0"}).status, 2);
  const ToolRun missing = RunGlenrow({"hint", dir_.File("missing")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
}

// Redo re-issues the last undone command and ends where the command did.
struct RedoCase {
  const char* name;
  const char* level;
  std::string moves;
  std::string same;  // a sequence without redo that ends in the same place
};

TEST_F(HintTest, RedoEndsWhereTheUndoneMoveEnded) {
  const char* const room = R"(
#######
#P....#
#.C...#
#....K#
#######
)";
  const char* const ice = R"(
########
#P~~~~.#
#.....K#
########
)";
  const char* const boulder = R"(
#########
#PB...C.#
#.......#
#......K#
#########
)";
  const std::vector<RedoCase> cases = {
      {"RRZY", room, "RRZY", "RR"},
      {"RRZZYY", room, "RRZZYY", "RR"},
      {"RZZYY: nothing more to undo or redo", room, "RZZYY", "R"},
      {"RRZZY", room, "RRZZY", "R"},
      {"a new move clears redo", room, "RRZZDY", "D"},
      {"redo with nothing undone", room, "RY", "R"},
      {"a push", room, "DRZY", "DR"},
      {"a slide on ice", ice, "RZY", "R"},
      {"a boulder roll that smashes a crate", boulder, "RZY", "R"},
  };
  auto* backend = dynamic_cast<HeadlessBackend*>(&Platform());
  ASSERT_NE(backend, nullptr);
  for (const RedoCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Level("level", c.level);
    std::string error;
    const auto redo = ReplayLevelFile(*backend, path, c.moves, &error);
    const auto plain = ReplayLevelFile(*backend, path, c.same, &error);
    ASSERT_TRUE(redo && plain) << error;
    EXPECT_EQ(redo->moves, plain->moves);
    EXPECT_EQ(redo->crystalsCollected, plain->crystalsCollected);
    ASSERT_EQ(redo->objects.size(), plain->objects.size());
    for (std::size_t i = 0; i < redo->objects.size(); ++i) {
      const ReplayObject& a = redo->objects[i];
      const ReplayObject& b = plain->objects[i];
      EXPECT_TRUE(a.x == b.x && a.y == b.y && a.visible == b.visible)
          << a.id << " at " << a.x << "," << a.y << " (" << a.visible << ") vs " << b.x << "," << b.y << " ("
          << b.visible << ")";
    }
  }
}

// On a thread, and in slices taken by Take where the platform has no threads
// for it (the headless platform runs a sliced search whole in one slice).
TEST_F(HintTest, WorkerHandsOutOnlyTheNewestAnswer) {
  const auto level = ParseTestLevel(kNookLevel);
  const solver::Grid grid = SolverGridOf(level);
  const solver::Level model(grid);
  solver::RestState start = model.InitialState();
  solver::RestState aside = start;
  aside.player.x += 1;  // one step right of the start

  for (const bool sliced : {false, true}) {
    SCOPED_TRACE(sliced ? "in slices" : "on a thread");
    solver::HintWorker worker(sliced);
    worker.Hold(true);
    worker.Ask(grid, start, 1);
    worker.Ask(grid, aside, 2);
    EXPECT_TRUE(worker.Busy());
    int ticket = 0;
    EXPECT_FALSE(worker.Take(&ticket).has_value()) << "held: nothing searched yet";
    worker.Hold(false);
    std::optional<solver::Hint> hint;
    for (int i = 0; i < 5000 && !hint; ++i) {
      hint = worker.Take(&ticket);
      if (!hint) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(hint.has_value());
    EXPECT_EQ(ticket, 2) << "the older request was dropped";
    EXPECT_EQ(hint->remaining, 3);
    EXPECT_FALSE(worker.Take(&ticket).has_value()) << "an answer is handed out once";
    // The answer comes out before its search has learnt from it; the search then ends.
    for (int i = 0; i < 5000 && worker.Busy(); ++i) {
      if (sliced) worker.Take(&ticket);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(worker.Busy());
    EXPECT_FALSE(worker.Take(&ticket).has_value()) << "an answer is handed out once";

    worker.Hold(true);
    worker.Ask(grid, start, 3);
    worker.Cancel();
    worker.Hold(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(worker.Take(&ticket).has_value()) << "a cancelled request never answers";
  }
}

// A request made while the level is learnt from its start (here for long:
// the open level has very many positions) is searched beside it at once, and
// ending the worker ends the learning.
TEST_F(HintTest, WorkerAnswersBesideItsPreparation) {
  const solver::Grid grid = SolverGridOf(ParseTestLevel(kWideLevel));
  const solver::Level model(grid);
  const solver::RestState start = model.InitialState();
  const solver::Hint cold = solver::FindHint(grid, start);
  ASSERT_EQ(cold.verdict, solver::Hint::Verdict::Finish);
  solver::HintWorker worker(false);
  worker.Prepare(grid, start);
  worker.Ask(grid, start, 1);
  std::optional<solver::Hint> hint;
  int ticket = 0;
  for (int i = 0; i < 20000 && !hint; ++i) {
    hint = worker.Take(&ticket);
    if (!hint) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(hint.has_value());
  EXPECT_EQ(hint->remaining, cold.remaining);
  EXPECT_EQ(hint->allCrystals, cold.allCrystals);
}

// Learning ahead runs once per level and cap: a learning that ran out of its
// cap is taken up again only when asked with a larger one, and a level learnt
// whole is never learnt again (level play asks twice: a small cap as the
// level starts, the full one at the first request off the known solution).
TEST_F(HintTest, LearningAheadRepeatsOnlyWhatRanOutOfItsCap) {
  const solver::Grid wide = SolverGridOf(ParseTestLevel(kWideLevel));
  const solver::RestState wideStart = solver::Level(wide).InitialState();
  const solver::Grid small = SolverGridOf(ParseTestLevel(R"(
#######
#P...K#
#######
)"));
  const solver::RestState smallStart = solver::Level(small).InitialState();
  solver::HintWorker worker(false);
  const auto settle = [&worker] {
    for (int i = 0; i < 20000 && worker.Preparing(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(worker.Preparing());
  };
  struct Step {
    const char* what;
    bool wideLevel;
    long cap;
    int preparationsAfter;
  };
  const Step steps[] = {
      {"the wide level within a small cap", true, 200, 1},
      {"the same cap again: learnt as far as it goes", true, 200, 1},
      {"a smaller cap: nothing more to learn", true, 100, 1},
      {"a larger cap: learnt again", true, 2000, 2},
      {"a small level", false, 1000, 3},
      {"the small level, learnt whole, with a larger cap", false, solver::kPrepareStateCap, 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    worker.Prepare(step.wideLevel ? wide : small, step.wideLevel ? wideStart : smallStart, step.cap);
    settle();
    EXPECT_EQ(worker.Preparations(), step.preparationsAfter);
  }
}

// A search that shares its thread with the frames is handed back often, and
// the pauses change nothing of what it finds.
TEST_F(HintTest, SearchPausesAlongTheWay) {
  // A crate that cannot move shuts the key in: the search goes through the
  // positions of the other crates until its cap.
  const auto level = ParseTestLevel(R"(
############
#P.........#
#.C.C.C.C..#
#..........#
#.C.C.C.C..#
#.........##
#........CK#
############
)");
  const solver::Grid grid = SolverGridOf(level);
  solver::SolveOptions options;
  options.maxStates = 50000;
  const solver::SolveResult plain = solver::Solve(grid, options);
  long pauses = 0;
  options.pause = [&pauses] { ++pauses; };
  const solver::SolveResult paused = solver::Solve(grid, options);
  EXPECT_TRUE(plain.gaveUp);
  EXPECT_GT(plain.states, 4096) << "the level is too small to show the pauses";
  EXPECT_EQ(pauses, paused.states / 4096);
  EXPECT_EQ(paused.solvable, plain.solvable);
  EXPECT_EQ(paused.moves, plain.moves);
  EXPECT_EQ(paused.solution, plain.solution);
}

// --- the shipped packs -----------------------------------------------------------

std::vector<std::filesystem::path> ShippedPackFolders() {
  std::vector<std::filesystem::path> packs;
  const std::filesystem::path root = SourceDir() / "Media" / "Levels";
  const auto names = ReadDir(root.string());
  if (!names) return packs;
  for (const auto& name : *names)
    if (name != "User Levels" && std::filesystem::is_directory(root / name)) packs.push_back(root / name);
  return packs;
}

// Levels whose whole search from the start stays this small are searched
// from every position along their solution; the rest are checked along the
// known solution only (their searches take seconds each).
constexpr long kSmallLevelStates = 20000;

int DirectionOf(char c) { return static_cast<int>(std::string("URDL").find(c)); }

class ShippedHintTest : public HeadlessFixture {};

// Along every shipped solution, with the real objects: at each resting
// position the known solution answers with the solution's next command and
// par minus the moves made. On the small levels the search agrees on the
// count at every position, and following its next steps from the start
// completes with every crystal in par.
TEST_F(ShippedHintTest, HintsAlongEveryShippedSolution) {
  const auto packs = ShippedPackFolders();
  if (packs.empty()) GTEST_SKIP() << "no level packs under Media/Levels";
  auto* backend = dynamic_cast<HeadlessBackend*>(&Platform());
  ASSERT_NE(backend, nullptr);
  const ScopedWorkingDir cwd(SourceDir());
  int levels = 0, searched = 0;
  for (const auto& folder : packs) {
    const std::string pack = folder.filename().string();
    const auto names = PackLevelNames(folder.string());
    ASSERT_TRUE(names.has_value());
    for (const std::string& name : *names) {
      SCOPED_TRACE(pack + "/" + name);
      const int par = ReadPar(pack, name);
      const std::string solution = ReadKnownSolution(pack, name);
      ASSERT_GT(par, 0) << "no par: run scripts/write_pars.sh";
      ASSERT_FALSE(solution.empty());
      const auto data = ReadLevelFile((folder / name).string(), LevelFileKind::Binary);
      ASSERT_TRUE(data.has_value()) << data.message();
      const solver::Grid grid = SolverGridOf(*data);
      const solver::Level model(grid);
      const auto known = solver::KnownSolution::Follow(grid, solution);
      ASSERT_TRUE(known.has_value()) << "the shipped solution does not finish the level";
      ASSERT_EQ(known->moves(), par);

      solver::HintOptions capped;
      capped.maxStates = kSmallLevelStates;
      const solver::Hint fromStart = solver::FindHint(grid, model.InitialState(), capped);
      const bool small = fromStart.verdict == solver::Hint::Verdict::Finish && !fromStart.crystalsUnsettled;
      if (small) {
        ASSERT_EQ(fromStart.remaining, par);
      }
      ++levels;
      searched += small ? 1 : 0;

      TGAMEOBJECT::RemoveAll();
      LevelDataToGrid(*data);
      BuildLevelObjects();
      for (std::size_t i = 0; i < solution.size(); ++i) {
        const auto at = solver::RestStateOfObjects(model);
        ASSERT_TRUE(at.has_value()) << "not at rest before command " << i;
        const auto hint = known->HintAt(*at);
        ASSERT_TRUE(hint.has_value()) << "off the known path at command " << i;
        EXPECT_EQ(hint->next, DirectionOf(solution[i]));
        EXPECT_EQ(hint->remaining, par - at->moves) << "at command " << i;
        if (small) {
          const solver::Hint found = solver::FindHint(grid, *at);
          EXPECT_EQ(found.verdict, solver::Hint::Verdict::Finish);
          EXPECT_TRUE(found.allCrystals);
          EXPECT_EQ(found.remaining, par - at->moves) << "search at command " << i;
        }
        const ReplayResult step = ReplayBuiltLevel(*backend, std::string(1, solution[i]));
        if (step.completed) break;
      }
      EXPECT_EQ(iMovesMade, par);
      TGAMEOBJECT::RemoveAll();

      if (small) {
        // Follow the search's next step from the start to the end.
        solver::Sim sim(model);
        int moves = 0;
        bool completed = false;
        for (int guard = 0; guard < 2 * par + 10 && !completed; ++guard) {
          const solver::Hint next = solver::FindHint(grid, sim.Save());
          ASSERT_EQ(next.verdict, solver::Hint::Verdict::Finish);
          ASSERT_GE(next.next, 0);
          const solver::StepResult r = sim.Apply(next.next);
          moves += r.moves;
          completed = r.outcome == solver::Outcome::Completed;
          ASSERT_TRUE(completed || r.outcome == solver::Outcome::Rest);
        }
        EXPECT_TRUE(completed);
        EXPECT_EQ(moves, par);
        EXPECT_EQ(sim.crystalsCollected(), model.crystalsTotal());
      }
    }
  }
  std::cout << levels << " levels along their known solution, " << searched
            << " of them searched at every position\n";
}

}  // namespace
