#include "world/boulder.h"

#include "media/sprite_bank.h"
#include "platform/platform.h"

namespace {
constexpr float kRotationSpeed = 2.0f;
}

int TBOULDER::Create(float x, float y) {
  SetPosition(x, y);
  strID = "BOULDER";
  kind = Kind::Boulder;
  return 0;
}

int TBOULDER::AbleToMove(int d) {
  iDirection = d;
  if (iState != 0) return 0;
  // Only a rolling boulder hands its roll on to a boulder in the way.
  return MayEnter(d, iOnRollCheck != 0) ? 1 : 0;
}

int TBOULDER::Update() {
  iOnRollCheck = 0;
  if (iState == 0) return 0;
  iOnRollCheck = 1;
  fRotation += kRotationSpeed;
  if (fRotation >= 360.0f) fRotation = 0.0f;
  if (StepAnimation() != 0) {
    // The roll goes on into the next cell without a pause.
    if (AbleToMove(iDirection) != 0) MakeToMove(iDirection);
  }
  return 0;
}

int TBOULDER::Render() {
  SetRotation(fRotation);
  SpriteBank.QDraw2("BOULDER", fXPos, fYPos, 0);
  SetRotation(0.0f);
  return 0;
}
