#include "world/player.h"

#include "media/sprite_bank.h"
#include "platform/platform.h"
#include "world/world_step.h"

int TPLAYER::Create(float x, float y) {
  SetPosition(x, y);
  strID = "PLAYER";
  kind = Kind::Player;
  return 0;
}

void TPLAYER::Walk(int d) {
  const std::size_t steps = liGlobalBackUps.size();
  const float x = fXPos;
  const float y = fYPos;
  TryToMove(d);
  if (liGlobalBackUps.size() > steps) {
    // A new move: what was undone before can no longer be redone.
    liRedoMoves.clear();
    EmitWorldEvent({WorldEventType::Moved, kind, x, y, d});
  }
}

int TPLAYER::MakeToMove(int d) {
  iMovesMade += 1;
  return TGAMEOBJECT::MakeToMove(d);
}

void TPLAYER::TakeCommand(Command command) {
  switch (command) {
    case Command::Undo: {
      const bool stepBack = !liGlobalBackUps.empty();
      UndoAll();
      // The player now faces the way of the move undone: redo walks it again.
      if (stepBack) liRedoMoves.push_back(iDirection);
      EmitWorldEvent({WorldEventType::Undone, kind, fXPos, fYPos, stepBack ? iDirection : -1});
      break;
    }
    case Command::Redo:
      if (!liRedoMoves.empty()) {
        const int d = liRedoMoves.back();
        liRedoMoves.pop_back();
        const float x = fXPos;
        const float y = fYPos;
        TryToMove(d);
        EmitWorldEvent({WorldEventType::Redone, kind, x, y, d});
      }
      break;
    default:
      if (DirectionOf(command) >= 0) Walk(DirectionOf(command));
      break;
  }
}

int TPLAYER::Update() {
  if (iState != 0) StepAnimation();
  if (iState != 0) return 0;
  if (!liMoveQue.empty()) {
    // Sliding on ice: the next cell, without an undo step.
    const int e = liMoveQue.front();
    liMoveQue.pop_front();
    if (AbleToMove(e) != 0) {
      EmitWorldEvent({WorldEventType::Slid, kind, fXPos, fYPos, e});
      MakeToMove(e);
    }
    // A blocked slide leaves the player at rest: it takes the command in this frame.
    if (iState != 0) return 0;
  }
  TakeCommand(CurrentWorldCommand());
  return 0;
}

int TPLAYER::Render() {
  SetRotation(static_cast<float>(iDirection * 90));
  SpriteBank.QDraw2("PLAYER", fXPos, fYPos, 0);
  SetRotation(0.0f);
  return 0;
}
