/*
 * Scans temporary folders with ScanFolderNames and checks the count it returns, the sorted names
 * it leaves in the list and the lines it prints. A path that cannot be listed gives -1, and
 * ListEntry answers an index outside the list with an empty string. The remaining tests cover the
 * notice and exit for an unreadable level folder, and where the panel places a value beside its
 * label.
 */
#include "screens/list_screen.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game/program.h"
#include "support/headless_fixture.h"

namespace {

class ListScreenTest : public HeadlessFixture {
 protected:
  void Touch(const std::string& name) { WriteWholeFile(dir.File(name), "x"); }
  TempDir dir;
  NameList names;
};

TEST_F(ListScreenTest, LeavesOutInfoFileButKeepsOtherCases) {
  Touch("INFO.txt");
  Touch("info.txt");
  Touch("02 Second");
  Touch("01 First");
  std::filesystem::create_directory(dir.path() / "A folder");
  // Old entries must not survive a shorter scan: past the four names found, entries up to at least
  // 998 have to be readable and empty.
  names.assign(2000, "stale");
  // Folders count as entries, and capitals sort before small letters. Only the exact spelling
  // INFO.txt is left out, so the test needs a file system that keeps INFO.txt and info.txt apart.
  ASSERT_EQ(ScanFolderNames(dir.path().string() + "/", names), 4);
  EXPECT_EQ(names[0], "01 First");
  EXPECT_EQ(names[1], "02 Second");
  EXPECT_EQ(names[2], "A folder");
  EXPECT_EQ(names[3], "info.txt");
  EXPECT_EQ(names[4], "");
  EXPECT_EQ(names[998], "");
  EXPECT_EQ(backend().StdoutLines(),
            (std::vector<std::string>{"01 First", "02 Second", "A folder", "info.txt"}));
}

TEST_F(ListScreenTest, NamesWithLineBreaksAreLeftOutWithADebugLine) {
  Touch("Good");
  Touch("Bad\nName");
  Touch("Also\rBad");
  ASSERT_EQ(ScanFolderNames(dir.path().string(), names), 1);
  EXPECT_EQ(names[0], "Good");
  int skipped = 0;
  for (const auto& line : backend().DebugLines()) skipped += line.find("line break") != std::string::npos;
  EXPECT_EQ(skipped, 2);
  EXPECT_EQ(backend().StdoutLines(), std::vector<std::string>{"Good"});
}

TEST_F(ListScreenTest, MissingFolderOrPlainFileCannotBeListed) {
  EXPECT_EQ(ScanFolderNames(dir.File("missing"), names), -1);
  Touch("plain");
  EXPECT_EQ(ScanFolderNames(dir.File("plain") + "/", names), -1);
}

// Nothing is cut at 999: every entry is listed, the last one included.
TEST_F(ListScreenTest, EveryNameIsTakenBeyond999) {
  // Numbers of equal length sort in counting order, so entry 998 is L10998.
  for (int i = 0; i < 1001; ++i) Touch("L" + std::to_string(10000 + i));
  ASSERT_EQ(ScanFolderNames(dir.path().string(), names), 1001);
  EXPECT_EQ(names[998], "L10998");
  EXPECT_EQ(names[1000], "L11000");
  EXPECT_EQ(ListEntry(names, 1001), "");
  EXPECT_EQ(ListEntry(names, -1), "");
}

TEST_F(ListScreenTest, UnreadableLevelFolderTellsThePlayerAndExitsWithStatusOne) {
  try {
    // The exit arrives here as a thrown ProgramExit; FAIL is reached only if the call returns.
    FailedToReadLevelDirectory();
    FAIL() << "the program goes on";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 1);
  }
  EXPECT_EQ(backend().Notices(), std::vector<std::string>{"Failed to read level directory!"});
}

}  // namespace

namespace {

TEST_F(ListScreenTest, PanelValueStandsAtItsPlaceOrAfterAWideLabel) {
  const int wide = TextWidth("Hiscore: ");
  EXPECT_EQ(PanelValueX(""), 545.0f);
  // Up to a width of 100 the value stays at 545, which is 445 + 100; a label 130 wide would push
  // it to 575. The label's width depends on the font, so either result is accepted.
  EXPECT_EQ(PanelValueX("Hiscore: "), wide > 100 ? 445.0f + static_cast<float>(wide) : 545.0f);
  const std::string longLabel(40, 'W');
  ASSERT_GT(TextWidth(longLabel), 100);
  EXPECT_EQ(PanelValueX(longLabel), 445.0f + static_cast<float>(TextWidth(longLabel)));
}

}  // namespace
