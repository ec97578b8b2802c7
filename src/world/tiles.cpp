/*
 * Sets up and draws the fixed tiles and opens or closes the doors. Each door adds itself to
 * liDoors when created; OpenDoors walks that list and shows or hides each door through iVisible.
 */
#include "world/tiles.h"

#include "media/sprite_bank.h"
#include "platform/platform.h"
#include "world/world_step.h"

namespace {

// Floor and ice are drawn see-through, so the play screen's sky shows.
void DrawGround(const char* sprite, float x, float y) {
  SetAlpha(0.8f);
  SpriteBank.QDraw2(sprite, x, y, 0);
  // Back to full alpha, or what is drawn next would be see-through too.
  SetAlpha(1.0f);
}

}  // namespace

int TFLOOR::Create(float x, float y) {
  SetPosition(x, y);
  strID = "FLOOR";
  kind = Kind::Floor;
  iNeedsBackUp = 0;
  return 0;
}

int TFLOOR::Render() {
  DrawGround("GRASS", fXPos, fYPos);
  return 0;
}

int TICE::Create(float x, float y) {
  SetPosition(x, y);
  strID = "ICE";
  kind = Kind::Ice;
  iNeedsBackUp = 0;
  return 0;
}

int TICE::Render() {
  DrawGround("ICE", fXPos, fYPos);
  return 0;
}

int TWALL::Create(float x, float y) {
  SetPosition(x, y);
  strID = "WALL";
  kind = Kind::Wall;
  iNeedsBackUp = 0;
  return 0;
}

int TWALL::Render() {
  SpriteBank.QDraw2("WALL", fXPos, fYPos, 0);
  return 0;
}

int TDOOR::Create(float x, float y) {
  SetPosition(x, y);
  strID = "DOOR";
  kind = Kind::Door;
  liDoors.push_back(this);
  return 0;
}

int TDOOR::Render() {
  SpriteBank.QDraw2("DOOR", fXPos, fYPos, 0);
  return 0;
}

int TDOOR::OpenDoors(int iOpen) {
  for (TDOOR* door : liDoors) {
    if (iOpen != 0) {
      door->OpenDoor();
    } else {
      door->iVisible = 1;
    }
  }
  return 0;
}

int TDOOR::OpenDoor() {
  // The target tiles call OpenDoors in every frame, so the event depends on the door still being
  // visible: one event per opening. The test must come before iVisible is cleared.
  if (iVisible != 0) EmitWorldEvent({WorldEventType::DoorOpened, kind, fXPos, fYPos});
  iVisible = 0;
  return 0;
}
