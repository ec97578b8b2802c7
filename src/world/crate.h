// The two pushable blocks. A crate pushes a crate in front of it and bursts
// when a rolling boulder enters its cell; a stone pushes nothing and refuses
// while it is still moving. Both slide on ice, resting one frame per cell.
// What they may enter is the rule table's (world/grid_codes.h).
#pragma once

#include "world/game_object.h"

class TCRATE : public TGAMEOBJECT {
 public:
  int Create(float x, float y) override;
  int Update() override;
  int Render() override;
  int VirtualBackUp() override { return 0; }
  int VirtualUndo() override { return 0; }
  int TriggerSpeciality() override;  // the burst
};

class TSTONE : public TGAMEOBJECT {
 public:
  int Create(float x, float y) override;
  int Update() override;
  int Render() override;
  int VirtualBackUp() override { return 0; }
  int VirtualUndo() override { return 0; }
  int TriggerSpeciality() override { return 0; }
};
