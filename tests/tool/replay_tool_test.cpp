// The glenrow tool's level commands: replay output and exit statuses,
// convert and show.
#include <nlohmann/json.hpp>

#include <iostream>
#include <sstream>

#include "support/level_fixture.h"
#include "support/tool_run.h"
#include "tool/commands.h"
#include "tool/replay.h"

namespace {

class ReplayToolTest : public ToolLevelFixture {};

// The ASSERT checks stand before the steps that rely on them: one line of output before it is
// parsed, five objects before they are indexed.
TEST_F(ReplayToolTest, PrintsTheOutcomeAsOneLineOfJson) {
  const std::string path = Level("level", R"(
#######
#P*.K.#
#..C..#
##D####
)");
  // The player steps from column 1 to the crystal in column 2, then down; the undo brings it back
  // up, and two steps right lead to the key in column 4. The move count runs 1, 2, 1, 2, 3, so the
  // undone step is not counted.
  const ToolRun run = RunGlenrow({"replay", path, "RDZRR"});
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1);
  const auto json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["completed"], true);
  EXPECT_EQ(json["all_crystals"], true);
  EXPECT_EQ(json["moves"], 3);
  EXPECT_EQ(json["keys"], nlohmann::json::array({1, 1}));
  EXPECT_EQ(json["crystals"], nlohmann::json::array({1, 1}));
  // R: frame 1 (collects the crystal), at rest after frame 21; D: frame 22,
  // at rest after 42; Z: frame 43 (the crystal stays collected: it was taken
  // before the undone move); R: frame 44, at rest after 64; R: frame 65
  // starts the step onto the key, which completes the level.
  EXPECT_EQ(json["frames"], 65);
  // Positions are 40 units per cell, counted from the top left: the crate in column 3, row 2
  // stands at 120,80. The list does not follow the rows of the map, as the door of row 3 comes
  // before the crate of row 2.
  const auto objects = json["objects"];
  ASSERT_EQ(objects.size(), 5u);
  EXPECT_EQ(objects[0], nlohmann::json::parse(R"({"id":"CRYSTAL","x":80,"y":40,"dir":0,"visible":0})"));
  EXPECT_EQ(objects[1], nlohmann::json::parse(R"({"id":"DOOR","x":80,"y":120,"dir":0,"visible":1})"));
  EXPECT_EQ(objects[2], nlohmann::json::parse(R"({"id":"CRATE","x":120,"y":80,"dir":0,"visible":1})"));
  EXPECT_EQ(objects[3]["id"], "KEY");
  // The player is still at column 3 (x 120) although the third move is counted, because the replay
  // stops in the frame that starts the step.
  EXPECT_EQ(objects[4], nlohmann::json::parse(R"({"id":"PLAYER","x":120,"y":40,"dir":1,"visible":1})"));
  // Parsed JSON is looked up by name and would hide a changed key order, so the raw text before
  // the objects is compared as well.
  const std::string keys = run.out.substr(0, run.out.find("\"objects\""));
  EXPECT_EQ(keys,
            R"({"completed":true,"all_crystals":true,"moves":3,"keys":[1,1],"crystals":[1,1],"frames":65,)");
}

// The key lies next to the player, so the first R completes the level and the other three are
// dropped: one move, not four.
TEST_F(ReplayToolTest, StopsAtTheCompletingFrameAndIgnoresLaterCommands) {
  const std::string path = Level("level", "#PK...#");
  const auto json = nlohmann::json::parse(RunGlenrow({"replay", path, "RRRR"}).out);
  EXPECT_EQ(json["frames"], 1);
  EXPECT_EQ(json["moves"], 1);
  EXPECT_EQ(json["objects"].back()["x"], 40) << "the player has only just set off";
}

// An empty command string is a valid replay, and a frame still runs, which is what lets the level
// complete.
TEST_F(ReplayToolTest, LevelWithoutKeysCompletesInItsFirstFrame) {
  const std::string path = Level("level", "#P..#");
  const auto json = nlohmann::json::parse(RunGlenrow({"replay", path, ""}).out);
  EXPECT_EQ(json["completed"], true);
  EXPECT_EQ(json["frames"], 1);
  EXPECT_EQ(json["moves"], 0);
}

// The slide crosses two ice cells and ends on the floor behind them: three cells at 20 frames
// each, counted as three moves. A single Z takes all three back.
TEST_F(ReplayToolTest, WaitsForRestBeforeEachCommandAndStepsAtLeastOneFrameAtTheEnd) {
  const std::string path = Level("level", "#P~~.#\n#K...#");
  auto json = nlohmann::json::parse(RunGlenrow({"replay", path, "R"}).out);
  EXPECT_EQ(json["completed"], false);
  EXPECT_EQ(json["moves"], 3);
  EXPECT_EQ(json["frames"], 61) << "frame 1, then the slide ends in frame 61";
  json = nlohmann::json::parse(RunGlenrow({"replay", path, "RZ"}).out);
  EXPECT_EQ(json["moves"], 0);
  EXPECT_EQ(json["frames"], 63) << "the undo in frame 62, one more frame after the last command";
  // The player starts in the top row, so two steps up end at y -80, outside the map. No key is
  // taken, so the last step runs to its end and x reaches 0.
  json = nlohmann::json::parse(RunGlenrow({"replay", path, "UUL"}).out);
  EXPECT_EQ(json["moves"], 3) << "the void is free to walk into";
  EXPECT_EQ(json["objects"].back()["x"], 0);
  EXPECT_EQ(json["objects"].back()["y"], -80);
}

// No wall stands to the right of the boulder, so the push in frame 1 sets it rolling without end.
// The replay then waits kReplayRestLimit frames for rest and gives up before the L.
TEST_F(ReplayToolTest, LevelThatNeverComesToRestExitsWith1AndStillPrints) {
  const std::string path = Level("level", "#PB\n.K.");
  const ToolRun run = RunGlenrow({"replay", path, "RL"});
  EXPECT_EQ(run.status, 1);
  const auto json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["completed"], false);
  EXPECT_EQ(json["moves"], 1) << "the second command was never given";
  EXPECT_EQ(json["frames"], 1 + kReplayRestLimit);
  EXPECT_NE(run.err.find("did not come to rest"), std::string::npos);
}

// The message counts positions from 1, while FirstInvalidCommand counts from 0.
TEST_F(ReplayToolTest, BadInputExitsWith2) {
  const std::string path = Level("level", "#PK#");
  ToolRun run = RunGlenrow({"replay", path, "RUx"});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.out.empty());
  EXPECT_EQ(run.err,
            "glenrow replay: 'x' at position 3 is not a command (U, R, D, L walk; Z undoes; Y redoes)\n");
  run = RunGlenrow({"replay", dir_.File("missing"), "R"});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.out.empty());
  EXPECT_EQ(run.err, "glenrow replay: cannot read the level file '" + dir_.File("missing") + "'\n");
  // Leaving the commands out is an error, unlike passing an empty string.
  EXPECT_EQ(RunGlenrow({"replay", path}).status, 2);
}

// The crate is pushed right, and the player walks round below it to reach the key from underneath.
TEST_F(ReplayToolTest, TextLevelsReplayLikeTheirBinaryFiles) {
  const std::string text = "#PC.K#\n#....#";
  const std::string binary = Level("level", text);
  WriteWholeFile(dir_.File("level.txt"), text);
  const ToolRun a = RunGlenrow({"replay", binary, "RDRRU"});
  const ToolRun b = RunGlenrow({"replay", dir_.File("level.txt"), "RDRRU"});
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.out, b.out);
}

TEST_F(ReplayToolTest, ReplayFunctionMatchesPlayingByHand) {
  // The reusable core: the same positions as frames stepped by hand.
  const TestLevel level = LevelFromText("#PC~~.#\n#.....#\n#K");
  // This plays on the objects already built, without a level file or JSON in between.
  const ReplayResult result = ReplayBuiltLevel(backend(), "RD");
  EXPECT_FALSE(result.restTimeout);
  EXPECT_EQ(result.moves, 2);
  EXPECT_FALSE(result.completed);
  // The D has to wait until the crate has slid over the ice to column 5 (x 200); its own step
  // takes the last 20 frames.
  EXPECT_EQ(result.frames, 64 + 20) << "the crate rests after frame 63, D in 64";
  ASSERT_EQ(result.objects.size(), 3u);
  EXPECT_EQ(result.objects[1].id, "CRATE");
  EXPECT_EQ(result.objects[1].x, 200);
  EXPECT_EQ(result.objects[2].id, "PLAYER");
  EXPECT_EQ(result.objects[2].y, 40);
  EXPECT_EQ(FirstInvalidCommand("UDLRZ"), std::nullopt);
  // Commands are case sensitive: the small u at index 2 is refused.
  EXPECT_EQ(FirstInvalidCommand("UDu"), 2u);
  (void)level;
}

// The text has a start text and a legend entry, so the round trip through the binary file shows
// that both survive along with the cells.
TEST_F(ReplayToolTest, ConvertAndShow) {
  const std::string text = "StartText=Hello|\nLegend 0=1,6,1\n#P0C#\n";
  WriteWholeFile(dir_.File("in.txt"), text);
  ToolRun run = RunGlenrow({"convert", dir_.File("in.txt"), dir_.File("Level01")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFileText(dir_.File("Level01")).size(), 2250u + 17u);
  run = RunGlenrow({"show", dir_.File("Level01")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, text);
  run = RunGlenrow({"convert", dir_.File("Level01"), dir_.File("out.txt")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFileText(dir_.File("out.txt")), text);

  WriteWholeFile(dir_.File("bad.txt"), "#?#\n");
  run = RunGlenrow({"convert", dir_.File("bad.txt"), dir_.File("Level02")});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("bad.txt:1: unknown cell '?'"), std::string::npos) << run.err;
  // A level that fails to parse must leave no output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("Level02")));
  EXPECT_EQ(RunGlenrow({"show", dir_.File("missing")}).status, 2);
  // Here the input is good but the target folder does not exist; a failed write exits with 1,
  // unreadable or bad input with 2.
  EXPECT_EQ(RunGlenrow({"convert", dir_.File("in.txt"), dir_.File("no folder/x")}).status, 1);
}

}  // namespace
