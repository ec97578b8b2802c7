#include "levels/hiscore.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/headless_fixture.h"

namespace {

class HiscoreTest : public HeadlessFixture {
 protected:
  TempDir dir;
  ScopedWorkingDir cwd{dir.path()};
};

TEST_F(HiscoreTest, FileIsNamedAfterThePack) {
  EXPECT_EQ(HiscoreFile("Tibbit Glenrow 2"), "Media/Hiscores/Tibbit Glenrow 2.dat");
}

TEST_F(HiscoreTest, MissingFolderIsCreatedBeforeTheFirstWrite) {
  ASSERT_FALSE(std::filesystem::exists("Media/Hiscores"));
  EXPECT_EQ(ReadHiscore("Pack", "01 First Steps"), 0);
  EXPECT_EQ(WriteHiscore("Pack", "01 First Steps", 20), 1);
  EXPECT_EQ(ReadFileText("Media/Hiscores/Pack.dat"), "01 First Steps=20\r\n");
  EXPECT_EQ(ReadHiscore("Pack", "01 First Steps"), 20);
  EXPECT_EQ(ReadHiscoreText("Pack", "01 First Steps"), "20");
}

TEST_F(HiscoreTest, KeysSharingABeginningKeepSeparateLines) {
  WriteHiscore("Pack", "Level1", 30);
  WriteHiscore("Pack", "Level10", 40);
  WriteHiscore("Pack", "Level1", 25);
  EXPECT_EQ(ReadFileText("Media/Hiscores/Pack.dat"), "Level1=25\r\nLevel10=40\r\n");
  EXPECT_EQ(ReadHiscore("Pack", "Level10"), 40);
  EXPECT_EQ(ReadHiscore("Pack", "Level"), 0);
}

TEST_F(HiscoreTest, WriteLeavesNoTemporaryFilesBehind) {
  WriteHiscore("Pack", "A", 1);
  WriteHiscore("Pack", "B", 2);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator("Media/Hiscores")) {
    EXPECT_EQ(entry.path().filename(), "Pack.dat");
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(HiscoreTest, UnwritableFolderLeavesTheGameRunning) {
  // A plain file where the folder should be: nothing can be stored.
  std::filesystem::create_directories("Media");
  WriteWholeFile("Media/Hiscores", "not a folder");
  EXPECT_EQ(WriteHiscore("Pack", "A", 5), 0);
  EXPECT_EQ(ReadHiscore("Pack", "A"), 0);
  EXPECT_EQ(ReadFileText("Media/Hiscores"), "not a folder");
}

TEST_F(HiscoreTest, DisplayTextShowsNoneForNothingOrHugeValues) {
  const std::pair<const char*, const char*> cases[] = {
      {"57", "57"},   {"", "None"}, {"99999", "99999"}, {"100000", "None"}, {"250000", "None"},
      {"abc", "abc"}, {"0", "0"},   {"$10", "$10"},     {"-3", "-3"},
  };
  for (const auto& [stored, shown] : cases) EXPECT_EQ(HiscoreDisplayText(stored), shown) << stored;
}

}  // namespace
