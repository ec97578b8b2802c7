// Undo: one step per accepted move, taking back whole slides and rolls, with
// the counters; nothing to undo changes nothing.
#include "support/level_fixture.h"

namespace {

class UndoTest : public WorldFixture {};

TEST_F(UndoTest, UndoRightAfterTheStartChangesNothing) {
  const TestLevel level = LevelFromText("#P.C.#");
  UndoFrame();
  EXPECT_AT(level.player, Px(1), Px(0));
  EXPECT_AT(level.First("CRATE"), Px(3), Px(0));
  EXPECT_EQ(level.player->iDirection, 0);
  EXPECT_EQ(iMovesMade, 0);
  EXPECT_TRUE(liGlobalBackUps.empty());
  EXPECT_TRUE(level.player->liBackUps.empty());
}

TEST_F(UndoTest, ThreeMovesThreeUndosAndAFourthThatDoesNothing) {
  const TestLevel level = LevelFromText("#P*C.#\n#....#");
  auto* crystal = level.First("CRYSTAL");
  auto* crate = level.First("CRATE");
  Frame({vk::Right});  // collects the crystal
  Frames(20);
  Frame({vk::Right});  // pushes the crate
  Frames(20);
  Frame({vk::Down});
  Frames(20);
  EXPECT_AT(level.player, Px(3), Px(1));
  EXPECT_EQ(iMovesMade, 3);
  EXPECT_EQ(liGlobalBackUps.size(), 3u);
  for (const auto& object : liGameObjects)
    EXPECT_EQ(object->liBackUps.size(), object->iNeedsBackUp != 0 ? 3u : 0u) << object->strID;

  UndoFrame();
  EXPECT_AT(level.player, Px(3), Px(0));
  EXPECT_EQ(level.player->iDirection, 2) << "facing the move that was undone";
  EXPECT_EQ(iMovesMade, 2);
  UndoFrame();
  EXPECT_AT(level.player, Px(2), Px(0));
  EXPECT_AT(crate, Px(3), Px(0));
  EXPECT_EQ(crate->iDirection, 1) << "the snapshot was taken after the crate was asked";
  EXPECT_EQ(iMovesMade, 1);
  UndoFrame();
  EXPECT_AT(level.player, Px(1), Px(0));
  EXPECT_EQ(level.player->iDirection, 1);
  EXPECT_EQ(crystal->iVisible, 1);
  EXPECT_EQ(iCrystalsCollected, 0);
  EXPECT_EQ(iMovesMade, 0);
  EXPECT_TRUE(liGlobalBackUps.empty());

  UndoFrame();
  EXPECT_AT(level.player, Px(1), Px(0));
  EXPECT_EQ(level.player->iDirection, 1);
  EXPECT_EQ(iMovesMade, 0);
}

TEST_F(UndoTest, ARefusedMoveAddsNoStep) {
  const TestLevel level = LevelFromText("#P.#");
  Frame({vk::Right});
  Frames(20);
  Frame({vk::Right});  // the wall refuses
  EXPECT_EQ(iMovesMade, 1);
  EXPECT_EQ(liGlobalBackUps.size(), 1u);
  UndoFrame();
  EXPECT_AT(level.player, Px(1), Px(0));
  EXPECT_EQ(iMovesMade, 0);
}

TEST_F(UndoTest, UndoOfASmashBringsTheCrateBack) {
  const TestLevel level = LevelFromText("#PB.C.#");
  auto* crate = level.First("CRATE");
  Frame({vk::Right});
  SettleFrames();
  ASSERT_EQ(crate->iVisible, 0);
  const std::size_t dust = liStarDust.size();
  UndoFrame();
  EXPECT_EQ(crate->iVisible, 1);
  EXPECT_AT(crate, Px(4), Px(0));
  EXPECT_AT(level.First("BOULDER"), Px(2), Px(0));
  EXPECT_EQ(liStarDust.size(), dust);
}

TEST_F(UndoTest, ARollIsUndoneWholeAndTheAngleStays) {
  const TestLevel level = LevelFromText("#PB.....#");
  auto* boulder = level.First<TBOULDER>("BOULDER");
  Frame({vk::Right});
  SettleFrames();
  EXPECT_AT(boulder, Px(7), Px(0));
  const float angle = boulder->fRotation;
  UndoFrame();
  EXPECT_AT(boulder, Px(2), Px(0));
  EXPECT_EQ(boulder->iState, 0);
  EXPECT_EQ(boulder->fRotation, angle);
  EXPECT_EQ(iMovesMade, 0);
}

TEST_F(UndoTest, UndoWhileABoulderPushedTwoMovesAgoStillRolls) {
  const TestLevel level = LevelFromText("#PB.......#\n#.........#");
  auto* boulder = level.First("BOULDER");
  Frame({vk::Right});  // frame 1: the push
  Frames(20);          // frame 21
  Frame({vk::Down});   // frame 22: the snapshot holds the boulder 2 pixels into its second cell
  Frames(20);          // frame 42
  EXPECT_EQ(boulder->fXPos, Px(4) + 2.0f);
  UndoFrame();  // frame 43
  EXPECT_EQ(boulder->fXPos, Px(3) + 2.0f);
  EXPECT_EQ(boulder->iState, 1);
  EXPECT_EQ(boulder->fAmountMoved, 2.0f);
  EXPECT_AT(level.player, Px(2), Px(0));
  EXPECT_EQ(iMovesMade, 1);
  Frame();  // frame 44: it rolls on from there
  EXPECT_EQ(boulder->fXPos, Px(3) + 4.0f);
  SettleFrames();
  EXPECT_AT(boulder, Px(9), Px(0));
}

TEST_F(UndoTest, UndoRestoresTheFrontOfAPendingSlide) {
  const TestLevel level = LevelFromText("#PC~~~.#\n#......#");
  auto* crate = level.First("CRATE");
  Frame({vk::Right});  // frame 1
  Frames(19);          // frame 20
  Frame({vk::Down});   // frame 21: the player arrives and moves on; the crate rests with its pending move
  EXPECT_EQ(level.player->iState, 1);
  SettleFrames();
  EXPECT_AT(crate, Px(6), Px(0));
  UndoFrame();
  EXPECT_AT(crate, Px(3), Px(0));
  EXPECT_EQ(crate->iState, 0);
  EXPECT_EQ(crate->liMoveQue, std::deque<int>{1});
  EXPECT_AT(level.player, Px(2), Px(0));
  SettleFrames();
  EXPECT_AT(crate, Px(6), Px(0)) << "the slide resumes";
  EXPECT_EQ(iMovesMade, 1);
}

TEST_F(UndoTest, BackspaceWhileAnArrowIsHeldStopsWalking) {
  const TestLevel level = LevelFromText("#P...#");
  HoldFrames(20, {vk::Right});
  backend().SetKeyHeld(vk::Right, true);
  backend().PressKey(vk::Backspace);
  TGAMEOBJECT::UpdateAll();  // frame 21: at rest, the undo forgets every held key
  EXPECT_AT(level.player, Px(1), Px(0));
  EXPECT_EQ(level.player->iState, 0);
  EXPECT_EQ(iMovesMade, 0);
  TGAMEOBJECT::UpdateAll();
  EXPECT_EQ(level.player->iState, 0) << "walking waits for the key to be reported again";
}

TEST_F(UndoTest, MiddleMouseClickUndoes) {
  const TestLevel level = LevelFromText("#P..#");
  Frame({vk::Right});
  Frames(20);
  backend().Click(kMouseMiddle);
  Frame();
  EXPECT_AT(level.player, Px(1), Px(0));
  EXPECT_EQ(iMovesMade, 0);
}

TEST_F(UndoTest, NoUndoWhileThePlayerIsMoving) {
  const TestLevel level = LevelFromText("#P..#");
  Frame({vk::Right});
  UndoFrame();  // frame 2: stepping; the press waits
  EXPECT_EQ(iMovesMade, 1);
  Frames(19);  // frame 21: at rest, the pending press is read now
  EXPECT_AT(level.player, Px(1), Px(0));
  EXPECT_EQ(iMovesMade, 0);
}

TEST_F(UndoTest, AStepCostsOneRecordPerParticipatingObject) {
  const TestLevel level = LevelFromText("#PC*K.#\n#oD~S.#");
  Frame({vk::Down});
  // Player, crate, crystal, key, door, stone: six records; ground and tiles none.
  std::size_t records = 0;
  for (const auto& object : liGameObjects) records += object->liBackUps.size();
  EXPECT_EQ(records, 6u);
  EXPECT_EQ(liGlobalBackUps.size(), 1u);
  (void)level;
}

}  // namespace
