#include "world/crate.h"

#include "media/effects.h"
#include "media/sprite_bank.h"

namespace {

// What a block's MakeToMove does to its own queue for the ground it enters.
void QueueForGround(TGAMEOBJECT& block, const TGAMEOBJECT& object, int d) {
  if (object.strID == "FLOOR") {
    block.liMoveQue.clear();
  } else if (object.strID == "ICE") {
    block.liMoveQue.push_front(d);
  }
}

// One frame of a block: the step, or at rest the next move of a slide.
void UpdateBlock(TGAMEOBJECT& block) {
  if (block.iState != 0) {
    block.StepAnimation();
  } else if (!block.liMoveQue.empty()) {
    const int e = block.liMoveQue.front();
    block.liMoveQue.pop_front();
    if (block.AbleToMove(e) != 0) block.MakeToMove(e);
  }
}

}  // namespace

int TCRATE::Create(float x, float y) {
  SetPosition(x, y);
  strID = "CRATE";
  return 0;
}

int TCRATE::AbleToMove(int d) {
  iDirection = d;
  const auto [x, y] = TargetCell(d);
  const bool allowed = ForEachInCell(x, y, [d](TGAMEOBJECT& object) {
    const std::string& id = object.strID;
    if (id == "FLOOR" || id == "TARGETTILE" || id == "ICE") return true;
    if (id == "CRATE") return object.AbleToMove(d) != 0;
    return false;
  });
  return allowed ? 1 : 0;
}

int TCRATE::MakeToMove(int d) {
  const auto [x, y] = TargetCell(d);
  ForEachInCell(x, y, [this, d](TGAMEOBJECT& object) {
    if (object.strID == "CRATE") {
      object.MakeToMove(d);
    } else {
      QueueForGround(*this, object, d);
    }
    return true;
  });
  iState = 1;
  return 0;
}

int TCRATE::Update() {
  UpdateBlock(*this);
  return 0;
}

int TCRATE::Render() {
  SpriteBank.QDraw2("CRATE", fXPos, fYPos, 0);
  return 0;
}

int TCRATE::TriggerSpeciality() {
  if (iVisible == 0) return 0;
  iVisible = 0;
  PlayEffect(fXPos, fYPos, "BROWN", "CRATEPLOSION");
  return 0;
}

int TSTONE::Create(float x, float y) {
  SetPosition(x, y);
  strID = "STONE";
  return 0;
}

int TSTONE::AbleToMove(int d) {
  iDirection = d;
  if (iState != 0) return 0;
  const auto [x, y] = TargetCell(d);
  const bool allowed = ForEachInCell(x, y, [](TGAMEOBJECT& object) {
    const std::string& id = object.strID;
    return id == "FLOOR" || id == "TARGETTILE" || id == "ICE";
  });
  return allowed ? 1 : 0;
}

int TSTONE::MakeToMove(int d) {
  const auto [x, y] = TargetCell(d);
  ForEachInCell(x, y, [this, d](TGAMEOBJECT& object) {
    QueueForGround(*this, object, d);
    return true;
  });
  iState = 1;
  return 0;
}

int TSTONE::Update() {
  UpdateBlock(*this);
  return 0;
}

int TSTONE::Render() {
  SpriteBank.QDraw2("STONE", fXPos, fYPos, 0);
  return 0;
}
