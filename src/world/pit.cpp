/*
 * Keeps a pit's filled state in its kind and its sprite name, which SetFilled changes together,
 * and saves that state to a history of its own, so that an undo step can empty the pit again.
 */
#include "world/pit.h"

#include "media/sprite_bank.h"
#include "platform/platform.h"

int TPIT::Create(float x, float y) {
  SetPosition(x, y);
  SetFilled(false);
  // Filling is part of every undo step.
  iNeedsBackUp = 1;
  return 0;
}

void TPIT::SetFilled(bool filled) {
  kind = filled ? Kind::FilledPit : Kind::Pit;
  strID = filled ? "PIT_FILLED" : "PIT";
}

int TPIT::Render() {
  SetAlpha(0.8f);
  SpriteBank.QDraw2(strID, fXPos, fYPos, 0);
  SetAlpha(1.0f);
  return 0;
}

int TPIT::VirtualBackUp() {
  filledBackUps_.push_back(Filled() ? 1 : 0);
  return 0;
}

int TPIT::VirtualUndo() {
  // With nothing saved the pit stays as it is; back() needs an element.
  if (filledBackUps_.empty()) return 0;
  SetFilled(filledBackUps_.back() != 0);
  filledBackUps_.pop_back();
  return 0;
}

int TPIT::TriggerSpeciality() {
  SetFilled(true);
  return 0;
}
