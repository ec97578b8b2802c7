/*
 * Counts the covered target tiles in totals that all tiles share: Create raises the total, and a
 * periodic check takes the tile's own old share out before it adds the new one. The doors hear the
 * result in every frame, also between checks.
 */
#include "world/target_tile.h"

#include "media/sprite_bank.h"
#include "platform/platform.h"
#include "world/tiles.h"
#include "world/world_step.h"

int TTARGETTILE::Create(float x, float y) {
  SetPosition(x, y);
  strID = "TARGETTILE";
  kind = Kind::TargetTile;
  iTargetTilesTotal += 1;
  iNeedsBackUp = 0;
  fTargetCheckDelay += 0.3f;
  return 0;
}

int TTARGETTILE::Update() {
  iCheckTick += 1;
  // An int against the single-precision sum: 20 tiles sum to just over 6.0,
  // so they check every 7th frame.
  if (static_cast<float>(iCheckTick) >= fTargetCheckDelay) {
    iCheckTick = 0;
    // Kept because iActive is cleared before the check: TargetCovered is sent only when an
    // uncovered tile becomes covered, not at each check.
    const int wasActive = iActive;
    if (iActive == 1) {
      iActive = 0;
      if (iTargetTilesActive != 0) iTargetTilesActive -= 1;
    }
    const bool covered =
        !ForEachInCell(fXPos, fYPos, [](TGAMEOBJECT& object) { return !CoversTarget(object.kind); });
    if (covered) {
      iActive = 1;
      iTargetTilesActive += 1;
      if (wasActive == 0) EmitWorldEvent({WorldEventType::TargetCovered, kind, fXPos, fYPos});
    }
  }
  TDOOR::OpenDoors(iTargetTilesActive == iTargetTilesTotal ? 1 : 0);
  return 0;
}

int TTARGETTILE::Render() {
  if (iActive == 0) SetAlpha(0.65f);
  SpriteBank.QDraw2("TARGETTILE_RED", fXPos, fYPos, 0);
  SetAlpha(1.0f);
  return 0;
}
