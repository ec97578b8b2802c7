// Level files: loading (with and without a StartText line, short files),
// saving (2250 bytes, replacing the old file only once complete), building
// the grid into objects, clearing it, and the messages of the failures.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/settings.h"
#include "levels/level_file.h"
#include "support/level_fixture.h"

namespace {

std::string GridBytes(std::uint8_t fill = 0) { return std::string(2250, static_cast<char>(fill)); }

// Offset of a cell in the grid bytes.
constexpr std::size_t At(int layer, int x, int y) { return layer * 750 + x * 25 + y; }

class LevelFileTest : public WorldFixture {
 protected:
  TempDir dir_;
};

TEST_F(LevelFileTest, SaveWritesTheGridInLayerColumnRowOrder) {
  iMapGrid[0][0][1] = 1;
  iMapGrid[1][2][0] = 4;
  iMapGrid[2][29][24] = 2;
  iMapGrid[1][5][5] = 0x106;  // only the low 8 bits are written
  const std::string path = dir_.File("level");
  EXPECT_EQ(TMAPEDITORSTATE::SaveMapToFile(path), 0);
  const std::string bytes = ReadFileText(path);
  ASSERT_EQ(bytes.size(), 2250u);
  EXPECT_EQ(bytes[At(0, 0, 1)], 1);
  EXPECT_EQ(bytes[At(1, 2, 0)], 4);
  EXPECT_EQ(bytes[At(2, 29, 24)], 2);
  EXPECT_EQ(bytes[At(1, 5, 5)], 6);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\0'), 2246);
  EXPECT_TRUE(backend().Notices().empty());
}

TEST_F(LevelFileTest, SavedLevelLoadsBackTheSame) {
  for (int layer = 0; layer < iMapLayers; ++layer)
    for (int x = 0; x < iMapWidth; ++x)
      for (int y = 0; y < iMapHeight; ++y) iMapGrid[layer][x][y] = (layer * 7 + x * 3 + y) % 7;
  const LevelData saved = LevelDataFromGrid();
  const std::string path = dir_.File("round");
  TMAPEDITORSTATE::SaveMapToFile(path);
  TMAPEDITORSTATE::FlushMap();
  EXPECT_EQ(TMAPEDITORSTATE::LoadMapFromFile(path), 1);
  EXPECT_EQ(LevelDataFromGrid(), saved);
  EXPECT_EQ(strCurrentMap, path);
}

struct StartTextCase {
  const char* name;
  std::string prefix;  // bytes before the grid
  bool skipped;        // whether the first line is skipped
};

class StartTextLineTest : public LevelFileTest, public ::testing::WithParamInterface<StartTextCase> {};

TEST_P(StartTextLineTest, FirstLineSkippedOnlyWhenItHasAValue) {
  const StartTextCase& c = GetParam();
  std::string grid = GridBytes();
  grid[At(0, 0, 0)] = 2;
  grid[At(2, 3, 4)] = 2;
  const std::string path = dir_.File("level");
  WriteWholeFile(path, c.prefix + grid);
  ASSERT_EQ(TMAPEDITORSTATE::LoadMapFromFile(path), 1);
  if (c.skipped) {
    EXPECT_EQ(LevelDataFromGrid(), [&] {
      LevelData expected;
      expected.cells[0][0][0] = 2;
      expected.cells[2][3][4] = 2;
      return expected;
    }());
  } else {
    // The grid is read from the first byte of the file.
    EXPECT_EQ(iMapGrid[0][0][0], static_cast<unsigned char>(c.prefix[0]));
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, StartTextLineTest,
                         ::testing::Values(StartTextCase{"WithValue", "StartText=Hello|World|\n", true},
                                           StartTextCase{"WithValueNulEnded",
                                                         std::string("StartText=Hi|") + '\0', true},
                                           StartTextCase{"EmptyValue", "StartText=\n", false},
                                           StartTextCase{"OtherKey", "Title=Hello\n", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A CR before the LF belongs to the skipped line's bytes only up to the LF:
// the line reader drops the CR, and the grid starts after the LF.
TEST_F(LevelFileTest, CrLfStartTextLineIsSkippedThroughItsLf) {
  std::string grid = GridBytes();
  grid[At(0, 0, 0)] = 3;
  const std::string path = dir_.File("crlf");
  WriteWholeFile(path, "StartText=Hello|\r\n" + grid);
  ASSERT_EQ(TMAPEDITORSTATE::LoadMapFromFile(path), 1);
  EXPECT_EQ(iMapGrid[0][0][0], 3);
}

TEST_F(LevelFileTest, ShortFileReadsMissingCellsAsEmpty) {
  std::string bytes(100, '\1');
  const std::string path = dir_.File("short");
  WriteWholeFile(path, bytes);
  iMapGrid[2][29][24] = 5;
  ASSERT_EQ(TMAPEDITORSTATE::LoadMapFromFile(path), 1);
  EXPECT_EQ(iMapGrid[0][3][24], 1);  // byte 99
  EXPECT_EQ(iMapGrid[0][4][0], 0);   // byte 100
  EXPECT_EQ(iMapGrid[2][29][24], 0);
  WriteWholeFile(path, "");
  iMapGrid[0][0][0] = 2;
  ASSERT_EQ(TMAPEDITORSTATE::LoadMapFromFile(path), 1);
  EXPECT_EQ(LevelDataFromGrid(), LevelData{});
}

TEST_F(LevelFileTest, BytesAfterTheGridAreIgnored) {
  std::string grid = GridBytes();
  grid[At(1, 1, 1)] = 2;
  const std::string path = dir_.File("long");
  WriteWholeFile(path, grid + "trailing bytes");
  ASSERT_EQ(TMAPEDITORSTATE::LoadMapFromFile(path), 1);
  EXPECT_EQ(iMapGrid[1][1][1], 2);
}

TEST_F(LevelFileTest, MissingFileShowsItsMessageAndKeepsTheGrid) {
  iMapGrid[0][1][1] = 2;
  backend().PressKey(vk::Up);
  backend().Click(kMouseLeft);
  const std::string path = dir_.File("nothing here");
  EXPECT_EQ(TMAPEDITORSTATE::LoadMapFromFile(path), 0);
  ASSERT_EQ(backend().Notices().size(), 1u);
  EXPECT_EQ(backend().Notices()[0], "Couldnt load a level file from: '" + path + "' ");
  EXPECT_EQ(iMapGrid[0][1][1], 2);
  EXPECT_EQ(strCurrentMap, path);
  EXPECT_EQ(KeyHit(vk::Up), 0) << "pending presses are forgotten";
  EXPECT_EQ(MouseHit(kMouseLeft), 0);
}

// Whatever sits in a pack folder, loading it returns at once: a special file
// is never opened for reading, a huge one is never taken in whole, and grid
// bytes that spell the start text key are not taken for it.
TEST_F(LevelFileTest, WhatIsNotALevelShowsTheMessageAndKeepsTheGrid) {
  const std::string fifo = dir_.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", dir_.File("zero"));
  WriteWholeFile(dir_.File("nuls"), std::string(kMaxLevelFileBytes + 1, '\0'));
  // Headerless grids whose bytes spell the key: on the first line, on a later one.
  std::string first = GridBytes();
  first.replace(0, 12, "StartText=Hi");
  WriteWholeFile(dir_.File("spells first"), first);
  std::string later = GridBytes();
  later.replace(At(1, 0, 0), 12, "StartText=Hi");
  WriteWholeFile(dir_.File("spells later"), later);

  // Why each is refused, as the reader tells it.
  const struct {
    std::string path;
    FailReason reason;
  } cases[] = {
      {dir_.path().string(), FailReason::NotAFile},       {fifo, FailReason::NotAFile},
      {dir_.File("zero"), FailReason::NotAFile},          {dir_.File("nuls"), FailReason::TooLarge},
      {dir_.File("spells first"), FailReason::Malformed}, {dir_.File("spells later"), FailReason::Malformed},
  };
  for (const auto& [path, reason] : cases) {
    const auto read = ReadBinaryLevel(path);
    EXPECT_FALSE(read) << path;
    EXPECT_EQ(read.reason(), reason) << path << ": " << read.message();
    // Only a file that was read and is not a level says so; the rest could not be read.
    const bool notALevel = reason == FailReason::TooLarge || reason == FailReason::Malformed;
    EXPECT_EQ(read.message().find("is not a level") != std::string::npos, notALevel) << read.message();
    iMapGrid[0][1][1] = 2;
    const std::size_t notices = backend().Notices().size();
    EXPECT_EQ(TMAPEDITORSTATE::LoadMapFromFile(path), 0) << path;
    ASSERT_EQ(backend().Notices().size(), notices + 1) << path;
    EXPECT_EQ(backend().Notices().back(), "Couldnt load a level file from: '" + path + "' ");
    EXPECT_EQ(iMapGrid[0][1][1], 2) << path;
  }
}

TEST_F(LevelFileTest, LongestAcceptedFileAndAHeaderedGridStillLoad) {
  std::string grid = GridBytes();
  grid[At(0, 2, 2)] = 3;
  const std::string longest = dir_.File("longest");
  WriteWholeFile(longest, grid + std::string(kMaxLevelFileBytes - grid.size(), 'x'));
  ASSERT_EQ(TMAPEDITORSTATE::LoadMapFromFile(longest), 1);
  EXPECT_EQ(iMapGrid[0][2][2], 3);
  // A start text line before a whole grid is a header, also in a file that
  // ends right after the grid.
  const std::string headed = dir_.File("headed");
  WriteWholeFile(headed, "StartText=Hello|\n" + grid);
  std::string text;
  ASSERT_EQ(TMAPEDITORSTATE::LoadMapFromFile(headed, &text), 1);
  EXPECT_EQ(text, "Hello|");
  EXPECT_EQ(iMapGrid[0][2][2], 3);
  EXPECT_TRUE(backend().Notices().empty());
}

TEST_F(LevelFileTest, SaveIntoAMissingFolderShowsItsMessage) {
  backend().PressKey(vk::Up);
  const std::string path = dir_.File("no such folder/level");
  EXPECT_EQ(TMAPEDITORSTATE::SaveMapToFile(path), 0);
  ASSERT_EQ(backend().Notices().size(), 1u);
  EXPECT_EQ(backend().Notices()[0],
            "Unable to create level file to '" + path + "': No such file or directory");
  EXPECT_EQ(KeyHit(vk::Up), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A save that fails half-way (here: the file size limit, as on a full disk)
// leaves the level that was there whole, and no temporary file behind.
TEST_F(LevelFileTest, FailedSaveKeepsTheOldLevel) {
  const std::string path = dir_.File("precious");
  const std::string old = std::string("StartText=Old level|\n") + GridBytes(1);
  WriteWholeFile(path, old);
  iMapGrid[0][0][0] = 2;

  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit limit{}, saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  limit = saved;
  limit.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &limit);
  TMAPEDITORSTATE::SaveMapToFile(path);
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_EQ(ReadFileText(path), old);
  ASSERT_EQ(backend().Notices().size(), 1u);
  EXPECT_EQ(backend().Notices()[0], "Unable to create level file to '" + path + "': File too large");
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(LevelFileTest, SaveReplacesTheOldFileAndKeepsItsPermissions) {
  const std::string path = dir_.File("level");
  WriteWholeFile(path, "old");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  TMAPEDITORSTATE::SaveMapToFile(path);
  EXPECT_EQ(ReadFileText(path), GridBytes());
  const auto perms = std::filesystem::status(path).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::owner_write |
                                                     std::filesystem::perms::group_read);
}

TEST_F(LevelFileTest, FlushClearsTheGridAndNamesItUntitled) {
  strCurrentMap = "somewhere";
  iMapGrid[1][4][4] = 3;
  EXPECT_EQ(TMAPEDITORSTATE::FlushMap(), 0);
  EXPECT_EQ(LevelDataFromGrid(), LevelData{});
  EXPECT_EQ(strCurrentMap, "UNTITLED");
  TMAPEDITORSTATE::PlayCurrentMap();
  ASSERT_EQ(liGameObjects.size(), 1u);
  EXPECT_EQ(liGameObjects[0]->strID, "PLAYER");
  EXPECT_AT(liGameObjects[0].get(), 0, 0);
}

TEST_F(LevelFileTest, BuildOrderIsGroundThenObjectsThenTilesThenThePlayer) {
  LevelFromText(R"(
#Co
~KP
.D&
)");
  std::vector<std::tuple<std::string, float, float>> built;
  for (const auto& object : liGameObjects) built.emplace_back(object->strID, object->fXPos, object->fYPos);
  const std::vector<std::tuple<std::string, float, float>> expected = {
      {"WALL", 0, 0},    {"ICE", 0, 40},        {"FLOOR", 0, 80},       {"FLOOR", 40, 0},
      {"FLOOR", 40, 40}, {"FLOOR", 40, 80},     {"FLOOR", 80, 0},       {"FLOOR", 80, 40},
      {"FLOOR", 80, 80}, {"CRATE", 40, 0},      {"KEY", 40, 40},        {"DOOR", 40, 80},
      {"CRATE", 80, 80}, {"TARGETTILE", 80, 0}, {"TARGETTILE", 80, 80}, {"PLAYER", 80, 40}};
  EXPECT_EQ(built, expected);
  EXPECT_EQ(liDoors.size(), 1u);
  EXPECT_EQ(iTargetTilesTotal, 2);
  EXPECT_EQ(iKeysTotal, 1);
  for (const auto& object : liGameObjects) {
    const bool keeps = object->strID != "WALL" && object->strID != "ICE" && object->strID != "FLOOR" &&
                       object->strID != "TARGETTILE";
    EXPECT_EQ(object->iNeedsBackUp, keeps ? 1 : 0) << object->strID;
  }
}

TEST_F(LevelFileTest, PlayerStarts) {
  // None: (0, 0), even on a wall.
  LevelFromText("#..\n...");
  EXPECT_AT(liGameObjects.back().get(), 0, 0);
  // Several: the last in scan order wins (highest column, then highest row).
  LevelFromText("..P.\n.P..\n..P.\n.P..");
  EXPECT_AT(liGameObjects.back().get(), Px(2), Px(2));
  EXPECT_EQ(std::count_if(liGameObjects.begin(), liGameObjects.end(),
                          [](const auto& object) { return object->strID == "PLAYER"; }),
            1);
}

TEST_F(LevelFileTest, UnknownCodesBuildNothing) {
  iMapGrid[0][0][0] = 5;
  iMapGrid[1][0][0] = 7;
  iMapGrid[2][0][0] = 3;
  iMapGrid[0][1][0] = 255;
  TMAPEDITORSTATE::PlayCurrentMap();
  EXPECT_EQ(liGameObjects.size(), 1u);
}

TEST_F(LevelFileTest, RestartRebuildsTheSameLevel) {
  const std::string path = dir_.File("level");
  LevelDataToGrid(ParseTestLevel("#PC.#"));
  TMAPEDITORSTATE::SaveMapToFile(path);
  for (int round = 0; round < 2; ++round) {
    TGAMEOBJECT::RemoveAll();
    TMAPEDITORSTATE::LoadMapFromFile(path);
    TMAPEDITORSTATE::PlayCurrentMap();
    Frame({vk::Right});
    Frames(20);
    EXPECT_EQ(iMovesMade, 1);
    EXPECT_EQ(liGameObjects.size(), 7u);
  }
}

}  // namespace
