// Progress the player can see and where they were: the finished and par
// marks of the level rows (with and without a pack's pars), the par in the
// panel, and the pack, page and last level kept in Settings.ini.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "app/settings.h"
#include "levels/hiscore.h"
#include "support/screen_fixture.h"

namespace {

std::string Numbered(int i) { return (i < 10 ? "L0" : "L") + std::to_string(i); }

class ProgressTest : public ScreenFixture {
 protected:
  void MakeLevels(const std::string& pack, int count) {
    for (int i = 0; i < count; ++i) WriteLevel(pack, Numbered(i), "#PK#\n");
  }
  static int RowOf(float y) { return static_cast<int>((y - 160.0f + 21.0f) / 42.0f); }
  // Rows with a check mark (lines right of the row buttons) and rows with a star.
  std::set<int> Finished() {
    std::set<int> rows;
    for (const auto& call : backend().DrawLog())
      if (call.kind == DrawCall::Kind::Line && call.x > 360.0f && call.x < 440.0f) rows.insert(RowOf(call.y));
    return rows;
  }
  std::set<int> AtPar() {
    std::set<int> rows;
    for (const auto& call : ImageDraws("Media/Graphics/Star_yellow.png"))
      if (call.x > 360.0f && call.x < 440.0f) rows.insert(RowOf(call.y));
    return rows;
  }
  // Rows with a dark badge behind a mark, and the badges' centres' x.
  std::set<std::pair<int, float>> Badges() {
    std::set<std::pair<int, float>> at;
    for (const auto& call : backend().DrawLog())
      if (call.kind == DrawCall::Kind::Rect && call.width == 26.0f && call.x > 360.0f && call.x < 440.0f)
        at.insert({RowOf(call.y + 13.0f), call.x + 13.0f});
    return at;
  }
  void ShowLevelList() {
    strActiveState = "LEVELSELECTION";
    backend().MoveMouse(790, 500);  // on no button: a lit button's marks would stand in the gap
    Frame();
  }
};

TEST_F(ProgressTest, RowsMarkFinishedLevelsAndThoseAtPar) {
  MakeLevels("Tibbit Glenrow 2", 5);
  MakeLevels("No Pars", 2);
  std::filesystem::create_directories("Media/Pars");
  WriteWholeFile("Media/Pars/Tibbit Glenrow 2.txt", "L00=4\r\nL01=4\r\nL02=4\r\nL04=4\r\n");
  for (const auto& [level, best] : std::map<std::string, int>{{"L00", 4}, {"L01", 6}, {"L03", 5}})
    WriteHiscore("Tibbit Glenrow 2", level, best);
  WriteHiscore("No Pars", "L00", 1);
  CreateStates();
  ShowLevelList();
  // L00 at par; L01 above it; L02 unplayed; L03 without a par; L04 unplayed.
  EXPECT_EQ(Finished(), (std::set<int>{0, 1, 3}));
  EXPECT_EQ(AtPar(), (std::set<int>{0}));
  // Each mark stands on a dark badge, so its shape shows without its colour.
  EXPECT_EQ(Badges(), (std::set<std::pair<int, float>>{{0, 385.0f}, {0, 415.0f}, {1, 385.0f}, {3, 385.0f}}));
  Hover(200, 160 + 42 * 1);
  EXPECT_TRUE(Drawn("Par: "));
  EXPECT_TRUE(Drawn("4"));
  Hover(200, 160 + 42 * 3);
  EXPECT_FALSE(Drawn("Par: ")) << "a level without a par shows none";

  // A pack without a pars file: finished marks only.
  strCurrentPack = "No Pars";
  TLEVELSELECTION::LoadLevelPack();
  TLEVELSELECTION::LoadHiscores();
  ShowLevelList();
  EXPECT_EQ(Finished(), (std::set<int>{0}));
  EXPECT_TRUE(AtPar().empty());
}

TEST_F(ProgressTest, PlayReturnsToThePackPageAndLevelOfTheLastRun) {
  MakeLevels("Tibbit Glenrow 2", 3);
  MakeLevels("Other", 12);
  CreateStates();
  // Choose the pack, turn to page 2, start its tenth level.
  strActiveState = "LEVELPACKSELECTION";
  Frame();
  ClickAt(200, 160);  // "Other"
  ASSERT_EQ(strCurrentPack, "Other");
  SettleFade();
  strActiveState = "LEVELSELECTION";
  Frame();
  Tap(vk::PageDown);
  ASSERT_EQ(iLevelPage, 2);
  ClickAt(200, 160 + 42);  // L09
  ASSERT_EQ(strActiveState, "TESTSTATE");
  EXPECT_EQ(ReadSettingString("Settings.ini", "LASTPACK"), "Other");
  EXPECT_EQ(ReadSettingString("Settings.ini", "LASTPAGE"), "2");
  EXPECT_EQ(ReadSettingString("Settings.ini", "LASTLEVEL"), "L09");

  // The next run starts where this one left.
  ResetLevelSelectionGlobals();
  RestoreWhereYouWere();
  EXPECT_EQ(strCurrentPack, "Other");
  EXPECT_EQ(iLevelPage, 2);
  EXPECT_EQ(strLastLevel, "L09");
  EXPECT_EQ(iLevelCount, 12);
}

TEST_F(ProgressTest, StrangeSettingsFallBackToTheDefaultPackAndFirstPage) {
  MakeLevels("Tibbit Glenrow 2", 10);
  std::filesystem::create_directories("Media/Levels/Empty");
  WriteWholeFile("Media/Levels/a file", "not a pack\r\n");
  struct Case {
    const char* settings;
    const char* pack;
    int page;
  };
  const Case cases[] = {
      {"LASTPACK=Gone\r\nLASTPAGE=2\r\n", "Tibbit Glenrow 2", 2},
      {"LASTPACK=../Levels/Tibbit Glenrow 2\r\n", "Tibbit Glenrow 2", 1},
      {"LASTPACK=a file\r\n", "Tibbit Glenrow 2", 1},
      {"LASTPACK=.\r\n", "Tibbit Glenrow 2", 1},
      {"LASTPAGE=abc\r\n", "Tibbit Glenrow 2", 1},
      {"LASTPAGE=99\r\n", "Tibbit Glenrow 2", 1},
      {"LASTPAGE=-1\r\n", "Tibbit Glenrow 2", 1},
      {"LASTLEVEL=L09\r\nLASTPAGE=1\r\n", "Tibbit Glenrow 2", 2},
      {"LASTPACK=Empty\r\nLASTPAGE=2\r\n", "Empty", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    WriteWholeFile("Settings.ini", c.settings);
    ResetLevelSelectionGlobals();
    RestoreWhereYouWere();
    EXPECT_EQ(strCurrentPack, c.pack);
    EXPECT_EQ(iLevelPage, c.page);
  }
}

}  // namespace
