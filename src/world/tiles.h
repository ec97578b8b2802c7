// The objects that never move: floor, ice, wall and door. Their behaviour lies
// in how the movers treat their kinds (the rule table); the door also has the
// registry that the target tiles open and close.
#pragma once

#include <vector>

#include "world/game_object.h"

// Shared empty behaviour of the four fixed kinds.
class TFIXEDOBJECT : public TGAMEOBJECT {
 public:
  int Update() override { return 0; }
  int VirtualBackUp() override { return 0; }
  int VirtualUndo() override { return 0; }
  int TriggerSpeciality() override { return 0; }
};

class TFLOOR : public TFIXEDOBJECT {
 public:
  int Create(float x, float y) override;
  int Render() override;
};

class TICE : public TFIXEDOBJECT {
 public:
  int Create(float x, float y) override;
  int Render() override;
};

class TWALL : public TFIXEDOBJECT {
 public:
  int Create(float x, float y) override;
  int Render() override;
};

class TDOOR : public TFIXEDOBJECT {
 public:
  int Create(float x, float y) override;
  int Render() override;
  // Every door of the level: open (iOpen != 0) or closed.
  static int OpenDoors(int iOpen);
  int OpenDoor();
};
