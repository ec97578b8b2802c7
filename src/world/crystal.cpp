/*
 * Draws crystals and keys with a pulsing size and counts their pickup. Create raises the level's
 * total, Update advances the pulse and Render draws at the current scale. TriggerSpeciality hides
 * the item and raises the collected count.
 */
#include "world/crystal.h"

#include "media/sprite_bank.h"
#include "platform/platform.h"
#include "world/world_step.h"

namespace {

// The size pulse shared by crystals and keys.
template <class Item>
void Pulse(Item& item) {
  item.iAnimTick += 1;
  // The flip comes before the size change: from 1.0, 44 updates shrink to about 0.692, the 45th
  // already grows, and 45 growing updates reach about 1.007.
  if (item.iAnimTick >= Item::iAnimTickLimit) {
    item.iAnimTick = 0;
    item.iAnimIncreasing = item.iAnimIncreasing != 0 ? 0 : 1;
  }
  if (item.iAnimIncreasing == 1) {
    item.fAnimCurrent += Item::fAnimSpeed;
  } else {
    item.fAnimCurrent -= Item::fAnimSpeed;
  }
}

void DrawPulsing(const std::string& sprite, float x, float y, float scale) {
  // Alpha and scale outlast this call, so both are saved here and put back after the draw.
  const float alpha = GetAlpha();
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  GetScale(scaleX, scaleY);
  SetAlpha(0.8f);
  SetScale(scale, scale);
  SpriteBank.QDraw2(sprite, x, y, 0);
  SetScale(scaleX, scaleY);
  SetAlpha(alpha);
}

// The pickup: counted, gone, and told.
void Collect(TGAMEOBJECT& item, int& counter) {
  // A hidden item is not counted again; UndoAll restores counter and visibility together.
  if (item.iVisible == 0) return;
  counter += 1;
  item.iVisible = 0;
  EmitWorldEvent({WorldEventType::Collected, item.kind, item.fXPos, item.fYPos});
}

}  // namespace

int TCRYSTAL::Create(float x, float y) {
  iCrystalsTotal += 1;
  SetPosition(x, y);
  strID = "CRYSTAL";
  kind = Kind::Crystal;
  return 0;
}

int TCRYSTAL::Update() {
  Pulse(*this);
  return 0;
}

int TCRYSTAL::Render() {
  DrawPulsing("CRYSTAL", fXPos, fYPos, fAnimCurrent);
  return 0;
}

int TCRYSTAL::TriggerSpeciality() {
  Collect(*this, iCrystalsCollected);
  return 0;
}

int TKEY::Create(float x, float y) {
  iKeysTotal += 1;
  SetPosition(x, y);
  strID = "KEY";
  kind = Kind::Key;
  return 0;
}

int TKEY::Update() {
  Pulse(*this);
  return 0;
}

int TKEY::Render() {
  DrawPulsing("KEY", fXPos, fYPos, fAnimCurrent);
  return 0;
}

int TKEY::TriggerSpeciality() {
  Collect(*this, iKeysCollected);
  return 0;
}
