// The two collectibles. They pulse in size, block every pushed or rolling
// object, and are collected when the player starts a step into their cell.
#pragma once

#include "world/game_object.h"

class TCRYSTAL : public TGAMEOBJECT {
 public:
  static constexpr int iAnimTickLimit = 45;
  static constexpr float fAnimSpeed = 0.007f;

  int Create(float x, float y) override;
  int Update() override;
  int Render() override;
  int VirtualBackUp() override { return 0; }
  int VirtualUndo() override { return 0; }
  int TriggerSpeciality() override;  // the pickup

  int iAnimTick = 0;
  int iAnimIncreasing = 0;
  float fAnimCurrent = 1.0f;
};

class TKEY : public TGAMEOBJECT {
 public:
  static constexpr int iAnimTickLimit = 45;
  static constexpr float fAnimSpeed = 0.007f;

  int Create(float x, float y) override;
  int Update() override;
  int Render() override;
  int VirtualBackUp() override { return 0; }
  int VirtualUndo() override { return 0; }
  int TriggerSpeciality() override;  // the pickup

  int iAnimTick = 0;
  int iAnimIncreasing = 0;
  float fAnimCurrent = 1.0f;
};
