// `glenrow solve` and `glenrow check`: output, exit statuses, pack listing.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "files/data_paths.h"
#include "levels/level_text.h"
#include "support/headless_fixture.h"
#include "tool/commands.h"
#include "tool/solve_command.h"

namespace {

// The top corridor reaches the key in 4 moves (RRRR) but misses the crystal. Taking the crystal
// means going round the bottom: 2 down, 4 right and 2 up make 8 moves. The tests below spell out
// both counts and the route DDRRRRUU, so a change to this grid has to change them too.
constexpr const char* kSolvable =
    "#######\n"
    "#P...K#\n"
    "#.###.#\n"
    "#..*..#\n"
    "#######\n";
// The corridor is one cell high, so the player cannot get to the crystal without stepping on the
// key first, and no route takes every crystal.
constexpr const char* kCrystalBehindKey = "######\n#P.K*#\n######\n";

struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

// Runs the command inside the test process, with both streams captured. GoogleTest allows one
// capture per stream at a time, so both are ended here before returning, and this must not be
// called while another capture is open.
ToolRun RunGlenrow(const std::vector<std::string>& args) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int code = RunTool(args);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  return {code, out, err};
}

class SolveCommandTest : public HeadlessFixture {
 protected:
  // Writes a level as the game's binary file (or as text when the name ends in .txt).
  std::string Write(const std::string& name, const std::string& text) {
    const auto level = ParseLevelText(text);
    EXPECT_TRUE(level.has_value());
    // The name may include a subfolder, as in "pack/01 Detour"; the tests create that folder
    // before they call this.
    const std::string path = dir_.File(name);
    const auto written = WriteLevelFile(path, *level, LevelFileKindOf(path));
    EXPECT_TRUE(written) << written.message();
    return path;
  }
  TempDir dir_;
};

TEST_F(SolveCommandTest, SolvePrintsOneJsonLine) {
  const std::string path = Write("level", kSolvable);
  const ToolRun run = RunGlenrow({"solve", path});
  EXPECT_EQ(run.code, 0) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["solvable"], true);
  EXPECT_EQ(json["moves"], 8);
  EXPECT_EQ(json["solution"], "DDRRRRUU");
  // The search effort and the time are not fixed by the level, so only their sign and type are
  // checked.
  EXPECT_GT(json["states"].get<long>(), 0);
  EXPECT_TRUE(json["seconds"].is_number());
  EXPECT_FALSE(json.contains("gave_up"));
  EXPECT_EQ(run.out.back(), '\n');
  // The first newline is also the last character, so the output is exactly one line.
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1);

  // The same level with the crystal left out of account: the straight way, 4 moves instead of 8.
  const auto any = nlohmann::json::parse(RunGlenrow({"solve", path, "--any"}).out);
  EXPECT_EQ(any["moves"], 4);
}

TEST_F(SolveCommandTest, SolveReadsTextLevelsToo) {
  const std::string path = Write("level.txt", kCrystalBehindKey);
  const ToolRun run = RunGlenrow({"solve", "--max-states", "1000", path});
  // A level without a solution is still an answer, so solve exits with 0; check gives 1 for the
  // same finding.
  EXPECT_EQ(run.code, 0) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["solvable"], false);
  EXPECT_EQ(json["solution"], "");
}

TEST_F(SolveCommandTest, SolveReportsTheStateLimit) {
  const std::string path = Write("level", kSolvable);
  // Two states are too few to find the 8-move route, so the search stops early.
  const ToolRun run = RunGlenrow({"solve", path, "--max-states", "2"});
  EXPECT_EQ(run.code, 0);
  const auto json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["solvable"], false);
  // Tells a search that was cut short from one that proved there is no solution, since solvable is
  // false in both.
  EXPECT_EQ(json["gave_up"], true);
  EXPECT_NE(run.err.find("--max-states"), std::string::npos);
}

TEST_F(SolveCommandTest, BadArgumentsAndUnreadableFilesExitWithTwo) {
  const std::string path = Write("level", kSolvable);
  // Apart from the missing files, each row uses a readable level, so only the arguments can cause
  // the refusal. The last row shows that check does not take --any, though solve does.
  const std::vector<std::vector<std::string>> bad = {
      {"solve"},
      {"solve", path, path},
      {"solve", path, "--max-states"},
      {"solve", path, "--max-states", "many"},
      {"solve", path, "--max-states", "0"},
      {"solve", path, "--fast"},
      {"solve", dir_.File("missing")},
      {"check", dir_.File("missing")},
      {"check", "--any", path},
  };
  for (const auto& args : bad) {
    const ToolRun run = RunGlenrow(args);
    EXPECT_EQ(run.code, 2) << args.back();
    EXPECT_TRUE(run.out.empty()) << args.back();
    EXPECT_FALSE(run.err.empty()) << args.back();
  }
}

TEST_F(SolveCommandTest, CheckListsAPackAsTheLevelSelectionDoes) {
  std::filesystem::create_directory(dir_.path() / "pack");
  // Written in reverse order, so rows that start with "01 Detour" cannot merely follow the order
  // of creation.
  Write("pack/02 Behind", kCrystalBehindKey);
  Write("pack/01 Detour", kSolvable);
  WriteWholeFile(dir_.File("pack/INFO.txt"), "AUTHOR=Somebody\n");
  const ToolRun run = RunGlenrow({"check", "--json", dir_.File("pack")});
  EXPECT_EQ(run.code, 1);  // one level cannot be finished with every crystal
  const auto rows = nlohmann::json::parse(run.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["level"], "01 Detour");
  EXPECT_EQ(rows[0]["solvable"], true);
  EXPECT_EQ(rows[0]["par"], 8);
  EXPECT_EQ(rows[0]["solution"], "DDRRRRUU");
  EXPECT_GT(rows[0]["states"].get<long>(), 0);
  EXPECT_TRUE(rows[0]["seconds"].is_number());
  EXPECT_EQ(rows[1]["level"], "02 Behind");
  EXPECT_EQ(rows[1]["solvable"], false);
}

TEST_F(SolveCommandTest, CheckPassesWhenEveryLevelCanBeFinished) {
  const std::string a = Write("a", kSolvable);
  const std::string b = Write("b.txt", "#####\n#P.K#\n#####\n");
  const ToolRun run = RunGlenrow({"check", a, b});
  EXPECT_EQ(run.code, 0) << run.err;
  // Searching backwards from position 0 can match only at the start, so this means "begins with
  // LEVEL".
  EXPECT_EQ(run.out.rfind("LEVEL", 0), 0u);  // a table with a header
  EXPECT_NE(run.out.find("DDRRRRUU"), std::string::npos);
  EXPECT_NE(run.out.find("b.txt"), std::string::npos);
}

TEST_F(SolveCommandTest, CheckReportsAnUnreadableLevel) {
  std::filesystem::create_directory(dir_.path() / "pack");
  Write("pack/01 Fine", kSolvable);
  // A folder stands in for an entry that cannot be read as a level. Inside a pack it gets its own
  // row and status 1, while a missing path on the command line gives 2.
  std::filesystem::create_directory(dir_.path() / "pack" / "02 Folder");
  const ToolRun run = RunGlenrow({"check", "--json", dir_.File("pack")});
  EXPECT_EQ(run.code, 1);
  const auto rows = nlohmann::json::parse(run.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1]["level"], "02 Folder");
  EXPECT_EQ(rows[1]["solvable"], false);
  EXPECT_TRUE(rows[1].contains("error"));
}

TEST_F(SolveCommandTest, CheckWithoutAPathChecksTheShippedPacksWhereverTheyLie) {
  DataPaths paths;
  paths.installed = true;
  paths.shipped = dir_.File("share") + "/";
  paths.config = dir_.File("config") + "/";
  paths.userData = dir_.File("data") + "/";
  std::filesystem::create_directories(dir_.path() / "share/Levels/Pack");
  std::filesystem::create_directories(dir_.path() / "share/Levels/User Levels");
  std::filesystem::create_directories(dir_.path() / "data/Levels/User Levels");
  Write("share/Levels/Pack/01 Detour", kSolvable);
  // Neither User Levels folder may be searched: an unsolvable level in either would turn the
  // status below into 1.
  Write("share/Levels/User Levels/Unsolvable", kCrystalBehindKey);
  Write("data/Levels/User Levels/Unsolvable", kCrystalBehindKey);
  WriteWholeFile(dir_.File("share/Levels/a stray file"), "x");
  OverrideDataPaths(paths);
  const ToolRun run = RunGlenrow({"check", "--json"});
  EXPECT_EQ(run.code, 0) << run.err;
  const auto rows = nlohmann::json::parse(run.out);
  ASSERT_EQ(rows.size(), 1u) << "the shipped pack only: no User Levels, no plain file";
  EXPECT_EQ(rows[0]["level"], "01 Detour");
  EXPECT_EQ(rows[0]["path"], dir_.File("share/Levels/Pack") + "/01 Detour");

  // The override still points at this folder, so the second run finds no shipped packs and must
  // exit with 2 rather than pass with nothing checked.
  std::filesystem::remove_all(dir_.path() / "share");
  const ToolRun missing = RunGlenrow({"check"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("shipped level packs"), std::string::npos);
}

}  // namespace
