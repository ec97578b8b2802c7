// The two list screens: the level selection and the level pack selection.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/settings.h"
#include "files/data_paths.h"
#include "game/program.h"
#include "levels/hiscore.h"
#include "screens/level_pack_selection.h"
#include "screens/level_selection.h"
#include "support/screen_fixture.h"

namespace {

// Two digits keep the names in number order when they are sorted as text: "L09" comes before
// "L10", where "L9" would come after it.
std::string Numbered(int i) { return (i < 10 ? "L0" : "L") + std::to_string(i); }

// The helpers below read the list and the panel back from the texts of the last drawn frame, so a
// frame must be drawn after a change before they are asked.
class SelectionTest : public ScreenFixture {
 protected:
  void MakeLevels(const std::string& pack, int count) {
    for (int i = 0; i < count; ++i) WriteLevel(pack, Numbered(i), "#PK#\n");
  }
  // Labels of the list rows drawn in the last frame (buttons at x = 200).
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (const auto& call : Texts()) {
      if (call.text == "Exit") continue;
      // A label is placed by its left edge, so half its width is added to get back to the centre
      // of its button.
      const float centre = call.x + static_cast<float>(TextWidth(call.text) / 2);
      if (centre == 200.0f && call.y < 500.0f) rows.push_back(call.text);
    }
    return rows;
  }
  std::string PageLine() {
    // With position 0, rfind matches at the beginning of the text only, so the labels "Next Page"
    // and "Previous Page" are passed over.
    for (const auto& call : Texts())
      if (call.text.rfind("Page: ", 0) == 0) return call.text;
    return "";
  }
  // The value beside the panel's label, at (545, 185) or just after the label.
  std::string PanelValue() {
    for (const auto& call : Texts()) {
      if (call.y != 185.0f || call.x == 445.0f) continue;
      // EXPECT_GE records a failure and goes on. ASSERT_GE would not compile here, as it returns
      // without a value from a function that gives back a string.
      EXPECT_GE(call.x, 545.0f);
      return call.text;
    }
    return "<none>";
  }
  std::string PanelName() {
    for (const auto& call : Texts())
      if (call.y == 150.0f) return call.text;
    return "<none>";
  }
};

struct PagingCase {
  int entries;
  int pages;
  // Read at index page - 1, so it needs an entry for each of the pages.
  std::vector<int> rowsPerPage;
};

class LevelPaging : public SelectionTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(LevelPaging, EightRowsAPageWithPageButtons) {
  const PagingCase c = GetParam();
  MakeLevels("Tibbit Glenrow 2", c.entries);
  CreateStates();
  strActiveState = "LEVELSELECTION";
  backend().MoveMouse(10, 10);
  Frame();
  EXPECT_EQ(iLevelCount, c.entries);
  EXPECT_EQ(iLevelPages, c.pages);
  // The list opens on page 1 and each pass but the last ends with a click on Next Page, which
  // keeps page and iLevelPage in step. The next pass reads the rows that ClickAt left drawn.
  for (int page = 1; page <= c.pages; ++page) {
    ASSERT_EQ(iLevelPage, page);
    const auto rows = Rows();
    ASSERT_EQ(static_cast<int>(rows.size()), c.rowsPerPage[page - 1]) << "page " << page;
    // With 17 levels, page 3 begins at (3 - 1) * 8 + 0 = 16, which is "L16".
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(rows[i], Numbered((page - 1) * 8 + static_cast<int>(i)));
    EXPECT_EQ(PageLine(), "Page: " + std::to_string(page) + " of " + std::to_string(c.pages));
    EXPECT_EQ(Drawn("Previous Page"), page > 1);
    EXPECT_EQ(Drawn("Next Page"), page < c.pages);
    if (page < c.pages) ClickAt(600, 456);
  }
  // The last row of the last page sits at its row's place.
  if (c.entries == 17) {
    // L16 is alone on page 3 and so takes the first row, centred at y = 160: a short page starts
    // at the top like a full one.
    const DrawCall* last = FindText("L16");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->y, 160.0f - static_cast<float>(TextHeight("L16") / 2) + 1.0f);
  }
  // The place of the Previous Page button. From page 3 of 3 it leads to page 2; with a single page
  // no button is drawn, and the click must leave the page at 1.
  ClickAt(600, 414);
  EXPECT_EQ(iLevelPage, c.pages > 1 ? c.pages - 1 : 1);
}

// The counts lie on both sides of a page break: 8 fills one page and 9 opens a second with one
// row, 16 and 17 do the same one page on, and 3 leaves the only page part empty.
INSTANTIATE_TEST_SUITE_P(Counts, LevelPaging,
                         ::testing::Values(PagingCase{8, 1, {8}}, PagingCase{9, 2, {8, 1}},
                                           PagingCase{16, 2, {8, 8}}, PagingCase{17, 3, {8, 8, 1}},
                                           PagingCase{3, 1, {3}}));

class PackPaging : public SelectionTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(PackPaging, EightRowsAPageWithPageButtons) {
  const PagingCase c = GetParam();
  // The default pack goes too, so that iPackCount equals the number of folders made here.
  std::filesystem::remove_all("Media/Levels");
  for (int i = 0; i < c.entries; ++i) std::filesystem::create_directories("Media/Levels/" + Numbered(i));
  // The current pack must exist before CreateStates, because a missing one ends the program (see
  // MissingDefaultPackEndsTheProgramWithStatusOne). An empty folder is enough.
  strCurrentPack = "L00";
  CreateStates();
  strActiveState = "LEVELPACKSELECTION";
  backend().MoveMouse(10, 10);
  Frame();
  EXPECT_EQ(iPackCount, c.entries);
  EXPECT_EQ(iPackPages, c.pages);
  for (int page = 1; page <= c.pages; ++page) {
    const auto rows = Rows();
    ASSERT_EQ(static_cast<int>(rows.size()), c.rowsPerPage[page - 1]) << "page " << page;
    EXPECT_EQ(PageLine(), "Page: " + std::to_string(page) + " of " + std::to_string(c.pages));
    EXPECT_EQ(Drawn("Next Page"), page < c.pages);
    if (page < c.pages) ClickAt(600, 456);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, PackPaging,
                         ::testing::Values(PagingCase{8, 1, {8}}, PagingCase{9, 2, {8, 1}},
                                           PagingCase{16, 2, {8, 8}}, PagingCase{17, 3, {8, 8, 1}}));

TEST_F(SelectionTest, HoveredLevelShowsItsBestOrNone) {
  MakeLevels("Tibbit Glenrow 2", 6);
  std::filesystem::create_directories("Media/Hiscores");
  // 99999 is still shown while 100000 gives "None", "abc" is shown as it stands, and an empty
  // value counts as no best; L05 has no line at all. The file is written before CreateStates
  // because the test does not call LoadHiscores afterwards.
  WriteWholeFile(HiscoreFile("Tibbit Glenrow 2"), "L00=57\r\nL01=100000\r\nL02=99999\r\nL03=abc\r\nL04=\r\n");
  CreateStates();
  strActiveState = "LEVELSELECTION";
  const std::pair<int, const char*> cases[] = {{0, "57"},  {1, "None"}, {2, "99999"},
                                               {3, "abc"}, {4, "None"}, {5, "None"}};
  for (const auto& [row, shown] : cases) {
    // Rows are 42 pixels apart with the first centred at y = 160, so row 5 is hovered at y = 370.
    Hover(200, 160 + 42 * row);
    EXPECT_EQ(iHoverLevel, row);
    EXPECT_EQ(PanelName(), Numbered(row));
    EXPECT_EQ(PanelValue(), shown) << row;
    EXPECT_TRUE(Drawn("Hiscore: "));
  }
  // Moving away keeps the last hovered level in the panel.
  Hover(700, 550);
  EXPECT_EQ(PanelName(), "L05");
}

TEST_F(SelectionTest, HoveredPackShowsItsAuthorOrNone) {
  std::filesystem::create_directories("Media/Levels/Authored");
  WriteWholeFile("Media/Levels/Authored/INFO.txt", "AUTHOR=QX\r\n");
  std::filesystem::create_directories("Media/Levels/No Author");
  WriteWholeFile("Media/Levels/No Author/INFO.txt", "TITLE=Nothing\r\n");
  // An INFO.txt directly in the levels folder belongs to no pack: it must not be listed, nor lend
  // its author to a pack without one.
  WriteWholeFile("Media/Levels/INFO.txt", "AUTHOR=ignored\r\n");
  std::filesystem::create_directories("Media/Levels/info.txt");
  CreateStates();
  strActiveState = "LEVELPACKSELECTION";
  Frame();
  // The four folders are sorted without regard to case: "info.txt" stands before "No Author",
  // though by character codes small letters would come last.
  ASSERT_EQ(iPackCount, 4);
  EXPECT_EQ(strPackNames[0], "Authored");
  EXPECT_EQ(strPackNames[1], "info.txt") << "only the exact name INFO.txt is left out";
  EXPECT_EQ(strPackNames[2], "No Author");
  EXPECT_EQ(strPackNames[3], "Tibbit Glenrow 2");
  // Row 2 has an INFO.txt without an AUTHOR line, and for row 3 this test writes no INFO.txt; both
  // read "None".
  const std::pair<int, const char*> cases[] = {{0, "QX"}, {2, "None"}, {3, "None"}};
  for (const auto& [row, shown] : cases) {
    Hover(200, 160 + 42 * row);
    EXPECT_EQ(PanelName(), strPackNames[row]);
    EXPECT_EQ(PanelValue(), shown) << row;
    EXPECT_TRUE(Drawn("Author: "));
  }
}

TEST_F(SelectionTest, ChoosingAPackReturnsToTheMenuWithItsLevels) {
  MakeLevels("Tibbit Glenrow 2", 9);
  WriteLevel("Other", "Only One", "#PK#\n");
  CreateStates();
  // Page 2 exists for the nine levels of the first pack but not for the single level of "Other",
  // so the choice has to set the page back to 1.
  iLevelPage = 2;
  strActiveState = "LEVELPACKSELECTION";
  Frame();
  ASSERT_EQ(strPackNames[0], "Other");
  ClickAt(200, 160);
  EXPECT_EQ(strActiveState, "MENUSTATE");
  EXPECT_EQ(strCurrentPack, "Other");
  EXPECT_EQ(iLevelPage, 1);
  EXPECT_EQ(iLevelCount, 1);
  EXPECT_EQ(strLevelFiles[0], "Only One");
  SettleFade();
  ClickAt(400, 200);  // PLAY!
  EXPECT_EQ(strActiveState, "LEVELSELECTION");
  backend().MoveMouse(10, 10);
  Frame();
  EXPECT_EQ(Rows(), std::vector<std::string>{"Only One"});
}

TEST_F(SelectionTest, ExitButtonsLeadToTheMenu) {
  CreateStates();
  for (const char* screen : {"LEVELSELECTION", "LEVELPACKSELECTION"}) {
    strActiveState = screen;
    Frame();
    ClickAt(200, 550);
    EXPECT_EQ(strActiveState, "MENUSTATE") << screen;
    EXPECT_EQ(iFadeActive, 1);
    // With the fade left running, iFadeActive could still be 1 in the second pass, and the check
    // would say nothing about the second button.
    SettleFade();
  }
}

TEST_F(SelectionTest, LevelFileDeletedBeforeItsClick) {
  MakeLevels("Tibbit Glenrow 2", 2);
  CreateStates();
  strActiveState = "LEVELSELECTION";
  Frame();
  // A marker value: the failed load must leave it as it is.
  strCurrentLevelFile = "previous";
  std::filesystem::remove("Media/Levels/Tibbit Glenrow 2/L01");
  ClickAt(200, 202);
  EXPECT_EQ(strActiveState, "LEVELSELECTION");
  ASSERT_EQ(backend().Notices().size(), 1u);
  EXPECT_EQ(backend().Notices()[0], "Couldnt load a level file from: 'Media/Levels/Tibbit Glenrow 2/L01' ");
  // The index moves to the clicked row even though the load fails, while strCurrentLevelFile keeps
  // its old value. After a failure the two do not name the same level.
  EXPECT_EQ(iCurrentLevel, 1);
  EXPECT_EQ(strCurrentLevelFile, "previous");
  EXPECT_TRUE(liGameObjects.empty());
  // The next frames work normally, and the other level still starts.
  Frames(3);
  ClickAt(200, 160);
  EXPECT_EQ(strActiveState, "TESTSTATE");
  EXPECT_EQ(strCurrentLevelFile, "Media/Levels/Tibbit Glenrow 2/L00");
}

TEST_F(SelectionTest, LockedLevelsAreGreyAndDoNotStart) {
  MakeLevels("Tibbit Glenrow 2", 3);
  CreateStates();
  // With one level unlocked, index 0 (L00) can be started and index 1 (L01) cannot.
  iLevelsUnlocked = 1;
  strActiveState = "LEVELSELECTION";
  backend().MoveMouse(10, 10);
  Frame();
  const DrawCall* open = FindText("L00");
  const DrawCall* locked = FindText("L01");
  ASSERT_NE(open, nullptr);
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ(open->color.r, 255);
  EXPECT_EQ(locked->color.r, 100);
  ClickAt(200, 202);
  EXPECT_EQ(strActiveState, "LEVELSELECTION");
}

TEST_F(SelectionTest, EmptyPackShowsOnePageAndNone) {
  CreateStates();
  strActiveState = "LEVELSELECTION";
  Frame();
  EXPECT_EQ(iLevelCount, 0);
  // No levels still make one page, so page 1 stays in range.
  EXPECT_EQ(iLevelPages, 1);
  EXPECT_TRUE(Rows().empty());
  // No level under the pointer: the panel shows no entry at all.
  EXPECT_EQ(PanelName(), "<none>");
  EXPECT_EQ(PanelValue(), "<none>");
}

TEST_F(SelectionTest, NamesWithLineBreaksAreNotListed) {
  MakeLevels("Tibbit Glenrow 2", 1);
  // Bests are kept in lines such as "L00=57" and the last pack as "LASTPACK=Other"; a line break
  // in a name would cut such a line in two.
  WriteWholeFile("Media/Levels/Tibbit Glenrow 2/Bad\nName", "x");
  std::filesystem::create_directories("Media/Levels/Bad\nPack");
  CreateStates();
  EXPECT_EQ(iLevelCount, 1);
  EXPECT_EQ(strLevelFiles[0], "L00");
  EXPECT_EQ(iPackCount, 1);
  EXPECT_EQ(strPackNames[0], "Tibbit Glenrow 2");
}

// A level name with a "=" would share its best score line with the level
// named by its beginning; it is left out. Pack names are no keys and stay.
TEST_F(SelectionTest, LevelNamesHoldingAnEqualsSignAreNotListed) {
  MakeLevels("Tibbit Glenrow 2", 1);
  WriteWholeFile("Media/Levels/Tibbit Glenrow 2/L00=b", "x");
  std::filesystem::create_directories("Media/Levels/x=y");
  CreateStates();
  EXPECT_EQ(iLevelCount, 1);
  EXPECT_EQ(strLevelFiles[0], "L00");
  EXPECT_EQ(iPackCount, 2);
  EXPECT_EQ(strPackNames[1], "x=y");
}

TEST_F(SelectionTest, MissingDefaultPackEndsTheProgramWithStatusOne) {
  std::filesystem::remove_all("Media/Levels/Tibbit Glenrow 2");
  // This call stands outside the try block, so the exit caught below can only come from
  // TLEVELSELECTION::Create. The exit arrives as an exception, which lets the test go on and check
  // the notice.
  TTESTSTATE::Create();
  try {
    TLEVELSELECTION::Create();
    FAIL() << "the program goes on without its default pack";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 1);
  }
  EXPECT_EQ(backend().Notices(), std::vector<std::string>{"Failed to read level directory!"});
}

TEST_F(SelectionTest, PlainFileInTheLevelsFolderIsNoPack) {
  WriteWholeFile("Media/Levels/a stray file", "x");
  CreateStates();
  strActiveState = "LEVELPACKSELECTION";
  Frame();
  ASSERT_EQ(iPackCount, 1);
  EXPECT_EQ(strPackNames[0], "Tibbit Glenrow 2");
  // Counts the debug lines that name the file. A total of 1 shows that the skipped file is
  // reported, and not again for the frame drawn after CreateStates.
  int told = 0;
  for (const auto& line : backend().DebugLines()) told += line.find("a stray file") != std::string::npos;
  EXPECT_EQ(told, 1);
  ClickAt(200, 160);  // the one row is the real pack
  EXPECT_TRUE(backend().Notices().empty());
  EXPECT_EQ(strCurrentPack, "Tibbit Glenrow 2");
}

TEST_F(SelectionTest, InstalledGameListsThePlayersPacksAndWritesOnlyIntoThePlayersFolders) {
  // The roots end in "/" because names are joined straight on to them, as in root + "Levels/".
  DataPaths paths;
  paths.installed = true;
  paths.shipped = dir.File("share/tibbit-glenrow-2") + "/";
  paths.config = dir.File("config/tibbit-glenrow-2") + "/";
  paths.userData = dir.File("data/tibbit-glenrow-2") + "/";
  const auto level = ParseLevelText("#PK#\n");
  ASSERT_TRUE(level.has_value());
  // Writes a pack under the given root; an empty author leaves INFO.txt out.
  auto pack = [&](const std::string& root, const std::string& name, const std::vector<std::string>& levels,
                  const std::string& author) {
    std::filesystem::create_directories(root + "Levels/" + name);
    for (const auto& file : levels)
      WriteWholeFile(root + "Levels/" + name + "/" + file, LevelFileBytes(*level));
    if (!author.empty()) WriteWholeFile(root + "Levels/" + name + "/INFO.txt", "AUTHOR=" + author + "\r\n");
  };
  pack(paths.shipped, "Tibbit Glenrow 2", {"01 Shipped"}, "Maker");
  // "Shared" lies under both roots with different levels, which tells the copies apart later: two
  // levels with U1 second are the player's pack alone, while a mixture with S0 would make three.
  pack(paths.shipped, "Shared", {"S0"}, "Maker");
  pack(paths.userData, "Shared", {"U0", "U1"}, "Player");
  pack(paths.userData, "Mine", {"M0"}, "");
  // Must come before CreateStates, which already reads the levels of the current pack.
  OverrideDataPaths(paths);

  CreateStates();
  EXPECT_EQ(iLevelCount, 1) << "the default pack is the shipped one";
  strActiveState = "LEVELPACKSELECTION";
  Frame();
  ASSERT_EQ(iPackCount, 3);
  EXPECT_EQ((std::vector<std::string>{strPackNames[0], strPackNames[1], strPackNames[2]}),
            (std::vector<std::string>{"Mine", "Shared", "Tibbit Glenrow 2"}));
  Hover(200, 160 + 42);
  EXPECT_EQ(PanelValue(), "Player") << "the player's pack shows instead of the shipped one";
  ClickAt(200, 160 + 42);
  EXPECT_EQ(strCurrentPack, "Shared");
  ASSERT_EQ(iLevelCount, 2);
  EXPECT_EQ(strLevelFiles[1], "U1");

  EXPECT_EQ(WriteHiscore("Shared", "U0", 7), 1);
  // The player's "Shared" keeps its bests apart from the shipped pack's.
  EXPECT_EQ(ReadFileText(paths.userData + "Hiscores/Own packs/Shared.dat"), "U0=7\r\n");
  EXPECT_FALSE(std::filesystem::exists(paths.userData + "Hiscores/Shared.dat"));
  // Reads the bests again, so that the list's own copy holds the 7 just written; index 0 is U0.
  TLEVELSELECTION::LoadHiscores();
  EXPECT_EQ(strLevelHiscores[0], "7");

  SettleFade();  // back in the main menu: OPTIONS, SOUNDS, ON
  ClickAt(400, 300);
  ClickAt(400, 200);
  ClickAt(400, 200);
  // LASTPACK and LASTPAGE were stored when the pack was chosen, SOUNDS by the menu clicks.
  // LASTLEVEL is absent because no level was started.
  EXPECT_EQ(ReadFileText(paths.config + "Settings.ini"), "LASTPACK=Shared\r\nLASTPAGE=1\r\nSOUNDS=1\r\n");
  EXPECT_FALSE(std::filesystem::exists("Settings.ini"));
  EXPECT_FALSE(std::filesystem::exists(paths.shipped + "Hiscores"));
}

}  // namespace

namespace {

// Where the player was (pack, page, level) cannot be kept when the settings
// file cannot be written: the player is told once a run, as with options and
// bests, and play goes on.
TEST_F(SelectionTest, WhereYouWereThatCannotBeSavedIsToldOnce) {
  MakeLevels("Tibbit Glenrow 2", 10);
  WriteLevel("Other", "Only One", "#PK#\n");
  CreateStates();
  // A folder under the file's name makes every save fail. It is made after CreateStates, so the
  // states are created without meeting it.
  std::filesystem::create_directory("Settings.ini");
  strActiveState = "LEVELSELECTION";
  Frame();
  ClickAt(200, 160);
  EXPECT_EQ(strActiveState, "TESTSTATE") << "the level starts all the same";
  const std::vector<std::string> told{
      "Could not save where you were: Settings.ini cannot be read: not a regular file"};
  EXPECT_EQ(backend().Notices(), told);
  strActiveState = "LEVELSELECTION";
  SettleFade();
  ClickAt(600, 456);  // Next Page
  EXPECT_EQ(iLevelPage, 2);
  // This start and the pack choice below each give a new place to save, so the single notice at
  // the end shows that later failures stay quiet.
  ClickAt(200, 160);
  EXPECT_EQ(strActiveState, "TESTSTATE");
  strActiveState = "LEVELPACKSELECTION";
  SettleFade();
  ClickAt(200, 160);
  EXPECT_EQ(strCurrentPack, "Other");
  EXPECT_EQ(backend().Notices(), told) << "told once a run";
  EXPECT_TRUE(std::filesystem::is_directory("Settings.ini"));
}

}  // namespace
