// `glenrow analyse`: the figures it gives for small rooms drawn as text, the
// agreement of its two ways of finding trap steps, the room overlap, and its
// usage errors.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "levels/level_text.h"
#include "support/headless_fixture.h"
#include "support/tool_run.h"
#include "tool/analyse_command.h"

namespace {

class AnalyseCommandTest : public HeadlessFixture {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const auto level = ParseLevelText(text);
    EXPECT_TRUE(level.has_value()) << name;
    const std::string path = dir_.File(name);
    const auto written = WriteLevelFile(path, *level, LevelFileKindOf(path));
    EXPECT_TRUE(written) << written.message();
    return path;
  }
  // The analysis of one level file, as JSON.
  nlohmann::json Analyse(const std::string& path, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"analyse", "--json"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(path);
    const ToolRun run = RunGlenrow(args);
    EXPECT_EQ(run.status, 0) << run.err;
    const auto rows = nlohmann::json::parse(run.out, nullptr, false);
    EXPECT_TRUE(rows.is_array() && rows.size() == 1) << run.out;
    return rows.is_array() && !rows.empty() ? rows[0] : nlohmann::json::object();
  }
  TempDir dir_;
};

struct FigureCase {
  const char* what;
  const char* level;
  int par;
  int idle;
  int pushes;
  bool someDead;  // some reachable position cannot be finished
  bool traps;     // the par solution passes a trap step
};

TEST_F(AnalyseCommandTest, FiguresOfSmallRooms) {
  const FigureCase cases[] = {
      // The crate stands aside: the key is three steps away whatever is pushed.
      {"crate aside", "######\n#P..K#\n#....#\n#.C..#\n######\n", 3, 1, 0, false, false},
      // The stone ends the slide over the ice: without it the same commands go elsewhere.
      {"stone stops the slide", "#######\n#P~~~S#\n####.K#\n#######\n", 5, 0, 0, false, false},
      // The crate must reach the target to open the door. Below the target,
      // on the way to the door, a push up takes it off its tile into the
      // corner for good: a trap step.
      {"crate to the door's tile",
       "#######\n"
       "#.....#\n"
       "#P.C.o#\n"
       "#.....#\n"
       "#####D#\n"
       "#####K#\n"
       "#######\n",
       7, 0, 2, true, true},
  };
  for (const FigureCase& c : cases) {
    const auto row = Analyse(Write(std::string(c.what) + ".txt", c.level));
    ASSERT_TRUE(row.value("solvable", false)) << c.what << ": " << row.dump();
    EXPECT_EQ(row["par"], c.par) << c.what;
    EXPECT_EQ(row["idle_blocks"], c.idle) << c.what;
    EXPECT_EQ(row["pushes"], c.pushes) << c.what;
    ASSERT_TRUE(row["dead_share"].is_number()) << c.what;
    EXPECT_EQ(row["dead_share"].get<double>() > 0.0, c.someDead) << c.what;
    EXPECT_EQ(row["trap_steps"].get<int>() > 0, c.traps) << c.what;
    EXPECT_LE(row["any"].get<int>(), row["par"].get<int>()) << c.what;
  }
}

// A block that falls into a hole fills it: counted apart from crates burst by
// a boulder, so a pit level's smashes mean what they mean everywhere else.
TEST_F(AnalyseCommandTest, BlocksDroppedIntoHolesAreFillsNotSmashes) {
  struct Case {
    const char* what;
    const char* level;
    int smashes;
    int fills;
    std::vector<std::string> mechanics;  // present
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"crate into the hole", "#######\n#PC_.K#\n#######\n", 0, 1, {"pit", "fill", "push"}, {"smash"}},
      {"stone into the hole", "#######\n#PS_.K#\n#######\n", 0, 1, {"pit", "fill"}, {"smash"}},
      // The boulder bursts the crate and rolls on into the hole.
      {"boulder through a crate into the hole",
       "#########\n#PB.C_.K#\n#########\n",
       1,
       1,
       {"pit", "fill", "smash", "roll"},
       {}},
      // A hole that is never used still counts as held, not as filled.
      {"hole aside", "#######\n#PC..K#\n#_....#\n#######\n", 0, 0, {"pit"}, {"fill", "smash"}},
      {"no hole", "########\n#PB.C.##\n####.###\n####K###\n########\n", 1, 0, {"smash"}, {"pit", "fill"}},
  };
  for (const Case& c : cases) {
    const auto row = Analyse(Write(std::string(c.what) + ".txt", c.level));
    ASSERT_TRUE(row.value("solvable", false)) << c.what << ": " << row.dump();
    EXPECT_EQ(row["smashes"], c.smashes) << c.what;
    EXPECT_EQ(row["pit_fills"], c.fills) << c.what;
    const auto& mechanics = row["mechanics"];
    for (const auto& m : c.mechanics)
      EXPECT_NE(std::find(mechanics.begin(), mechanics.end(), m), mechanics.end()) << c.what << ": " << m;
    for (const auto& m : c.absent)
      EXPECT_EQ(std::find(mechanics.begin(), mechanics.end(), m), mechanics.end()) << c.what << ": " << m;
  }
}

// A wrong push into the corner ends the level: a trap on the par path. The
// full search and the step-by-step proofs must count the same trap steps.
TEST_F(AnalyseCommandTest, TrapStepsAgreeBetweenFullSearchAndSingleProofs) {
  const std::vector<std::string> levels = {
      // The crate has to go down the shaft; pushed right at the start it is
      // wedged for good.
      "#########\n"
      "#.....DK#\n"
      "#.PC.####\n"
      "###.#\n"
      "###o#\n"
      "#####\n",
      "#######\n"
      "#.....#\n"
      "#P.C.o#\n"
      "#.....#\n"
      "#####D#\n"
      "#####K#\n"
      "#######\n",
  };
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const std::string path = Write("trap" + std::to_string(i) + ".txt", levels[i]);
    const auto full = Analyse(path);
    const auto proofs = Analyse(path, {"--max-positions", "1"});
    ASSERT_TRUE(full.value("solvable", false) && proofs.value("solvable", false)) << levels[i];
    EXPECT_TRUE(full["dead_share"].is_number()) << levels[i];
    EXPECT_EQ(proofs["dead_share"], "too large") << levels[i];
    EXPECT_EQ(full["trap_steps"], proofs["trap_steps"]) << levels[i];
    EXPECT_EQ(proofs["trap_steps_unproven"], 0) << levels[i];
  }
}

TEST_F(AnalyseCommandTest, RoomOverlapComparesOpenCellsAtTheBestShift) {
  const char* room = "#####\n#P~.#\n#.o.#\n#..D#\n#####\n";
  struct Case {
    const char* what;
    const char* other;
    double expected;
  } cases[] = {
      {"the same room", room, 1.0},
      {"moved two cells right and down", "\n\n  #####\n  #P~.#\n  #.o.#\n  #..D#\n  #####\n", 1.0},
      {"objects do not count", "#####\n#.~C#\n#.o*#\n#P.D#\n#####\n", 1.0},
      {"the ice cell now floor", "#####\n#P..#\n#.o.#\n#..D#\n#####\n", 8.0 / 9.0},
      {"half again as large", "#######\n#P~...#\n#.o...#\n#..D..#\n#######\n", 9.0 / 15.0},
      {"all ice", "#####\n#~~~#\n#~~~#\n#~~~#\n#####\n", 1.0 / 9.0},
  };
  const auto a = ParseLevelText(room);
  ASSERT_TRUE(a.has_value());
  for (const Case& c : cases) {
    const auto b = ParseLevelText(c.other);
    ASSERT_TRUE(b.has_value()) << c.what;
    EXPECT_NEAR(RoomOverlap(*a, *b), c.expected, 1e-9) << c.what;
    EXPECT_NEAR(RoomOverlap(*b, *a), c.expected, 1e-9) << c.what << " (the other way round)";
  }
}

TEST_F(AnalyseCommandTest, UsageErrors) {
  const std::string level = Write("l.txt", "#####\n#P.K#\n#####\n");
  const std::vector<std::vector<std::string>> cases = {
      {"analyse", "--frobnicate", level},
      {"analyse", "--max-positions", "0", level},
      {"analyse", "--max-states", "many", level},
      {"analyse", dir_.File("missing")},
  };
  for (const auto& args : cases) {
    const ToolRun run = RunGlenrow(args);
    EXPECT_EQ(run.status, 2) << args[1];
    EXPECT_FALSE(run.err.empty()) << args[1];
  }
}

}  // namespace
