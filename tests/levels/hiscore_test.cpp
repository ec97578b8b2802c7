#include "levels/hiscore.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "levels/share_code.h"
#include "support/headless_fixture.h"

namespace {

class HiscoreTest : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    ResetUnsavedHiscores();
  }
  void TearDown() override {
    ResetUnsavedHiscores();
    HeadlessFixture::TearDown();
  }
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

TEST_F(HiscoreTest, UnstorableBestIsKeptForTheRunAndSaysWhy) {
  // A plain file where the folder should be: nothing can be stored.
  std::filesystem::create_directories("Media");
  WriteWholeFile("Media/Hiscores", "not a folder");
  const auto stored = StoreHiscore("Pack", "A", 5);
  EXPECT_FALSE(stored);
  EXPECT_EQ(stored.reason(), FailReason::Unwritable);
  EXPECT_NE(stored.message().find("Media/Hiscores/"), std::string::npos) << stored.message();
  EXPECT_EQ(ReadFileText("Media/Hiscores"), "not a folder");
  // The best stays for this run, a better one replaces it, and a new run forgets it.
  EXPECT_EQ(ReadHiscore("Pack", "A"), 5);
  EXPECT_EQ(ReadHiscoreText("Pack", "A"), "5");
  EXPECT_EQ(ReadHiscore("Pack", "B"), 0);
  EXPECT_EQ(ReadHiscore("Other", "A"), 0);
  EXPECT_EQ(WriteHiscore("Pack", "A", 4), 0);
  EXPECT_EQ(ReadHiscore("Pack", "A"), 4);
  ResetUnsavedHiscores();
  EXPECT_EQ(ReadHiscore("Pack", "A"), 0);
}

TEST_F(HiscoreTest, FullDiskKeepsTheOldFileAndTheBestUntilAStoreSucceeds) {
  WriteHiscore("Pack", "A", 30);
  const std::string before = ReadFileText("Media/Hiscores/Pack.dat");
  // Cap the size of files this process may write, as a full disk would.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit capped = old;
  capped.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &capped), 0);
  const auto stored = StoreHiscore("Pack", "A", 12);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
  EXPECT_FALSE(stored);
  EXPECT_EQ(stored.reason(), FailReason::Unwritable);
  EXPECT_EQ(stored.message(), "File too large");
  EXPECT_EQ(ReadFileText("Media/Hiscores/Pack.dat"), before);
  EXPECT_EQ(ReadHiscore("Pack", "A"), 12);
  // Once the disk has room, the next best is written and memory lets go.
  EXPECT_EQ(WriteHiscore("Pack", "A", 11), 1);
  EXPECT_EQ(ReadFileText("Media/Hiscores/Pack.dat"), "A=11\r\n");
}

TEST_F(HiscoreTest, NamesHoldingAnEqualsSignNeverShareALine) {
  // Left by a level "a=b" of an older game: it belongs to "a=b", not to "a".
  std::filesystem::create_directories("Media/Hiscores");
  WriteWholeFile("Media/Hiscores/Pack.dat", "a=b=12\r\nab=7\r\n");
  EXPECT_EQ(ReadHiscore("Pack", "a"), 0);
  EXPECT_EQ(ReadHiscoreText("Pack", "a"), "");
  EXPECT_EQ(ReadHiscore("Pack", "a=b"), 12);
  EXPECT_EQ(WriteHiscore("Pack", "a", 20), 1);
  EXPECT_EQ(ReadFileText("Media/Hiscores/Pack.dat"), "a=b=12\r\nab=7\r\na=20\r\n");
  EXPECT_EQ(ReadHiscore("Pack", "a"), 20);
  EXPECT_EQ(ReadHiscore("Pack", "a=b"), 12);
  EXPECT_EQ(WriteHiscore("Pack", "a", 18), 1);
  EXPECT_EQ(ReadFileText("Media/Hiscores/Pack.dat"), "a=b=12\r\nab=7\r\na=18\r\n");
}

TEST_F(HiscoreTest, UnreadableFileIsNeverReplaced) {
  // A folder in the file's place: its content cannot be kept, so nothing is written.
  std::filesystem::create_directories("Media/Hiscores/Pack.dat");
  const auto stored = StoreHiscore("Pack", "A", 5);
  EXPECT_FALSE(stored);
  EXPECT_EQ(stored.reason(), FailReason::NotAFile);
  EXPECT_NE(stored.message().find("not a regular file"), std::string::npos) << stored.message();
  EXPECT_TRUE(std::filesystem::is_directory("Media/Hiscores/Pack.dat"));
}

TEST_F(HiscoreTest, DisplayTextShowsNoneForNothingOrHugeValues) {
  const std::pair<const char*, const char*> cases[] = {
      {"57", "57"},   {"", "None"}, {"99999", "99999"}, {"100000", "None"}, {"250000", "None"},
      {"abc", "abc"}, {"0", "0"},   {"$10", "$10"},     {"-3", "-3"},
  };
  for (const auto& [stored, shown] : cases) EXPECT_EQ(HiscoreDisplayText(stored), shown) << stored;
}

}  // namespace

namespace {

// What a hiscore file may hold on a line: only a positive number of moves is
// a best. Anything else (a best of 0 or -1 moves, a number that wraps or
// overflows, text) is none, so the next finish replaces it instead of being
// blocked for ever.
TEST_F(HiscoreTest, OnlyAPositiveNumberOfMovesIsABest) {
  const struct {
    const char* stored;
    int best;
  } cases[] = {
      {"57", 57},        {"+12", 12},        {" 9 moves", 9},   {"2147483647", 2147483647},
      {"0", 0},          {"-1", 0},          {"-57", 0},        {"4294967295", 0},
      {"4294967297", 0}, {"99999999999", 0}, {"2147483648", 0}, {"abc", 0},
      {"", 0},           {"$14", 0},
  };
  for (const auto& c : cases) {
    std::filesystem::create_directories("Media/Hiscores");
    WriteWholeFile("Media/Hiscores/Pack.dat", std::string("Other=5\r\nL=") + c.stored + "\r\n");
    EXPECT_EQ(ReadHiscore("Pack", "L"), c.best) << c.stored;
    // Level play stores a finish in 20 moves when it beats the stored best.
    const int stored = ReadHiscore("Pack", "L");
    if (stored == 0 || 20 < stored) {
      ASSERT_EQ(WriteHiscore("Pack", "L", 20), 1);
    }
    EXPECT_EQ(ReadHiscore("Pack", "L"), c.best > 0 && c.best <= 20 ? c.best : 20) << c.stored;
    EXPECT_EQ(ReadHiscore("Pack", "Other"), 5) << "the other line is kept";
  }
}

// An installed game: a pack of the player's named like a shipped pack keeps
// its bests apart from the shipped pack's, and the editor's own pack keeps
// the file it always had.
TEST_F(HiscoreTest, PlayersPackNamedLikeAShippedOneHasItsOwnBests) {
  const std::filesystem::path root = dir.path();
  for (const char* folder : {"shipped/Levels/Tibbit Glenrow 2", "shipped/Levels/User Levels",
                             "data/Levels/Tibbit Glenrow 2", "data/Levels/User Levels", "data/Levels/Mine"})
    std::filesystem::create_directories(root / folder);
  OverrideDataPaths(DataPaths{true, (root / "shipped/").string(), (root / "config/").string(),
                              (root / "data/").string(), ""});
  const std::string hiscores = (root / "data/Hiscores/").string();
  EXPECT_EQ(HiscoreFile("Tibbit Glenrow 2"), hiscores + "Own packs/Tibbit Glenrow 2.dat");
  EXPECT_EQ(HiscoreFile("User Levels"), hiscores + "User Levels.dat");
  EXPECT_EQ(HiscoreFile("Mine"), hiscores + "Mine.dat");
  std::filesystem::create_directories(hiscores);
  WriteWholeFile(hiscores + "Tibbit Glenrow 2.dat", "01 First Steps=30\r\n");
  ASSERT_EQ(WriteHiscore("Tibbit Glenrow 2", "01 First Steps", 3), 1);
  EXPECT_EQ(ReadFileText(hiscores + "Tibbit Glenrow 2.dat"), "01 First Steps=30\r\n")
      << "the shipped pack's bests are not touched";
  EXPECT_EQ(ReadHiscore("Tibbit Glenrow 2", "01 First Steps"), 3);
  // Without the player's pack of that name, the shipped pack's file is used.
  std::filesystem::remove_all(root / "data/Levels/Tibbit Glenrow 2");
  EXPECT_EQ(ReadHiscore("Tibbit Glenrow 2", "01 First Steps"), 30);
}

}  // namespace

namespace {

// The moves of each best lie in a file of their own beside the bests; what a
// line there may hold decides whether the best can be watched. A best's line
// in the hiscore file is never touched by them.
TEST_F(HiscoreTest, StoredMovesAreReadOnlyAsALineOfMoves) {
  EXPECT_EQ(BestMovesFile("Pack"), "Media/Hiscores/Pack.moves");
  const struct {
    const char* name;
    const char* file;  // nullptr: no file at all
    std::optional<std::string> moves;
  } cases[] = {
      {"no file", nullptr, std::nullopt},
      {"no line of the level", "Other=RR\r\n", std::nullopt},
      {"moves", "Other=UU\r\nL=RRDL\r\n", "RRDL"},
      {"empty", "L=\r\n", std::nullopt},
      {"a letter that is no move", "L=RRXD\r\n", std::nullopt},
      {"an undo or redo letter", "L=RZR\r\n", std::nullopt},
      {"lower case", "L=rrdl\r\n", std::nullopt},
      {"a blank", "L=RR DL\r\n", std::nullopt},
      {"binary", "L=\x01\xff\r\n", std::nullopt},
      {"more moves than any level holds", nullptr, std::nullopt},
      {"a longer name's line", "L=b=RRDL\r\nLL=UU\r\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("Media/Hiscores");
    std::filesystem::create_directories("Media/Hiscores");
    if (c.file != nullptr) WriteWholeFile("Media/Hiscores/Pack.moves", c.file);
    if (std::string(c.name) == "more moves than any level holds")
      WriteWholeFile("Media/Hiscores/Pack.moves",
                     "L=" + std::string(kMaxSharedSolutionMoves + 1, 'R') + "\r\n");
    EXPECT_EQ(ReadBestMoves("Pack", "L"), c.moves);
  }
  // A folder in the file's place reads as none, and is never replaced.
  std::filesystem::remove_all("Media/Hiscores");
  std::filesystem::create_directories("Media/Hiscores/Pack.moves");
  EXPECT_EQ(ReadBestMoves("Pack", "L"), std::nullopt);
  const auto stored = StoreBestMoves("Pack", "L", "RR");
  EXPECT_FALSE(stored);
  EXPECT_NE(stored.message().find("not a regular file"), std::string::npos) << stored.message();
  EXPECT_TRUE(std::filesystem::is_directory("Media/Hiscores/Pack.moves"));
}

TEST_F(HiscoreTest, StoringMovesReplacesTheLevelsLineAndLeavesTheBestsAlone) {
  ASSERT_EQ(WriteHiscore("Pack", "Level1", 6), 1);
  const std::string bests = ReadFileText("Media/Hiscores/Pack.dat");
  EXPECT_TRUE(StoreBestMoves("Pack", "Level1", "RRRDDD"));
  EXPECT_TRUE(StoreBestMoves("Pack", "Level10", "UU"));
  EXPECT_TRUE(StoreBestMoves("Pack", "Level1", "RDRD"));
  EXPECT_EQ(ReadFileText("Media/Hiscores/Pack.moves"), "Level1=RDRD\r\nLevel10=UU\r\n");
  EXPECT_EQ(ReadFileText("Media/Hiscores/Pack.dat"), bests);
  EXPECT_EQ(ReadBestMoves("Pack", "Level1"), "RDRD");
  EXPECT_EQ(ReadBestMoves("Pack", "Level10"), "UU");
}

}  // namespace
