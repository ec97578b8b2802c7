// TTARGETTILE: a cell that must be covered. Each tile re-checks its coverage
// at an interval that grows with the number of tiles, and every frame tells
// the doors whether every tile is covered.
#pragma once

#include "world/game_object.h"

class TTARGETTILE : public TGAMEOBJECT {
 public:
  int Create(float x, float y) override;
  int Update() override;
  int Render() override;
  int VirtualBackUp() override { return 0; }
  int VirtualUndo() override { return 0; }
  int TriggerSpeciality() override { return 0; }

  int iActive = 0;     // covered as of the last check
  int iCheckTick = 0;  // frames since the last check
};
