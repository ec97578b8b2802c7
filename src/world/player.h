// TPLAYER: the character the user steers. It takes the command of the frame
// (world/world_step.h) when it is at rest: a walk, an undo or a redo. How
// keys, the pad and the mouse become commands, and where the camera looks, is
// level play's business. Always the last object of the list.
#pragma once

#include "world/game_object.h"
#include "world/world_step.h"

class TPLAYER : public TGAMEOBJECT {
 public:
  int Create(float x, float y) override;
  int MakeToMove(int d) override;
  int Update() override;
  int Render() override;
  int VirtualBackUp() override { return 0; }
  int VirtualUndo() override { return 0; }
  int TriggerSpeciality() override { return 0; }

 private:
  void TakeCommand(Command command);
  // A move of the player's own (a walk): clears redo when it happens.
  void Walk(int d);
};
