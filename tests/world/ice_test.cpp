// Ice: the player slides on without a pause and counts every continuation
// step as a move; crates and stones rest one frame on every ice cell. One undo
// takes back a whole slide.
#include "support/level_fixture.h"

namespace {

class IceTest : public WorldFixture {};

TEST_F(IceTest, PlayerSlidesWithoutPauseAndCountsEveryStep) {
  const TestLevel level = LevelFromText("#P~~~.#");
  TPLAYER* player = level.player;
  Frame({vk::Right});  // frame 1
  EXPECT_EQ(player->liMoveQue, std::deque<int>{1});
  Frames(20);  // frame 21: on the first ice cell, and off again at once
  EXPECT_AT(player, Px(2), Px(0));
  EXPECT_EQ(player->iState, 1);
  EXPECT_EQ(iMovesMade, 2);
  Frame();  // frame 22
  EXPECT_EQ(player->fXPos, Px(2) + 2.0f);
  Frames(59);  // frame 81: on the floor
  EXPECT_AT(player, Px(5), Px(0));
  EXPECT_EQ(player->iState, 0);
  EXPECT_TRUE(player->liMoveQue.empty());
  EXPECT_EQ(iMovesMade, 4);
  EXPECT_EQ(liGlobalBackUps.size(), 1u) << "continuation steps take no undo step";

  UndoFrame();
  EXPECT_AT(player, Px(1), Px(0));
  EXPECT_EQ(iMovesMade, 0);
  EXPECT_TRUE(liGlobalBackUps.empty());
}

struct SlideCase {
  const char* name;
  const char* level;
  int endColumn;
  int moves;
};

class PlayerSlideTest : public WorldFixture, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(PlayerSlideTest, StopsWhereTheIceEnds) {
  const SlideCase& c = GetParam();
  const TestLevel level = LevelFromText(c.level);
  Frame({vk::Right});
  SettleFrames();
  EXPECT_AT(level.player, Px(c.endColumn), Px(0));
  EXPECT_EQ(iMovesMade, c.moves);
  EXPECT_EQ(level.player->iDirection, 1);
}

INSTANTIATE_TEST_SUITE_P(Ends, PlayerSlideTest,
                         ::testing::Values(SlideCase{"OntoFloor", "#P~~.#", 4, 3},
                                           SlideCase{"AgainstWall", "#P~~#", 3, 2},
                                           SlideCase{"OverIcyTarget", "#P~O~.#", 5, 4},
                                           SlideCase{"AgainstCrateBeforeWall", "#P~C#", 2, 1},
                                           SlideCase{"OntoAKeyOnFloor", "#P~K.#", 3, 2},
                                           SlideCase{"IntoTheVoid", "#P~", 3, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IceTest, CrateRestsOneFrameOnEveryIceCell) {
  for (const char* text : {"#PC~~#", "#PS~~#"}) {
    SCOPED_TRACE(text);
    frame_ = 0;
    const TestLevel level = LevelFromText(text);
    TGAMEOBJECT* block = level.All("CRATE").empty() ? level.First("STONE") : level.First("CRATE");
    Frame({vk::Right});  // frame 1: the push
    Frames(20);          // frame 21: the block arrives on the first ice cell
    EXPECT_AT(block, Px(3), Px(0));
    EXPECT_EQ(block->iState, 0);
    EXPECT_EQ(block->liMoveQue, std::deque<int>{1});
    Frame();  // frame 22: the rest frame; it sets off but does not move yet
    EXPECT_AT(block, Px(3), Px(0));
    EXPECT_EQ(block->iState, 1);
    Frame();  // frame 23
    EXPECT_EQ(block->fXPos, Px(3) + 2.0f);
    Frames(19);  // frame 42: on the second ice cell
    EXPECT_AT(block, Px(4), Px(0));
    EXPECT_EQ(block->liMoveQue, std::deque<int>{1});
    Frame();  // frame 43: the wall refuses; the pending move is dropped
    EXPECT_AT(block, Px(4), Px(0));
    EXPECT_EQ(block->iState, 0);
    EXPECT_TRUE(block->liMoveQue.empty());
    EXPECT_EQ(iMovesMade, 1);
    EXPECT_EQ(frame_, 43);
  }
}

TEST_F(IceTest, CrateSlidesOverAnIcyTargetTile) {
  const TestLevel level = LevelFromText("#PCO~.#");
  Frame({vk::Right});
  SettleFrames();
  EXPECT_AT(level.First("CRATE"), Px(5), Px(0));
  EXPECT_EQ(iMovesMade, 1);
}

TEST_F(IceTest, CrateStopsOnATargetTileOnFloor) {
  const TestLevel level = LevelFromText("#PC~o~.#");
  Frame({vk::Right});
  SettleFrames();
  EXPECT_AT(level.First("CRATE"), Px(4), Px(0));
}

// Entering a cell with no ground (void) leaves the queue as it is: the
// pending move was taken off already, so the slide ends there.
TEST_F(IceTest, CrateSlidingIntoTheVoidStopsInTheFirstVoidCell) {
  const TestLevel level = LevelFromText("#PC~");
  Frame({vk::Right});
  SettleFrames();
  EXPECT_AT(level.First("CRATE"), Px(4), Px(0));
}

// A slide that runs into a crate on ice pushes it; the player, who never
// rests on ice, keeps pushing the crate before it can rest, until the crate
// reaches floor and the next push is refused by the wall behind it.
TEST_F(IceTest, SlidingPlayerPushesACrateOnIce) {
  const TestLevel level = LevelFromText("#P~c~~.#");
  auto* crate = level.First("CRATE");
  Frame({vk::Right});  // frame 1
  Frames(20);          // frame 21: the player reaches the ice beside the crate and pushes it
  EXPECT_EQ(crate->iState, 1);
  EXPECT_EQ(iMovesMade, 2);
  Frames(20);  // frame 41: both arrive; the player pushes again at once
  EXPECT_AT(crate, Px(4), Px(0));
  EXPECT_EQ(crate->iState, 1);
  EXPECT_EQ(crate->liMoveQue, (std::deque<int>{1, 1}));
  Frame();  // frame 42: no rest frame for the crate
  EXPECT_EQ(crate->fXPos, Px(4) + 2.0f);
  SettleFrames();
  EXPECT_AT(crate, Px(6), Px(0));
  EXPECT_AT(level.player, Px(5), Px(0));
  EXPECT_EQ(iMovesMade, 4);
  EXPECT_EQ(liGlobalBackUps.size(), 1u);
}

TEST_F(IceTest, BoulderIgnoresIceAndNeverQueues) {
  const TestLevel level = LevelFromText("#PB~~~#");
  auto* boulder = level.First("BOULDER");
  Frame({vk::Right});
  Frames(20);  // frame 21: on the first ice cell, already rolling on
  EXPECT_AT(boulder, Px(3), Px(0));
  EXPECT_EQ(boulder->iState, 1);
  EXPECT_TRUE(boulder->liMoveQue.empty());
  SettleFrames();
  EXPECT_AT(boulder, Px(5), Px(0));
}

}  // namespace
