// Drawing: list order is draw order, invisible objects are skipped, and each
// kind draws with its own alpha through the camera.
#include "support/level_fixture.h"

namespace {

class RenderTest : public WorldFixture {};

TEST_F(RenderTest, DrawsVisibleObjectsInListOrderWithTheirAlpha) {
  LoadWorldMedia();
  const TestLevel level = LevelFromText("#.~C&o\nB*K.P.\nD.....");
  Frame();  // the tile under the crate is covered now; the other is not, so the door stays shut
  SpriteBank.PositionCamera(5, 7);
  level.First("CRYSTAL")->iVisible = 0;
  backend().ClearDrawLog();
  TGAMEOBJECT::RenderAll();
  std::vector<std::pair<std::string, float>> drawn;
  for (const DrawCall& call : ImageDraws()) drawn.emplace_back(IdOf(call), call.alpha);
  // Ground column by column (each top to bottom), then the objects in the
  // same order (the collected crystal skipped), then the tiles, the player last.
  std::vector<std::pair<std::string, float>> expected = {{"WALL", 1.0f}};
  for (int i = 0; i < 5; ++i) expected.emplace_back("GRASS", 0.8f);
  expected.emplace_back("ICE", 0.8f);
  for (int i = 0; i < 11; ++i) expected.emplace_back("GRASS", 0.8f);
  for (const auto& item : std::vector<std::pair<std::string, float>>{{"BOULDER", 1.0f},
                                                                     {"DOOR", 1.0f},
                                                                     {"KEY", 0.8f},
                                                                     {"CRATE", 1.0f},
                                                                     {"CRATE", 1.0f},
                                                                     {"TARGETTILE_RED", 1.0f},
                                                                     {"TARGETTILE_RED", 0.65f},
                                                                     {"PLAYER", 1.0f}})
    expected.push_back(item);
  EXPECT_EQ(drawn, expected);
  const auto draws = ImageDraws();
  EXPECT_EQ(draws.front().x, 5.0f);
  EXPECT_EQ(draws.front().y, 7.0f);
  EXPECT_EQ(draws.back().x, Px(4) + 5);
  EXPECT_EQ(draws.back().y, Px(1) + 7);
  EXPECT_EQ(GetAlpha(), 1.0f);
  EXPECT_EQ(GetRotation(), 0.0f);
}

TEST_F(RenderTest, BoulderDrawnAtItsAngle) {
  LoadWorldMedia();
  const TestLevel level = LevelFromText("PB...#");
  auto* boulder = level.First<TBOULDER>("BOULDER");
  Frame({vk::Right});
  Frames(5);
  backend().ClearDrawLog();
  boulder->Render();
  ASSERT_EQ(ImageDraws().size(), 1u);
  EXPECT_EQ(ImageDraws()[0].rotation, 10.0f);
  EXPECT_EQ(GetRotation(), 0.0f);
}

TEST_F(RenderTest, EmptyLevelDrawsAndUpdatesNothing) {
  LoadWorldMedia();
  TGAMEOBJECT::RemoveAll();
  backend().ClearDrawLog();
  EXPECT_EQ(TGAMEOBJECT::UpdateAll(), 0);
  EXPECT_EQ(TGAMEOBJECT::RenderAll(), 0);
  EXPECT_TRUE(backend().DrawLog().empty());
  iMovesMade = 4;
  iKeysTotal = 2;
  fTargetCheckDelay = 3.0f;
  TGAMEOBJECT::RemoveAll();
  EXPECT_EQ(iMovesMade, 0);
  EXPECT_EQ(iKeysTotal, 0);
  EXPECT_EQ(fTargetCheckDelay, 0.0f);
}

}  // namespace
