#include "screens/tap_memory.h"

#include "app/key_bindings.h"
#include "platform/platform.h"
#include "screens/play_help.h"
#include "screens/play_input.h"
#include "world/game_object.h"

namespace {

constexpr Action kWalks[] = {Action::WalkUp, Action::WalkRight, Action::WalkDown, Action::WalkLeft};

// The move this memory handed to the player, -1 none (so a move handed by
// watching a solution is never taken back here).
int remembered = -1;

const TGAMEOBJECT* ThePlayer() {
  for (auto it = liGameObjects.rbegin(); it != liGameObjects.rend(); ++it)
    if ((*it)->strID == "PLAYER") return it->get();
  return nullptr;
}

int WalkOfKey(int key) {
  for (int d = 0; d < 4; ++d)
    if (BoundKey(kWalks[d]) == key) return d;
  return -1;
}

void DropHits(Action action) {
  while (TakeKeyHit(BoundKey(action))) {
  }
}

// Takes every pending hit of the walking keys: at rest the player reads them
// as held, and a hit left lying would be played again after the step.
void DropWalkHits() {
  for (const Action walk : kWalks) DropHits(walk);
}

}  // namespace

void ForgetTaps() {
  if (remembered >= 0 && iScriptedMove == remembered) iScriptedMove = -1;
  remembered = -1;
}

void WatchTaps() {
  const TGAMEOBJECT* player = ThePlayer();
  if (player == nullptr || iWatching != 0) return;
  const bool busy = player->iState != 0 || !player->liMoveQue.empty();
  if (!busy || ActionDown(Action::LookAround) || MouseDown(kMouseRight)) {
    DropWalkHits();
    if (!busy && iScriptedMove != remembered) remembered = -1;  // taken by the player
    return;
  }
  // The latest tap wins: a walk is handed over as the next move; an undo or
  // redo stays pending for the player to take at rest. Older taps go.
  enum class Tap { None, Walk, Undo, Redo } latest = Tap::None;
  int walk = -1;
  for (const int key : KeyHitsInOrder()) {
    if (const int d = WalkOfKey(key); d >= 0) {
      latest = Tap::Walk;
      walk = d;
    } else if (key == BoundKey(Action::Undo)) {
      latest = Tap::Undo;
    } else if (key == BoundKey(Action::Redo)) {
      latest = Tap::Redo;
    }
  }
  if (latest == Tap::None) return;
  DropWalkHits();
  if (latest != Tap::Undo) DropHits(Action::Undo);
  if (latest != Tap::Redo) DropHits(Action::Redo);
  if (latest == Tap::Walk) {
    remembered = walk;
    iScriptedMove = walk;
  } else {
    ForgetTaps();
  }
}
