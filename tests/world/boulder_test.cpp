// Boulders: rolling to a stop, smashing crates, handing the roll on, being
// refused behind a boulder, and stopping before everything else.
#include "support/level_fixture.h"

namespace {

class BoulderTest : public WorldFixture {};

TEST_F(BoulderTest, RollsAlongACorridorWithoutPauseAndStopsBeforeTheWall) {
  const TestLevel level = LevelFromText("#PB...#");
  auto* boulder = level.First<TBOULDER>("BOULDER");
  Frame({vk::Right});  // frame 1
  EXPECT_EQ(boulder->iState, 1);
  EXPECT_EQ(boulder->iDirection, 1);
  Frames(20);  // frame 21: the first step ends and the next begins in the same frame
  EXPECT_AT(boulder, Px(3), Px(0));
  EXPECT_EQ(boulder->iState, 1);
  EXPECT_EQ(boulder->iOnRollCheck, 1);
  Frame();  // frame 22
  EXPECT_EQ(boulder->fXPos, Px(3) + 2.0f);
  Frames(39);  // frame 61: in front of the wall
  EXPECT_AT(boulder, Px(5), Px(0));
  EXPECT_EQ(boulder->iState, 0);
  EXPECT_EQ(boulder->fRotation, 120.0f) << "2 degrees in each of the 60 rolling frames";
  EXPECT_EQ(boulder->iOnRollCheck, 1);
  Frame();
  EXPECT_EQ(boulder->iOnRollCheck, 0);
  EXPECT_EQ(iMovesMade, 1);
  EXPECT_EQ(liGlobalBackUps.size(), 1u);
}

TEST_F(BoulderTest, RotationWrapsAt360) {
  const TestLevel level = LevelFromText("#PB" + std::string(12, '.') + "#");
  auto* boulder = level.First<TBOULDER>("BOULDER");
  Frame({vk::Right});
  Frames(179);
  EXPECT_EQ(boulder->fRotation, 358.0f);
  Frame();
  EXPECT_EQ(boulder->fRotation, 0.0f);
  Frame();
  EXPECT_EQ(boulder->fRotation, 2.0f);
}

TEST_F(BoulderTest, PlayerFollowingTheRollWaitsOneFrame) {
  const TestLevel level = LevelFromText("#PB.....#");
  HoldFrames(21, {vk::Right});
  // Frame 21: the boulder stands in its new cell with its next step already
  // begun, so it refuses the player, who only turns.
  EXPECT_AT(level.player, Px(2), Px(0));
  EXPECT_EQ(level.player->iState, 0);
  EXPECT_EQ(iMovesMade, 1);
  Frame({vk::Right});  // frame 22: the boulder has left the cell
  EXPECT_EQ(level.player->iState, 1);
  EXPECT_EQ(iMovesMade, 2);
  Frame({vk::Right});
  EXPECT_EQ(level.player->fXPos, Px(2) + 2.0f);
}

TEST_F(BoulderTest, SmashesCratesOneAfterAnother) {
  const TestLevel level = LevelFromText("#PB.CC.#");
  const auto crates = level.All("CRATE");
  auto* boulder = level.First("BOULDER");
  Frame({vk::Right});
  Frames(19);  // frame 20
  EXPECT_EQ(crates[0]->iVisible, 1);
  Frame();  // frame 21: the boulder reaches the cell before the first crate
  EXPECT_EQ(crates[0]->iVisible, 0);
  EXPECT_EQ(crates[1]->iVisible, 1);
  ASSERT_EQ(liStarDust.size(), 15u);
  for (const auto& particle : liStarDust) {
    EXPECT_EQ(particle.strImageID, "STAR_BROWN");
    EXPECT_EQ(particle.fXPos, Px(4));
    EXPECT_EQ(particle.fYPos, Px(0));
  }
  Frames(20);  // frame 41
  EXPECT_EQ(crates[1]->iVisible, 0);
  EXPECT_EQ(liStarDust.size(), 30u);
  SettleFrames();
  EXPECT_AT(boulder, Px(6), Px(0));
  EXPECT_AT(crates[0], Px(4), Px(0)) << "a burst crate stays in the list where it was";
  EXPECT_EQ(iMovesMade, 1);
}

TEST_F(BoulderTest, PushedStraightIntoACrateSmashesItAtOnce) {
  const TestLevel level = LevelFromText("#PBC.#");
  Frame({vk::Right});
  EXPECT_EQ(level.First("CRATE")->iVisible, 0);
  SettleFrames();
  EXPECT_AT(level.First("BOULDER"), Px(4), Px(0));
}

// The hit boulder takes over in the same frame when it comes later in the
// list (it updates after the one that hit it), in the next frame otherwise.
TEST_F(BoulderTest, HandsItsRollToABoulderLaterInTheList) {
  const TestLevel level = LevelFromText("#PB.B..#");
  const auto boulders = level.All("BOULDER");
  Frame({vk::Right});
  Frames(20);  // frame 21
  EXPECT_AT(boulders[0], Px(3), Px(0));
  EXPECT_EQ(boulders[0]->iState, 0) << "the hitting boulder stays at rest";
  EXPECT_EQ(boulders[1]->iState, 1);
  EXPECT_EQ(boulders[1]->fXPos, Px(4) + 2.0f);
  Frames(19);  // frame 40
  EXPECT_AT(boulders[1], Px(5), Px(0));
  EXPECT_EQ(boulders[1]->iState, 1);
  Frames(20);  // frame 60
  EXPECT_AT(boulders[1], Px(6), Px(0));
  EXPECT_EQ(boulders[1]->iState, 0);
  EXPECT_AT(boulders[0], Px(3), Px(0));
  EXPECT_EQ(iMovesMade, 1);
}

TEST_F(BoulderTest, HandsItsRollToABoulderEarlierInTheList) {
  const TestLevel level = LevelFromText("#..B.BP#");
  const auto boulders = level.All("BOULDER");  // list order: column 3, then column 5
  Frame({vk::Left});
  Frames(20);  // frame 21
  EXPECT_AT(boulders[1], Px(4), Px(0));
  EXPECT_EQ(boulders[1]->iState, 0);
  EXPECT_AT(boulders[0], Px(3), Px(0));
  EXPECT_EQ(boulders[0]->iState, 1);
  Frame();  // frame 22
  EXPECT_EQ(boulders[0]->fXPos, Px(3) - 2.0f);
  SettleFrames();
  EXPECT_AT(boulders[0], Px(1), Px(0));
  EXPECT_EQ(boulders[0]->iDirection, 3);
}

TEST_F(BoulderTest, HitBoulderBeforeAWallStopsBoth) {
  const TestLevel level = LevelFromText("#PB.B#");
  const auto boulders = level.All("BOULDER");
  Frame({vk::Right});
  SettleFrames();
  EXPECT_AT(boulders[0], Px(3), Px(0));
  EXPECT_AT(boulders[1], Px(4), Px(0));
  EXPECT_EQ(boulders[1]->iDirection, 1) << "it was asked";
  EXPECT_EQ(boulders[1]->iState, 0);
}

TEST_F(BoulderTest, PlayerCannotPushABoulderWithABoulderBehindIt) {
  const TestLevel level = LevelFromText("#PBB.#");
  const auto boulders = level.All("BOULDER");
  Frame({vk::Right});
  EXPECT_EQ(level.player->iState, 0);
  EXPECT_EQ(level.player->iDirection, 1);
  EXPECT_EQ(boulders[0]->iDirection, 1);
  EXPECT_EQ(boulders[1]->iDirection, 0) << "a boulder at rest does not ask the next one";
  EXPECT_EQ(iMovesMade, 0);
  EXPECT_TRUE(liGlobalBackUps.empty());
}

struct StopCase {
  const char* name;
  const char* level;
  int stopColumn;
};

class BoulderStopTest : public WorldFixture, public ::testing::WithParamInterface<StopCase> {};

TEST_P(BoulderStopTest, StopsInTheCellBefore) {
  const TestLevel level = LevelFromText(GetParam().level);
  Frame({vk::Right});
  SettleFrames();
  EXPECT_AT(level.First("BOULDER"), Px(GetParam().stopColumn), Px(0));
  for (const auto& object : liGameObjects) {
    if (object->strID != "BOULDER" && object->strID != "PLAYER") {
      EXPECT_EQ(object->iVisible, 1) << object->strID;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Obstacles, BoulderStopTest,
                         ::testing::Values(StopCase{"Stone", "#PB..S#", 4}, StopCase{"Crystal", "#PB..*#", 4},
                                           StopCase{"Key", "#PB..K#", 4},
                                           StopCase{"ClosedDoor", "#PB..D#", 4},
                                           StopCase{"Wall", "#PB..#", 4},
                                           StopCase{"OverIceAndTarget", "#PB~o~.#", 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoulderTest, StopsBeforeThePlayer) {
  const TestLevel level = LevelFromText(".B...P");
  auto* boulder = level.First("BOULDER");
  // Set rolling toward the player (as a hit boulder would be).
  ASSERT_EQ(boulder->AbleToMove(1), 1);
  boulder->MakeToMove(1);
  SettleFrames();
  EXPECT_AT(boulder, Px(4), Px(0));
}

TEST_F(BoulderTest, RollsOffIntoTheVoidForever) {
  const TestLevel level = LevelFromText("#PB");
  auto* boulder = level.First("BOULDER");
  Frame({vk::Right});
  Frames(2000);
  EXPECT_EQ(boulder->iState, 1);
  EXPECT_EQ(boulder->fXPos, Px(2) + 2.0f * 2000);
  EXPECT_EQ(iMovesMade, 1);
}

}  // namespace
