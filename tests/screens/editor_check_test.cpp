// CHECK: the problems a designer sees at once, and the verdict of the search
// on a finishable, an unfinishable and a crystal-short level.
#include "screens/editor_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/level_fixture.h"

namespace {

CheckOutcome Checked(const std::string& text) {
  LevelCheck check;
  check.Start(ParseTestLevel(text));
  for (int waited = 0; waited < 60000; ++waited) {
    if (auto outcome = check.Poll()) return *outcome;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ADD_FAILURE() << "the check never ended";
  return {};
}

TEST(EditorCheckTest, TheSearchSaysWhetherAndHowTheLevelCanBeFinished) {
  struct Case {
    const char* what;
    const char* level;
    const char* verdict;
    bool solution;
  };
  const std::vector<Case> cases = {
      {"finishable", "######\n#P*.K#\n######\n", "Can be finished in 3 moves, every crystal", true},
      // The crystal lies beyond the key: taking the key ends the level first.
      {"crystal-short", "######\n#P.K*#\n######\n", "Can be finished in 2 moves; its 1 crystal cannot be had",
       false},
      // The crate blocks the only way to the key and cannot be pushed.
      {"unfinishable", "######\n#PC#K#\n######\n", "Cannot be finished", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CheckOutcome outcome = Checked(c.level);
    EXPECT_EQ(CheckVerdictText(outcome), c.verdict);
    EXPECT_EQ(!outcome.solution.empty(), c.solution);
  }
}

TEST(EditorCheckTest, ProblemsAreNamedBeforeTheSearch) {
  struct Case {
    const char* what;
    const char* level;
    std::vector<std::string> problems;
  };
  const std::vector<Case> cases = {
      {"sound", "#####\n#PK.#\n#####\n", {}},
      {"no key", "#####\n#P..#\n#####\n", {"No key: the level is finished as soon as it starts"}},
      {"no start", "#####\n#.K.#\n#####\n", {"No player start: the player starts in the top left corner"}},
      {"two starts",
       "#####\n#PKP#\n#####\n",
       {"2 player starts: only the rightmost (then lowest) one counts"}},
      {"door without targets",
       "######\n#PDK.#\n######\n",
       {"Doors but no target tile: the doors never open"}},
      {"too few blocks", "#######\n#PoCoD#\n#K#####\n", {"2 target tiles but 1 block: the doors never open"}},
      {"a target walled off",
       "########\n#PC.D.K#\n###.####\n#o#.#\n###\n",
       {"No block can reach the target tile at (1, 3)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LevelProblems(ParseTestLevel(c.level)), c.problems);
  }
}

}  // namespace
