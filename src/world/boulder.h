// TBOULDER: once pushed it rolls cell after cell until something stops it,
// smashing crates and handing its roll to a boulder it runs into (the rule
// table's Smash and HandOn).
#pragma once

#include "world/game_object.h"

class TBOULDER : public TGAMEOBJECT {
 public:
  int Create(float x, float y) override;
  int AbleToMove(int d) override;
  int Update() override;
  int Render() override;
  int VirtualBackUp() override { return 0; }
  int VirtualUndo() override { return 0; }
  int TriggerSpeciality() override { return 0; }

  float fRotation = 0.0f;  // drawing angle, 0 <= value < 360
  int iOnRollCheck = 0;    // 1 after an update in which it was rolling: it may push a boulder
};
