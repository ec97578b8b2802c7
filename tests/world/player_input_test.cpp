// The player's input: camera follow, free and drag scrolling, the mouse walk
// zones and pointer, and its drawing turned to its facing.
#include "media/pointer.h"
#include "support/level_fixture.h"

namespace {

class PlayerInputTest : public WorldFixture {
 protected:
  // The base set-up must run before the window opens. Every pixel expectation below is measured
  // from this centre, so another window size would shift them all.
  void SetUp() override {
    WorldFixture::SetUp();
    backend().OpenGraphics(800, 600, 0, 60);  // centre (400, 300)
  }
};

// The camera is the centre minus the player's position. In frame 3 it reads x = 40 and only then
// does the player move to 42, so 358 shows one frame later.
TEST_F(PlayerInputTest, CameraCentresThePlayerFromItsPositionBeforeTheStep) {
  const TestLevel level = LevelFromText(".P..");
  Frame();
  EXPECT_EQ(SpriteBank.CamX, 400 - 40);
  EXPECT_EQ(SpriteBank.CamY, 300);
  Frame({key::Right});  // frame 2: the step is committed
  Frame();              // frame 3: the camera uses the position before this frame's 2 pixels
  EXPECT_EQ(SpriteBank.CamX, 400 - 40);
  EXPECT_EQ(level.player->fXPos, 42.0f);
  Frame();
  EXPECT_EQ(SpriteBank.CamX, 400 - 42);
}

TEST_F(PlayerInputTest, RightShiftScrollsWithTheArrowsAndNeverWalks) {
  const TestLevel level = LevelFromText("...\n.P.\n...");
  Frame();
  const int camX = SpriteBank.CamX;
  const int camY = SpriteBank.CamY;
  Frame({key::RightShift, key::Up, key::Right});
  // Each arrow shifts the view 5 pixels a frame, opposite to its direction: Right lowers CamX, Up
  // raises CamY. Shifts add up while the key is held.
  EXPECT_EQ(SpriteBank.CamX, camX - 5);
  EXPECT_EQ(SpriteBank.CamY, camY + 5);
  Frame({key::RightShift, key::Down, key::Left});
  EXPECT_EQ(SpriteBank.CamX, camX);
  EXPECT_EQ(SpriteBank.CamY, camY);
  Frame({key::RightShift, key::Left});
  Frame({key::RightShift, key::Left});
  EXPECT_EQ(SpriteBank.CamX, camX + 10);
  EXPECT_EQ(level.player->iState, 0);
  EXPECT_EQ(iMovesMade, 0);
  Frame();  // released: the view snaps back
  EXPECT_EQ(SpriteBank.CamX, camX);
}

struct DragCase {
  int mouseX, mouseY;
  int dx, dy;  // camera change per frame
};

class DragScrollTest : public PlayerInputTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragScrollTest, MovesTheViewTowardThePointer) {
  LevelFromText("P");
  Frame();
  // The baseline is taken after one frame, once the camera has centred on the resting player, so
  // the differences below come from dragging alone.
  const int camX = SpriteBank.CamX;
  const int camY = SpriteBank.CamY;
  backend().MoveMouse(GetParam().mouseX, GetParam().mouseY);
  backend().SetButtonHeld(kMouseRight, true);
  Frame();
  EXPECT_EQ(SpriteBank.CamX - camX, GetParam().dx);
  EXPECT_EQ(SpriteBank.CamY - camY, GetParam().dy);
  // Points such as (425, 300) lie in a walk zone in WalkZoneTest, yet dragging keeps the plain
  // pointer.
  EXPECT_EQ(strCursorID, "CURSOR");
}

// Each axis works alone. Up to 25 pixels from the centre nothing moves; beyond that the cases fit
// distance / 25 in whole numbers, plus 1: 26 and 49 give 2, 50 gives 3, 100 gives 5.
INSTANTIATE_TEST_SUITE_P(Pointer, DragScrollTest,
                         ::testing::Values(DragCase{425, 300, 0, 0}, DragCase{426, 300, -2, 0},
                                           DragCase{449, 300, -2, 0}, DragCase{450, 300, -3, 0},
                                           DragCase{374, 300, 2, 0}, DragCase{350, 300, 3, 0},
                                           DragCase{400, 274, 0, 2}, DragCase{400, 326, 0, -2},
                                           DragCase{500, 200, -5, 5}));

struct ZoneCase {
  int mouseX, mouseY;
  // 0 is up, 1 right, 2 down, 3 left.
  int direction;  // -1: none
};

class WalkZoneTest : public PlayerInputTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(WalkZoneTest, PointerAndWalking) {
  const ZoneCase c = GetParam();
  const TestLevel level = LevelFromText("...\n.P.\n...");
  backend().MoveMouse(c.mouseX, c.mouseY);
  Frame();
  if (c.direction < 0) {
    EXPECT_EQ(strCursorID, "CURSOR");
    // Rotation 0 also means up, so only the cursor's id tells the two apart.
    EXPECT_EQ(iCursorRotation, 0);
  } else {
    EXPECT_EQ(strCursorID, "MOVECURSOR");
    EXPECT_EQ(iCursorRotation, c.direction);
  }
  EXPECT_EQ(level.player->iState, 0) << "no walking without the left button";
  backend().SetButtonHeld(kMouseLeft, true);
  Frame();
  EXPECT_EQ(level.player->iState, c.direction < 0 ? 0 : 1);
  if (c.direction >= 0) {
    EXPECT_EQ(level.player->iDirection, c.direction);
  }
}

// A zone is a strip starting more than 20 pixels from the centre and reaching less than 20 to
// either side. So (400, 279) is up but (400, 280) is none, and the corner (0, 0) belongs to no
// strip.
INSTANTIATE_TEST_SUITE_P(
    Zones, WalkZoneTest,
    ::testing::Values(ZoneCase{400, 100, 0}, ZoneCase{400, 279, 0}, ZoneCase{400, 280, -1},
                      ZoneCase{381, 100, 0}, ZoneCase{380, 100, -1}, ZoneCase{419, 100, 0},
                      ZoneCase{420, 100, -1}, ZoneCase{400, 321, 2}, ZoneCase{400, 320, -1},
                      ZoneCase{379, 300, 3}, ZoneCase{380, 300, -1}, ZoneCase{421, 300, 1},
                      ZoneCase{420, 300, -1}, ZoneCase{700, 281, 1}, ZoneCase{700, 280, -1},
                      ZoneCase{400, 300, -1}, ZoneCase{0, 0, -1}));

TEST_F(PlayerInputTest, LeftButtonHeldStopsKeyboardWalking) {
  const TestLevel level = LevelFromText("...\n.P.\n...");
  // This point is in no zone, so the mouse itself asks for no step and only the ignored key can
  // explain the rest state.
  backend().MoveMouse(0, 0);
  backend().SetButtonHeld(kMouseLeft, true);
  Frame({key::Right});
  EXPECT_EQ(level.player->iState, 0);
}

TEST_F(PlayerInputTest, PointerShowsTheZoneEvenWhileStepping) {
  const TestLevel level = LevelFromText("...\n.P.\n...");
  Frame({key::Right});
  backend().MoveMouse(400, 100);
  // A step lasts 20 frames, so the player is still walking right while the pointer already shows
  // up.
  Frame();
  EXPECT_EQ(level.player->iState, 1);
  EXPECT_EQ(strCursorID, "MOVECURSOR");
  EXPECT_EQ(iCursorRotation, 0);
}

TEST_F(PlayerInputTest, DrawnTurnedToItsFacingAndRotationReset) {
  LoadWorldMedia();
  const TestLevel level = LevelFromText("#P#");
  Frame({key::Left});  // refused: only turns
  // Set after the frame, because the frame's camera follow would overwrite it.
  SpriteBank.PositionCamera(7, 9);
  backend().ClearDrawLog();
  level.player->Render();
  const auto draws = ImageDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(IdOf(draws[0]), "PLAYER");
  // Facing 3 times 90 degrees.
  EXPECT_EQ(draws[0].rotation, 270.0f);
  EXPECT_EQ(draws[0].x, Px(1) + 7);
  EXPECT_EQ(draws[0].y, 9.0f);
  // A rotation left set would turn whatever is drawn next.
  EXPECT_EQ(GetRotation(), 0.0f);
}

}  // namespace
