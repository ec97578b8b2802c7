// TPLAYER: the character the user steers. Walks with the arrow keys or a held
// left mouse button, undoes with Backspace or the middle button, redoes with
// Y (or the pad's Y), takes a move handed to it (iScriptedMove), scrolls the
// view with Right Shift or the right button, and otherwise keeps the camera on
// itself. Always the last object of the list.
#pragma once

#include "world/game_object.h"

// The key that redoes the last move undone.
inline constexpr int kRedoKey = 'Y';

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
  bool UndoOrRedo();
  bool ScrollView(int cx, int cy);
  void WalkByKeys();
  void WalkByPointer(int cx, int cy);
  // A move of the player's own (keys, mouse, a scripted move): clears redo when it happens.
  void Walk(int d);
};
