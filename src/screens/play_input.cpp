#include "screens/play_input.h"

#include "app/key_bindings.h"
#include "media/effects.h"
#include "media/pointer.h"
#include "media/sprite_bank.h"
#include "platform/platform.h"
#include "screens/play_view.h"
#include "world/game_object.h"

PlayInputGlobals gPlayInput;

void ResetPlayInput() { gPlayInput = PlayInputGlobals{}; }

namespace {

constexpr int kCameraScroll = 5;
constexpr int kDragDeadZone = 25;

int ScreenCentreX() { return GraphicsWidth() / 2; }
int ScreenCentreY() { return GraphicsHeight() / 2; }

const TGAMEOBJECT* ThePlayer() {
  if (liGameObjects.empty()) return nullptr;
  const TGAMEOBJECT* last = liGameObjects.back().get();
  return last->kind == Kind::Player ? last : nullptr;
}

void CentreCamera(const TGAMEOBJECT& player) {
  SpriteBank.PositionCamera(static_cast<int>(static_cast<float>(ScreenCentreX()) - player.fXPos),
                            static_cast<int>(static_cast<float>(ScreenCentreY()) - player.fYPos));
}

// Looking around: right Shift with the arrows, or the right button held, which
// scrolls toward the pointer, faster the farther it is. False when neither.
bool ScrollView(int cx, int cy) {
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

// The arrow keys walk, the first one held in the order up, right, down, left.
Command WalkByKeys() {
  if (ActionDown(Action::WalkUp)) return Command::WalkUp;
  if (ActionDown(Action::WalkRight)) return Command::WalkRight;
  if (ActionDown(Action::WalkDown)) return Command::WalkDown;
  if (ActionDown(Action::WalkLeft)) return Command::WalkLeft;
  return Command::None;
}

// The arm of the cross through the screen centre the pointer is on, -1 none.
int PointerArm(int cx, int cy) {
  const int h = iTileSize / 2;
  // The status bar holds buttons: no walking from there.
  if (MouseY() >= GraphicsHeight() - kStatusBarHeight) return -1;
  const int mx = MouseX();
  const int my = MouseY();
  if (cx - h < mx && mx < cx + h) {
    if (my < cy - h) return kDirUp;
    if (my > cy + h) return kDirDown;
  } else if (cy - h < my && my < cy + h) {
    if (mx < cx - h) return kDirLeft;
    if (mx > cx + h) return kDirRight;
  }
  return -1;
}

// What the player, at rest with no slide pending, is told to do: undo, redo,
// a scripted move, or walking by the keys (unless the view is being scrolled
// or the left button is held).
Command RestingCommand(int cx, int cy) {
  if (ActionHit(Action::Undo) || MouseHit(kMouseMiddle) != 0 || iUndoRequested != 0) {
    iUndoRequested = 0;
    FlushMouse();
    FlushKeys();
    return Command::Undo;
  }
  if (ActionHit(Action::Redo) && !liRedoMoves.empty()) return Command::Redo;
  if (iScriptedMove >= 0) {
    const Command scripted = WalkCommand(iScriptedMove);
    iScriptedMove = -1;
    return scripted;
  }
  if (!ScrollView(cx, cy) && !MouseDown(kMouseLeft)) return WalkByKeys();
  return Command::None;
}

}  // namespace

Command PlayCommandOfFrame() {
  const int cx = ScreenCentreX();
  const int cy = ScreenCentreY();
  const bool lookingAround = ActionDown(Action::LookAround) || MouseDown(kMouseRight);
  const TGAMEOBJECT* player = ThePlayer();

  // The view follows the player (from where it stands before this frame's
  // step) unless the user is scrolling it.
  if (!lookingAround && player != nullptr) CentreCamera(*player);

  strCursorID = "CURSOR";
  iCursorRotation = 0;

  const Readiness readiness = WorldReadiness();
  Command command = readiness == Readiness::Ready ? RestingCommand(cx, cy) : Command::None;

  if (!ActionDown(Action::LookAround) && !MouseDown(kMouseRight)) {
    // Mouse walking: an arm of the cross turns the pointer into an arrow; the
    // left button held there walks that way when the player can.
    const int arm = PointerArm(cx, cy);
    if (arm >= 0) {
      strCursorID = "MOVECURSOR";
      iCursorRotation = arm;
      if (MouseDown(kMouseLeft) && readiness != Readiness::Busy && command == Command::None)
        command = WalkCommand(arm);
    }
  }
  return command;
}

std::vector<WorldEvent> PlayWorldFrame() {
  const Command command = PlayCommandOfFrame();
  std::vector<WorldEvent> events = WorldStep(command);
  for (const WorldEvent& e : events) {
    if (e.type != WorldEventType::Undone) continue;
    if (const TGAMEOBJECT* player = ThePlayer()) CentreCamera(*player);
  }
  ShowWorldEvents(events);
  return events;
}

void ShowWorldEvents(const std::vector<WorldEvent>& events) {
  for (const WorldEvent& e : events) {
    if (e.type == WorldEventType::Collected) {
      PlayEffect(e.x, e.y, e.kind == Kind::Key ? "YELLOW" : "WHITE", "PICKUP");
    } else if (e.type == WorldEventType::Smashed) {
      PlayEffect(e.x, e.y, "BROWN", "CRATEPLOSION");
    }
  }
}
