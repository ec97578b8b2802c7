/*
 * Moves crates and stones one frame per update and starts their next slide step from rest; the
 * rule table, asked by kind, decides where they may go.
 */
#include "world/crate.h"

#include "media/sprite_bank.h"
#include "world/world_step.h"

namespace {

// One frame of a block: the step, or at rest the next move of a slide.
void UpdateBlock(TGAMEOBJECT& block) {
  if (block.iState != 0) {
    block.StepAnimation();
  } else if (!block.liMoveQue.empty()) {
    const int e = block.liMoveQue.front();
    // Popped before MakeToMove: entering floor clears the queue, so a later pop could hit an empty
    // one. A refused move is dropped, not retried.
    block.liMoveQue.pop_front();
    if (block.AbleToMove(e) != 0) {
      EmitWorldEvent({WorldEventType::Slid, block.kind, block.fXPos, block.fYPos, e});
      block.MakeToMove(e);
    }
  }
}

}  // namespace

int TCRATE::Create(float x, float y) {
  SetPosition(x, y);
  strID = "CRATE";
  kind = Kind::Crate;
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
  // A burst crate stays in the list, hidden; this test keeps it from bursting twice.
  if (iVisible == 0) return 0;
  iVisible = 0;
  EmitWorldEvent({WorldEventType::Smashed, kind, fXPos, fYPos});
  return 0;
}

int TSTONE::Create(float x, float y) {
  SetPosition(x, y);
  strID = "STONE";
  kind = Kind::Stone;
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
