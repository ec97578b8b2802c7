// Target tiles and doors: what covers a tile, the check interval computed in
// single precision, doors opening and closing together, and undo.
#include "support/level_fixture.h"

namespace {

class TargetDoorTest : public WorldFixture {};

TEST_F(TargetDoorTest, CrateOnTheOnlyTileOpensTheDoorsInTheFrameItArrives) {
  const TestLevel level = LevelFromText("#PC.o.#\n##D#D##");
  const auto doors = level.All("DOOR");
  auto* tile = level.First<TTARGETTILE>("TARGETTILE");
  Frame({vk::Right});  // push over the floor
  Frames(20);          // frame 21
  Frame({vk::Right});  // frame 22: the crate's second push, onto the tile
  Frames(19);          // frame 41
  EXPECT_EQ(doors[0]->iVisible, 1);
  Frame();  // frame 42: the crate's step ends (crates update before tiles)
  EXPECT_EQ(tile->iActive, 1);
  EXPECT_EQ(iTargetTilesActive, 1);
  EXPECT_EQ(doors[0]->iVisible, 0);
  EXPECT_EQ(doors[1]->iVisible, 0);

  // Pushing it off: still covered in the frame of the push (it has not moved
  // yet), uncovered in the next.
  Frame({vk::Right});  // frame 43
  EXPECT_EQ(doors[0]->iVisible, 0);
  Frame();  // frame 44
  EXPECT_EQ(tile->iActive, 0);
  EXPECT_EQ(iTargetTilesActive, 0);
  EXPECT_EQ(doors[0]->iVisible, 1);
  EXPECT_EQ(doors[1]->iVisible, 1);
}

struct CoverCase {
  const char* name;
  const char* level;
  int covered;  // after the first frame
};

class CoverTest : public WorldFixture, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(CoverTest, CoversOrNot) {
  LevelFromText(GetParam().level);
  Frame();
  EXPECT_EQ(iTargetTilesActive, GetParam().covered);
}

INSTANTIATE_TEST_SUITE_P(Objects, CoverTest,
                         ::testing::Values(CoverCase{"Crate", "&", 1}, CoverCase{"Stone", "%", 1},
                                           CoverCase{"Boulder", "@", 1}, CoverCase{"Nothing", "o", 0},
                                           CoverCase{"Key", "Legend 1=1,6,1\n1", 1},
                                           CoverCase{"Crystal", "Legend 1=1,5,1\n1", 0},
                                           CoverCase{"Wall", "Legend 1=2,0,1\n1", 1},
                                           CoverCase{"IceOnly", "O", 0}, CoverCase{"Player", "P\no", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TargetDoorTest, PlayerOnATileLeavesItUncovered) {
  const TestLevel level = LevelFromText("#Po.#\n##D##");
  Frame({vk::Right});
  Frames(20);
  EXPECT_AT(level.player, Px(2), Px(0));
  Frames(5);
  EXPECT_EQ(iTargetTilesActive, 0);
  EXPECT_EQ(level.First("DOOR")->iVisible, 1);
}

TEST_F(TargetDoorTest, KeyOnATileCoversItUntilCollected) {
  const TestLevel level = LevelFromText("Legend 1=1,6,1\n#P1.#\n##D##");
  auto* door = level.First("DOOR");
  Frame({vk::Right});  // frame 1: the tile counts the key, then the player collects it
  EXPECT_EQ(door->iVisible, 0);
  EXPECT_EQ(iKeysCollected, 1);
  Frame();  // frame 2
  EXPECT_EQ(iTargetTilesActive, 0);
  EXPECT_EQ(door->iVisible, 1);
}

TEST_F(TargetDoorTest, DoorsWithoutTargetTilesNeverOpen) {
  const TestLevel level = LevelFromText("#PD.#");
  Frames(300);
  EXPECT_EQ(level.First("DOOR")->iVisible, 1);
}

// A closed door standing on its own tile covers it; the open door does not,
// so with no other tile the door opens and closes at every check.
TEST_F(TargetDoorTest, DoorOnItsOwnTileOpensAndClosesAtEveryCheck) {
  const TestLevel level = LevelFromText("Legend 1=1,1,1\nP1");
  auto* door = level.First("DOOR");
  std::vector<int> visible;
  for (int f = 0; f < 4; ++f) {
    Frame();
    visible.push_back(door->iVisible);
  }
  EXPECT_EQ(visible, (std::vector<int>{0, 1, 0, 1}));
}

// n tiles check together every k frames, k the smallest whole number not
// below the single-precision sum of n times 0.3.
struct IntervalCase {
  int tiles;
  int interval;
};

class CheckIntervalTest : public WorldFixture, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(CheckIntervalTest, DoorsOpenAtTheFirstCheck) {
  const IntervalCase c = GetParam();
  // Crates on tiles, row by row; in a full grid the door stands on the last
  // tile (closed, it covers it) and the player starts at (0, 0).
  const bool full = c.tiles == iMapWidth * iMapHeight;
  std::string text = full ? "Legend 1=1,1,1\n" : "";
  for (int i = 0; i < c.tiles; ++i) {
    text += full && i == c.tiles - 1 ? '1' : '&';
    if (i % 30 == 29) text += '\n';
  }
  if (!full) text += "\n\nPD\n";
  const TestLevel level = LevelFromText(text);
  ASSERT_EQ(iTargetTilesTotal, c.tiles);
  auto* door = level.First("DOOR");
  Frames(c.interval - 1);
  EXPECT_EQ(door->iVisible, 1) << "no check before frame " << c.interval;
  EXPECT_EQ(iTargetTilesActive, 0);
  Frame();
  EXPECT_EQ(door->iVisible, 0);
  EXPECT_EQ(iTargetTilesActive, c.tiles);
  EXPECT_EQ(iTargetTilesTotal, c.tiles);
  for (auto* tile : level.All("TARGETTILE")) EXPECT_EQ(dynamic_cast<TTARGETTILE*>(tile)->iCheckTick, 0);
}

INSTANTIATE_TEST_SUITE_P(Counts, CheckIntervalTest,
                         ::testing::Values(IntervalCase{1, 1}, IntervalCase{3, 1}, IntervalCase{4, 2},
                                           IntervalCase{6, 2}, IntervalCase{7, 3}, IntervalCase{10, 3},
                                           IntervalCase{20, 7}, IntervalCase{30, 10}, IntervalCase{750, 226}),
                         [](const auto& info) { return std::to_string(info.param.tiles) + "Tiles"; });

TEST_F(TargetDoorTest, TwentyTilesRecountEverySeventhFrame) {
  std::string row(19, '&');
  const TestLevel level = LevelFromText(row + "o\n\nPD");
  auto* door = level.First("DOOR");
  auto* uncovered = level.All("TARGETTILE").back();
  // Cover the last tile by hand in frame 3, between checks.
  Frames(2);
  auto* stone = TGAMEOBJECT::New<TSTONE>();
  stone->Create(uncovered->fXPos, uncovered->fYPos);
  std::vector<int> openFrames;
  for (int f = 3; f <= 21; ++f) {
    Frame();
    if (door->iVisible == 0) openFrames.push_back(f);
  }
  // Checks in frames 7, 14, 21: open from frame 7 on.
  EXPECT_EQ(openFrames.front(), 7);
  EXPECT_EQ(openFrames.size(), 15u);
}

TEST_F(TargetDoorTest, UndoingACoverClosesTheDoorsAtTheNextCheck) {
  const TestLevel level = LevelFromText("#PCo#\n#.&.#\n#D###");
  auto* door = level.First("DOOR");
  auto* crate = level.First("CRATE");
  Frame({vk::Right});
  Frames(20);  // frame 21: both tiles covered
  EXPECT_EQ(door->iVisible, 0);
  UndoFrame();  // frame 22: the tiles checked before the player's undo
  EXPECT_AT(crate, Px(2), Px(0));
  EXPECT_EQ(door->iVisible, 1) << "the door's own snapshot: closed before the push";
  EXPECT_EQ(iTargetTilesActive, 2) << "the tiles keep their state until their next check";
  Frame();  // frame 23
  EXPECT_EQ(iTargetTilesActive, 1);
  EXPECT_EQ(door->iVisible, 1);
}

TEST_F(TargetDoorTest, PlayerInAnOpenDoorwayCanLeaveButNotReturn) {
  const TestLevel level = LevelFromText(R"(
#P&.#
#D..#
#...#
#####
)");
  auto* door = level.First("DOOR");
  auto* crate = level.First("CRATE");
  Frame({vk::Down});  // frame 1: the tile is covered and the door opens before the player moves
  EXPECT_EQ(door->iVisible, 0);
  EXPECT_EQ(level.player->iState, 1);
  Frames(20);
  EXPECT_AT(level.player, Px(1), Px(1));
  // Something moves the crate off the tile while the player stands in the doorway.
  ASSERT_EQ(crate->AbleToMove(1), 1);
  crate->MakeToMove(1);
  Frames(2);
  EXPECT_EQ(door->iVisible, 1) << "closed around the player";
  Frame({vk::Down});
  Frames(20);
  EXPECT_AT(level.player, Px(1), Px(2));
  Frame({vk::Up});
  EXPECT_EQ(level.player->iState, 0) << "the closed door blocks the way back";
  EXPECT_EQ(level.player->iDirection, 0);
}

// A rolling boulder stands exactly on a tile for the one frame in which one
// step ends and the next begins; a check in that frame counts it.
TEST_F(TargetDoorTest, BoulderRollingOverATileCoversItForOneFrame) {
  const TestLevel level = LevelFromText("#PB.o..#\n###D####");
  auto* door = level.First("DOOR");
  Frame({vk::Right});
  std::vector<int> openFrames;
  for (int f = 2; f <= 100; ++f) {
    Frame();
    if (door->iVisible == 0) openFrames.push_back(f);
  }
  EXPECT_EQ(openFrames, std::vector<int>{41});
}

}  // namespace
