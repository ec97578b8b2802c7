// The two pushable blocks. A crate pushes a crate in front of it and bursts
// when a rolling boulder enters its cell; a stone pushes nothing and refuses
// while it is still moving. Both slide on ice, resting one frame per cell.
#pragma once

#include "world/game_object.h"

class TCRATE : public TGAMEOBJECT {
 public:
  int Create(float x, float y) override;
  int AbleToMove(int d) override;
  int MakeToMove(int d) override;
  int Update() override;
  int Render() override;
  int VirtualBackUp() override { return 0; }
  int VirtualUndo() override { return 0; }
  int TriggerSpeciality() override;  // the burst
};

class TSTONE : public TGAMEOBJECT {
 public:
  int Create(float x, float y) override;
  int AbleToMove(int d) override;
  int MakeToMove(int d) override;
  int Update() override;
  int Render() override;
  int VirtualBackUp() override { return 0; }
  int VirtualUndo() override { return 0; }
  int TriggerSpeciality() override { return 0; }
};
