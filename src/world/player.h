// TPLAYER: the character the user steers. Walks with the arrow keys or a held
// left mouse button, undoes with Backspace or the middle button, scrolls the
// view with Right Shift or the right button, and otherwise keeps the camera on
// itself. Always the last object of the list.
#pragma once

#include "world/game_object.h"

class TPLAYER : public TGAMEOBJECT {
 public:
  int Create(float x, float y) override;
  int AbleToMove(int d) override;
  int MakeToMove(int d) override;
  int Update() override;
  int Render() override;
  int VirtualBackUp() override { return 0; }
  int VirtualUndo() override { return 0; }
  int TriggerSpeciality() override { return 0; }

 private:
  void CentreCamera() const;
};
