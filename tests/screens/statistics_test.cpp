// The player's figures (moves, undos, hints, time played) counted in play,
// kept in their own file across runs of the game, and shown on the
// STATISTICS page; the status bar's UNDO, RESTART and HINT buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/data_paths.h"
#include "levels/statistics.h"
#include "screens/menu_state.h"
#include "screens/play_bar_buttons.h"
#include "screens/play_help.h"
#include "screens/play_statistics.h"
#include "support/screen_fixture.h"

namespace {

// Three steps right reach the key.
const char* const kLongLevel = "######\n#P..K#\n######\n";

class StatisticsTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    ResetPlayStatistics();
    WriteLevel("Tibbit Glenrow 2", "01 Long", kLongLevel);
    CreateStates();
    strActiveState = "LEVELSELECTION";
    Frame();
  }
  void TearDown() override {
    ResetPlayHelp();
    ResetPlayStatistics();
    ScreenFixture::TearDown();
  }
  void StartLevel() {
    ClickAt(200, 160);
    ASSERT_EQ(strActiveState, "TESTSTATE");
    if (iShowInfo != 0) Tap(vk::Enter);
    backend().MoveMouse(780, 300);
    SettleFade();
  }
  void Step(int key) {
    Tap(key);
    Frames(20);
  }
  void ClickBar(BarButton button) {
    int x = 0;
    int y = 0;
    BarButtonCentre(button, x, y);
    ClickAt(x, y);
    backend().MoveMouse(780, 300);
    Frames(20);
  }
};

TEST_F(StatisticsTest, CountedInPlayAndKeptAcrossARestartOfTheGame) {
  StartLevel();
  Step(vk::Right);
  Step(vk::Right);
  Step(vk::Backspace);
  Tap(kHintKey);
  Frames(120);
  // Figures are written when the run ends, not at every move.
  EXPECT_FALSE(std::filesystem::exists(StatisticsFile()));
  Tap('R');
  ASSERT_TRUE(std::filesystem::exists(StatisticsFile()));
  PlayStatistics stored = ReadStatistics();
  EXPECT_EQ(stored.moves, 2);
  EXPECT_EQ(stored.undos, 1);
  EXPECT_EQ(stored.hints, 1);
  EXPECT_GE(stored.seconds, 2) << "about three seconds of frames at 60 a second";
  // A second run adds to the first.
  Step(vk::Right);
  Tap('R');
  EXPECT_EQ(ReadStatistics().moves, 3);

  // A new run of the game reads them back on the STATISTICS page.
  ResetPlayStatistics();
  strActiveState = "MENUSTATE";
  strMenuPage = "OPTIONS";
  Frame();
  ClickAt(400, 550);
  ASSERT_EQ(strMenuPage, "STATISTICS");
  Frame();
  EXPECT_TRUE(Drawn("Moves made"));
  EXPECT_TRUE(Drawn("3"));
  EXPECT_TRUE(Drawn("Tibbit Glenrow 2"));
  EXPECT_TRUE(Drawn("0 of 1 finished, 0 starred"));
  Tap(vk::Escape);
  EXPECT_EQ(strMenuPage, "OPTIONS");
}

TEST_F(StatisticsTest, ABrokenFileReadsAsZerosAndIsMendedByTheNextStore) {
  struct Case {
    const char* content;
    long long moves;
    long long undos;
  };
  const Case cases[] = {
      {"MOVES=12\nUNDOS=3\n", 12, 3},
      {"MOVES=-4\nUNDOS=x\n", 0, 0},
      {"\x01\x02garbage\xff", 0, 0},
      {"MOVES=99999999999999999999\nUNDOS=7\r\n", 0, 7},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    std::filesystem::create_directories(HiscoreFolder());
    WriteWholeFile(StatisticsFile(), c.content);
    const PlayStatistics read = ReadStatistics();
    EXPECT_EQ(read.moves, c.moves) << c.content;
    EXPECT_EQ(read.undos, c.undos) << c.content;
    ASSERT_TRUE(AddStatistics({1, 1, 0, 0}));
    EXPECT_EQ(ReadStatistics().moves, c.moves + 1) << c.content;
  }
  // A folder in the file's place: zeros, and a store that says why it failed.
  std::filesystem::remove(StatisticsFile());
  std::filesystem::create_directories(StatisticsFile());
  EXPECT_EQ(ReadStatistics().moves, 0);
  const auto stored = AddStatistics({1, 0, 0, 0});
  EXPECT_FALSE(stored);
  EXPECT_FALSE(stored.message().empty());
}

TEST_F(StatisticsTest, StatusBarButtonsUndoRestartAndHint) {
  StartLevel();
  Step(vk::Right);
  Step(vk::Right);
  ASSERT_EQ(iMovesMade, 2);
  ClickBar(BarButton::Undo);
  EXPECT_EQ(iMovesMade, 1);
  ClickBar(BarButton::Hint);
  EXPECT_TRUE(iHintThinking != 0 || !strHintText.empty()) << "a hint is on its way";
  ClickBar(BarButton::Restart);
  SettleFade();
  EXPECT_EQ(iMovesMade, 0);
  EXPECT_EQ(strActiveState, "TESTSTATE");
  // The name and key show above the bar while the pointer is on a button.
  int x = 0;
  int y = 0;
  BarButtonCentre(BarButton::Undo, x, y);
  Hover(x, y);
  Frame();
  EXPECT_TRUE(Drawn("UNDO (Backspace)"));
  // Out of the window: nothing stays lit.
  backend().PointerLeavesWindow();
  Frames(2);
  EXPECT_FALSE(Drawn("UNDO (Backspace)"));
  // Held on the bar, the left button never walks Tibbit down.
  backend().MoveMouse(400, 590);
  backend().SetButtonHeld(kMouseLeft, true);
  Frames(30);
  backend().SetButtonHeld(kMouseLeft, false);
  EXPECT_EQ(iMovesMade, 0);
}

}  // namespace
