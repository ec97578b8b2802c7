#include "world/player.h"

#include "app/key_bindings.h"
#include "media/pointer.h"
#include "media/sprite_bank.h"
#include "platform/platform.h"

namespace {

constexpr int kCameraScroll = 5;
constexpr int kDragDeadZone = 25;

int ScreenCentreX() { return GraphicsWidth() / 2; }
int ScreenCentreY() { return GraphicsHeight() / 2; }

}  // namespace

int TPLAYER::Create(float x, float y) {
  SetPosition(x, y);
  strID = "PLAYER";
  return 0;
}

void TPLAYER::Walk(int d) {
  const std::size_t steps = liGlobalBackUps.size();
  TryToMove(d);
  // A new move: what was undone before can no longer be redone.
  if (liGlobalBackUps.size() > steps) liRedoMoves.clear();
}

int TPLAYER::AbleToMove(int d) {
  iDirection = d;
  if (iState != 0) return 0;
  const auto [x, y] = TargetCell(d);
  const bool allowed = ForEachInCell(x, y, [d](TGAMEOBJECT& object) {
    const std::string& id = object.strID;
    if (id == "FLOOR" || id == "CRYSTAL" || id == "TARGETTILE" || id == "ICE" || id == "KEY") return true;
    if (id == "CRATE" || id == "STONE" || id == "BOULDER") return object.AbleToMove(d) != 0;
    return false;
  });
  return allowed ? 1 : 0;
}

int TPLAYER::MakeToMove(int d) {
  iMovesMade += 1;
  const auto [x, y] = TargetCell(d);
  ForEachInCell(x, y, [this, d](TGAMEOBJECT& object) {
    const std::string& id = object.strID;
    if (id == "FLOOR") {
      liMoveQue.clear();
    } else if (id == "CRATE" || id == "STONE" || id == "BOULDER") {
      object.MakeToMove(d);
    } else if (id == "CRYSTAL" || id == "KEY") {
      object.TriggerSpeciality();
    } else if (id == "ICE") {
      liMoveQue.push_front(d);
    }
    return true;
  });
  iState = 1;
  return 0;
}

void TPLAYER::CentreCamera() const {
  SpriteBank.PositionCamera(static_cast<int>(static_cast<float>(ScreenCentreX()) - fXPos),
                            static_cast<int>(static_cast<float>(ScreenCentreY()) - fYPos));
}

// Undo (Backspace, the pad's B, the middle button) and redo; true when this
// frame's move is a redo.
bool TPLAYER::UndoOrRedo() {
  if (ActionHit(Action::Undo) || MouseHit(kMouseMiddle) != 0) {
    FlushMouse();
    FlushKeys();
    const bool stepBack = !liGlobalBackUps.empty();
    UndoAll();
    // The player now faces the way of the move undone: redo walks it again.
    if (stepBack) liRedoMoves.push_back(iDirection);
    CentreCamera();
  }
  if (ActionHit(Action::Redo) && !liRedoMoves.empty()) {
    const int d = liRedoMoves.back();
    liRedoMoves.pop_back();
    TryToMove(d);
    return true;
  }
  return false;
}

// Looking around: the look key (right Shift) with the walking keys, or the right button held, which
// scrolls toward the pointer, faster the farther it is. False when neither.
bool TPLAYER::ScrollView(int cx, int cy) {
  if (ActionDown(Action::LookAround)) {
    if (ActionDown(Action::WalkUp)) SpriteBank.MoveCamera(0, kCameraScroll);
    if (ActionDown(Action::WalkRight)) SpriteBank.MoveCamera(-kCameraScroll, 0);
    if (ActionDown(Action::WalkDown)) SpriteBank.MoveCamera(0, -kCameraScroll);
    if (ActionDown(Action::WalkLeft)) SpriteBank.MoveCamera(kCameraScroll, 0);
    return true;
  }
  if (!MouseDown(kMouseRight)) return false;
  const int mx = MouseX();
  const int my = MouseY();
  if (mx > cx + kDragDeadZone)
    SpriteBank.PositionCamera(SpriteBank.CamX - (mx - cx + kDragDeadZone) / kDragDeadZone, SpriteBank.CamY);
  if (mx < cx - kDragDeadZone)
    SpriteBank.PositionCamera(SpriteBank.CamX - (mx - cx - kDragDeadZone) / kDragDeadZone, SpriteBank.CamY);
  if (my < cy - kDragDeadZone)
    SpriteBank.PositionCamera(SpriteBank.CamX, SpriteBank.CamY - (my - cy - kDragDeadZone) / kDragDeadZone);
  if (my > cy + kDragDeadZone)
    SpriteBank.PositionCamera(SpriteBank.CamX, SpriteBank.CamY - (my - cy + kDragDeadZone) / kDragDeadZone);
  return true;
}

// The walking keys (the arrows) walk, the first one held in the order up, right, down, left.
void TPLAYER::WalkByKeys() {
  if (ActionDown(Action::WalkUp)) {
    Walk(kDirUp);
  } else if (ActionDown(Action::WalkRight)) {
    Walk(kDirRight);
  } else if (ActionDown(Action::WalkDown)) {
    Walk(kDirDown);
  } else if (ActionDown(Action::WalkLeft)) {
    Walk(kDirLeft);
  }
}

// Mouse walking: the arms of a cross through the screen centre turn the
// pointer into an arrow; the left button held there walks that way.
void TPLAYER::WalkByPointer(int cx, int cy) {
  const int h = iTileSize / 2;
  const int mx = MouseX();
  const int my = MouseY();
  int direction = -1;
  if (cx - h < mx && mx < cx + h) {
    if (my < cy - h) {
      direction = kDirUp;
    } else if (my > cy + h) {
      direction = kDirDown;
    }
  } else if (cy - h < my && my < cy + h) {
    if (mx < cx - h) {
      direction = kDirLeft;
    } else if (mx > cx + h) {
      direction = kDirRight;
    }
  }
  if (direction < 0) return;
  strCursorID = "MOVECURSOR";
  iCursorRotation = direction;
  if (MouseDown(kMouseLeft) && iState == 0) Walk(direction);
}

int TPLAYER::Update() {
  const int cx = ScreenCentreX();
  const int cy = ScreenCentreY();
  const bool lookingAround = ActionDown(Action::LookAround) || MouseDown(kMouseRight);

  // The view follows the player unless the user is scrolling it.
  if (!lookingAround) CentreCamera();

  strCursorID = "CURSOR";
  iCursorRotation = 0;

  if (iState != 0) StepAnimation();

  if (iState == 0) {
    if (!liMoveQue.empty()) {
      // Sliding on ice: the next cell, without an undo step.
      const int e = liMoveQue.front();
      liMoveQue.pop_front();
      if (AbleToMove(e) != 0) MakeToMove(e);
    } else if (UndoOrRedo()) {
      // This frame's move is the redo.
    } else if (iScriptedMove >= 0) {
      const int d = iScriptedMove;
      iScriptedMove = -1;
      Walk(d);
    } else if (!ScrollView(cx, cy) && !MouseDown(kMouseLeft)) {
      WalkByKeys();
    }
  }

  if (!ActionDown(Action::LookAround) && !MouseDown(kMouseRight)) WalkByPointer(cx, cy);
  return 0;
}

int TPLAYER::Render() {
  SetRotation(static_cast<float>(iDirection * 90));
  SpriteBank.QDraw2("PLAYER", fXPos, fYPos, 0);
  SetRotation(0.0f);
  return 0;
}
