// Replays of the player's bests: the moves of each new best stored beside
// it, WATCH YOUR BEST on the completion screen and in the level list only for
// stored moves that still make that best on the level as it is, and watching
// them through the same path as a watched solution.
#include "screens/best_replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "levels/hiscore.h"
#include "levels/share_code.h"
#include "screens/play_help.h"
#include "support/screen_fixture.h"

namespace {

// The crystal is one step left, the key two steps right: the best is L R R R.
const char* const kDetour = "#######\n#*P.K.#\n#######\n";
// The same with the key one step further: L R R R no longer finishes it.
const char* const kDetourMoved = "#######\n#*P..K#\n#######\n";
const char* const kPack = "Tibbit Glenrow 2";
const char* const kLevel = "01 Level";

// WATCH YOUR BEST of the completion screen, without a par (the line under
// the figures at y 250), and of the level list's panel.
constexpr int kCompletedBestX = 592;
constexpr int kCompletedBestY = 264;
constexpr int kListBestX = 600;
constexpr int kListBestY = 290;

class BestReplayTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    CreateStates();
  }
  void TearDown() override {
    ResetPlayHelp();
    ScreenFixture::TearDown();
  }
  void Step(int key) {
    Tap(key);
    Frames(20);
  }
  // Plays the level with the keys; true when the completion screen is up.
  bool PlayRun(const char* level, const std::vector<int>& keys) {
    PlayFromList(level);
    for (const int key : keys) Step(key);
    Frame();
    return iLevelCompleted == 1;
  }
  // Goes on from the completion screen to the list.
  void Continue() {
    Tap(vk::Enter);
    EXPECT_EQ(strActiveState, "LEVELSELECTION");
    SettleFade();
  }
  // The list of the pack as the player comes to it, the pointer on the level's row.
  void ShowList() {
    TLEVELSELECTION::LoadLevelPack();
    TLEVELSELECTION::LoadHiscores();
    strActiveState = "LEVELSELECTION";
    SettleFade();
    Hover(200, 160);
    Frame();
  }
  bool FramesUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i) Frame();
    return done();
  }
  // Watching to the end: the game's moves, and the completion screen of a watched run.
  void ExpectWatchedToTheEnd(int moves) {
    EXPECT_EQ(iWatching, 1);
    ASSERT_TRUE(FramesUntil([] { return iMovesMade >= 1; }));
    EXPECT_TRUE(Drawn("Watching your best: any key takes over"));
    ASSERT_TRUE(FramesUntil([] { return iLevelCompleted == 1; }));
    Frame();
    EXPECT_EQ(iMovesMade, moves);
    EXPECT_EQ(iCrystalsCollected, iCrystalsTotal);
    EXPECT_TRUE(Drawn("Solution shown"));
    EXPECT_TRUE(Drawn("a watched solution is not a best"));
    EXPECT_EQ(iNewHiscore, 0);
  }
};

const std::vector<int> kBest = {vk::Left, vk::Right, vk::Right, vk::Right};
// Six moves: over the key's neighbour and back first.
const std::vector<int> kLonger = {vk::Left, vk::Right, vk::Right, vk::Left, vk::Right, vk::Right};
// Four moves in the end: a step undone on the way.
const std::vector<int> kBestWithAnUndo = {vk::Left,      vk::Right, vk::Right,
                                          vk::Backspace, vk::Right, vk::Right};

TEST_F(BestReplayTest, EachNewBestStoresItsMovesAndAWorseRunLeavesThem) {
  ASSERT_TRUE(PlayRun(kDetour, kLonger));
  EXPECT_EQ(iNewHiscore, 1);
  Continue();
  EXPECT_EQ(ReadHiscore(kPack, kLevel), 6);
  EXPECT_EQ(ReadBestMoves(kPack, kLevel), "LRRLRR");
  // A better run replaces them; the step undone is not among them.
  ASSERT_TRUE(PlayRun(kDetour, kBestWithAnUndo));
  EXPECT_EQ(iMovesMade, 4);
  Continue();
  EXPECT_EQ(ReadHiscore(kPack, kLevel), 4);
  EXPECT_EQ(ReadBestMoves(kPack, kLevel), "LRRR");
  // A worse run, and a run without the crystal, leave best and moves alone.
  for (const auto& keys : {kLonger, std::vector<int>{vk::Right, vk::Right}}) {
    ASSERT_TRUE(PlayRun(kDetour, keys));
    EXPECT_EQ(iNewHiscore, 0);
    Continue();
    EXPECT_EQ(ReadHiscore(kPack, kLevel), 4);
    EXPECT_EQ(ReadBestMoves(kPack, kLevel), "LRRR");
  }
  // The best's own line is as it always was.
  EXPECT_EQ(ReadFileText(HiscoreFile(kPack)), "01 Level=4\r\n");
}

// What is stored decides whether WATCH YOUR BEST is offered; nothing stored
// wrongly ever stops the level or the list.
TEST_F(BestReplayTest, WatchYourBestIsOfferedOnlyForMovesThatStillMakeTheBest) {
  const struct {
    const char* name;
    const char* best;   // the hiscore file's line value, nullptr none
    const char* moves;  // the moves file's value, nullptr none
    const char* level;  // the level file as it is now
    std::vector<int> finish;
    bool offered;
  } cases[] = {
      {"moves that make the best", "4", "LRRR", kDetour, {vk::Right, vk::Right}, true},
      {"no moves (a best of before)", "4", nullptr, kDetour, {vk::Right, vk::Right}, false},
      {"damaged moves", "4", "LR?R", kDetour, {vk::Right, vk::Right}, false},
      {"moves of an older, worse best", "4", "LRRLRR", kDetour, {vk::Right, vk::Right}, false},
      {"moves but no best", nullptr, "LRRR", kDetour, {vk::Right, vk::Right}, false},
      {"the level changed since", "4", "LRRR", kDetourMoved, {vk::Right, vk::Right, vk::Right}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("Media/Hiscores");
    std::filesystem::create_directories("Media/Hiscores");
    if (c.best != nullptr) WriteWholeFile(HiscoreFile(kPack), std::string(kLevel) + "=" + c.best + "\r\n");
    if (c.moves != nullptr)
      WriteWholeFile(BestMovesFile(kPack), std::string(kLevel) + "=" + c.moves + "\r\n");
    // Finished without the crystal: no new best, the stored one is offered.
    ASSERT_TRUE(PlayRun(c.level, c.finish));
    EXPECT_EQ(Drawn("WATCH YOUR BEST"), c.offered);
    Continue();
    ShowList();
    EXPECT_EQ(iHoverLevel, 0);
    EXPECT_EQ(Drawn("WATCH YOUR BEST"), c.offered);
    EXPECT_TRUE(backend().Notices().empty());
  }
}

TEST_F(BestReplayTest, WatchingFromTheCompletionScreenKeepsTheNewBestAndShowsIt) {
  ASSERT_TRUE(PlayRun(kDetour, kBestWithAnUndo));
  ASSERT_EQ(iNewHiscore, 1);
  EXPECT_TRUE(Drawn("WATCH YOUR BEST")) << "a new best can be watched at once";
  ClickAt(kCompletedBestX, kCompletedBestY);
  backend().MoveMouse(780, 20);
  EXPECT_EQ(iLevelCompleted, 0);
  EXPECT_EQ(iMovesMade, 0) << "the level starts again";
  EXPECT_EQ(ReadHiscore(kPack, kLevel), 4) << "the new best was kept before it was watched";
  EXPECT_EQ(ReadBestMoves(kPack, kLevel), "LRRR");
  ExpectWatchedToTheEnd(4);
  // The watched run is no best of its own, and can be watched again (by key).
  Tap(kWatchBestKey);
  EXPECT_EQ(iMovesMade, 0);
  ExpectWatchedToTheEnd(4);
  Continue();
  EXPECT_EQ(ReadHiscore(kPack, kLevel), 4);
}

TEST_F(BestReplayTest, WatchingFromTheListPlaysTheBestWithoutTheInfoBox) {
  std::filesystem::create_directories("Media/Hiscores");
  WriteWholeFile(HiscoreFile(kPack), "01 Level=4\r\n");
  WriteWholeFile(BestMovesFile(kPack), "01 Level=LRRR\r\n");
  WriteLevel(kPack, kLevel, std::string("StartText=Detour|Left first.|\n") + kDetour);
  for (const bool byKey : {true, false}) {
    SCOPED_TRACE(byKey ? "key" : "button");
    ShowList();
    ASSERT_TRUE(Drawn("WATCH YOUR BEST"));
    if (byKey) {
      Tap(kWatchBestKey);
    } else {
      ClickAt(kListBestX, kListBestY);
    }
    ASSERT_EQ(strActiveState, "TESTSTATE");
    EXPECT_EQ(iShowInfo, 0);
    backend().MoveMouse(780, 20);
    ExpectWatchedToTheEnd(4);
    Continue();
  }
  // Any key hands the level to the player, as when watching a solution.
  ShowList();
  Tap(kWatchBestKey);
  backend().MoveMouse(780, 20);
  ASSERT_TRUE(FramesUntil([] { return iMovesMade >= 1; }));
  Tap('A');
  EXPECT_EQ(iWatching, 0);
}

// The list's SHARE: the code of the level in the panel, with your own best
// when it still makes that best, else with the pack's known solution when it
// still finishes the level.
TEST_F(BestReplayTest, ListShareCarriesYourOwnBestElseAProvenSolution) {
  const struct {
    const char* name;
    const char* moves;     // stored beside the best of 4 moves, nullptr none
    const char* solution;  // the pack's known solution, nullptr none
    std::optional<std::string> carried;
    const char* told;
  } cases[] = {
      {"your own best", "LRRR", "LLRRRR", "LRRR", "It carries your own best"},
      {"the pack's solution", nullptr, "LRRR", "LRRR", "It carries a proven solution"},
      {"a known solution that no longer finishes", "LRRLRR", "RR", std::nullopt, "It carries no solution"},
  };
  WriteLevel(kPack, kLevel, std::string("StartText=Detour|Left first.|\n") + kDetour);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("Media/Hiscores");
    std::filesystem::remove_all("Media/Solutions");
    std::filesystem::create_directories("Media/Hiscores");
    std::filesystem::create_directories("Media/Solutions");
    WriteWholeFile(HiscoreFile(kPack), "01 Level=4\r\n");
    if (c.moves != nullptr)
      WriteWholeFile(BestMovesFile(kPack), std::string(kLevel) + "=" + c.moves + "\r\n");
    if (c.solution != nullptr)
      WriteWholeFile("Media/Solutions/Tibbit Glenrow 2.txt", std::string(kLevel) + "=" + c.solution + "\r\n");
    ShowList();
    backend().SetClipboardText("");
    backend().SetKeyHeld(vk::LeftCtrl, true);
    Tap('C');
    backend().SetKeyHeld(vk::LeftCtrl, false);
    Frame();
    const auto shared = DecodeShareCode(backend().GetClipboardText());
    ASSERT_TRUE(shared.has_value()) << shared.message();
    EXPECT_EQ(shared->name, kLevel);
    EXPECT_EQ(shared->level.startText, "Detour|Left first.|");
    EXPECT_EQ(shared->solution, c.carried);
    EXPECT_TRUE(Drawn(c.told));
    EXPECT_EQ(strActiveState, "LEVELSELECTION");
  }
}

}  // namespace
