// The pit: the player cannot enter it; a block pushed, slid or rolled into it
// drops in as its step ends, leaving a filled pit that is floor from then on.
// Undo brings back the block and the open pit.
#include <cctype>
#include <string>

#include "support/level_fixture.h"
#include "world/pit.h"

namespace {

class PitTest : public WorldFixture {};

struct PitCase {
  const char* name;
  const char* level;
  int walks;    // frames of holding Right, then the level settles
  int blockX;   // where the block ends (-1: it dropped in)
  int playerX;  // where the player ends
  bool filled;  // the pit is filled afterwards
};

class PitRuleTest : public PitTest, public ::testing::WithParamInterface<PitCase> {};

TEST_P(PitRuleTest, EndsAsTheRulesSay) {
  const PitCase& c = GetParam();
  const TestLevel level = LevelFromText(c.level);
  HoldFrames(c.walks, {vk::Right});
  SettleFrames();
  TGAMEOBJECT* block = nullptr;
  for (const char* id : {"CRATE", "STONE", "BOULDER"})
    if (block == nullptr) block = level.First(id);
  ASSERT_NE(block, nullptr);
  if (c.blockX < 0) {
    EXPECT_EQ(block->iVisible, 0) << c.name;
  } else {
    EXPECT_EQ(block->iVisible, 1) << c.name;
    EXPECT_AT(block, Px(c.blockX), Px(0)) << c.name;
  }
  EXPECT_AT(level.player, Px(c.playerX), Px(0)) << c.name;
  auto* pit = level.First<TPIT>(c.filled ? "PIT_FILLED" : "PIT");
  ASSERT_NE(pit, nullptr) << c.name;
  EXPECT_EQ(pit->Filled(), c.filled) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PitRuleTest,
    ::testing::Values(PitCase{"crate pushed in", "PC_.K", 1, -1, 1, true},
                      PitCase{"stone pushed in", "PS_.K", 1, -1, 1, true},
                      PitCase{"boulder rolls in and stays", "PB._.K", 1, -1, 1, true},
                      PitCase{"crate slides in from the ice", "PC~~_.K", 1, -1, 1, true},
                      PitCase{"crate stops short of a wall, no pit reached", "PC#_.K", 1, 1, 0, false},
                      PitCase{"the filled pit is floor: walked over", "PC_..K", 61, -1, 4, true},
                      PitCase{"the filled pit is floor: a crate stops on it", "PCC_.K", 21, 3, 2, true}),
    [](const ::testing::TestParamInfo<PitCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST_F(PitTest, ThePlayerCannotEnterAnOpenPit) {
  const TestLevel level = LevelFromText("P_.K");
  HoldFrames(30, {vk::Right});
  EXPECT_AT(level.player, Px(0), Px(0));
  EXPECT_EQ(iMovesMade, 0);
}

TEST_F(PitTest, TheBlockDropsInTheFrameItsStepEnds) {
  const TestLevel level = LevelFromText("PC_K");
  auto* crate = level.First("CRATE");
  Frame({vk::Right});  // the push is made
  Frames(19);
  EXPECT_EQ(crate->iVisible, 1) << "still on its way";
  EXPECT_EQ(level.First("PIT")->kind, Kind::Pit);
  Frame();  // the step ends over the pit
  EXPECT_EQ(crate->iVisible, 0);
  EXPECT_EQ(crate->iState, 0);
  EXPECT_EQ(level.First("PIT_FILLED")->kind, Kind::FilledPit);
}

TEST_F(PitTest, UndoBringsBackTheBlockAndTheOpenPit) {
  const TestLevel level = LevelFromText("P.C_.K");
  HoldFrames(21, {vk::Right});  // two moves: the second pushes the crate in
  SettleFrames();
  auto* crate = level.First("CRATE");
  ASSERT_EQ(crate->iVisible, 0);
  UndoFrame();
  EXPECT_EQ(crate->iVisible, 1);
  EXPECT_AT(crate, Px(2), Px(0));
  EXPECT_NE(level.First("PIT"), nullptr);
  EXPECT_EQ(level.First("PIT_FILLED"), nullptr);
  EXPECT_AT(level.player, Px(1), Px(0));
  UndoFrame();
  EXPECT_AT(level.player, Px(0), Px(0));
  EXPECT_NE(level.First("PIT"), nullptr);
  // Redone, the crate drops in again.
  for (int redo = 0; redo < 2; ++redo) {
    backend().PressKey(kRedoKey);
    Frame();
    SettleFrames();
  }
  EXPECT_EQ(crate->iVisible, 0);
  EXPECT_NE(level.First("PIT_FILLED"), nullptr);
}

}  // namespace
