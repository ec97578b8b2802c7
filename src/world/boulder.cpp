#include "world/boulder.h"

#include "media/sprite_bank.h"
#include "platform/platform.h"

namespace {
constexpr float kRotationSpeed = 2.0f;
}

int TBOULDER::Create(float x, float y) {
  SetPosition(x, y);
  strID = "BOULDER";
  return 0;
}

int TBOULDER::AbleToMove(int d) {
  iDirection = d;
  if (iState != 0) return 0;
  const auto [x, y] = TargetCell(d);
  const bool allowed = ForEachInCell(x, y, [this, d](TGAMEOBJECT& object) {
    const std::string& id = object.strID;
    if (id == "FLOOR" || id == "CRATE" || id == "TARGETTILE" || id == "ICE") return true;
    if (id == "BOULDER") return iOnRollCheck != 0 && object.AbleToMove(d) != 0;
    return false;
  });
  return allowed ? 1 : 0;
}

int TBOULDER::MakeToMove(int d) {
  const auto [x, y] = TargetCell(d);
  // A boulder in the way takes over the roll; this one stays where it is.
  const bool handedOn = !ForEachInCell(x, y, [d](TGAMEOBJECT& object) {
    if (object.strID == "CRATE") {
      object.TriggerSpeciality();
    } else if (object.strID == "BOULDER") {
      object.MakeToMove(d);
      return false;
    }
    return true;
  });
  if (handedOn) return 0;
  iState = 1;
  return 0;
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
