/*
 * Runs one frame of the world and translates between commands, directions and letters. WorldStep
 * publishes the command and a local event list in two file-level variables, and the objects run by
 * UpdateAll reach them through CurrentWorldCommand and EmitWorldEvent. Both are cleared again when
 * the update is over.
 */
#include "world/world_step.h"

#include "world/game_object.h"

namespace {

Command currentCommand = Command::None;
std::vector<WorldEvent>* currentEvents = nullptr;

}  // namespace

Command WalkCommand(int d) {
  switch (d) {
    case kDirUp:
      return Command::WalkUp;
    case kDirRight:
      return Command::WalkRight;
    case kDirDown:
      return Command::WalkDown;
    case kDirLeft:
      return Command::WalkLeft;
    default:
      return Command::None;
  }
}

int DirectionOf(Command command) {
  switch (command) {
    case Command::WalkUp:
      return kDirUp;
    case Command::WalkRight:
      return kDirRight;
    case Command::WalkDown:
      return kDirDown;
    case Command::WalkLeft:
      return kDirLeft;
    default:
      return -1;
  }
}

Command CommandOfLetter(char letter) {
  switch (letter) {
    case 'U':
      return Command::WalkUp;
    case 'R':
      return Command::WalkRight;
    case 'D':
      return Command::WalkDown;
    case 'L':
      return Command::WalkLeft;
    case 'Z':
      return Command::Undo;
    case 'Y':
      return Command::Redo;
    default:
      return Command::None;
  }
}

std::vector<WorldEvent> WorldStep(Command command) {
  std::vector<WorldEvent> events;
  currentCommand = command;
  currentEvents = &events;
  TGAMEOBJECT::UpdateAll();
  // The pointer refers to a local vector, so it must not outlive this call; while it is null,
  // EmitWorldEvent drops what it is given.
  currentEvents = nullptr;
  currentCommand = Command::None;
  // Added after the update, so Completed is the last event of its frame. A level without keys (0
  // >= 0) reports it in every frame.
  if (iKeysCollected >= iKeysTotal) events.push_back({WorldEventType::Completed, Kind::None});
  return events;
}

Readiness WorldReadiness() {
  // Must come first: back() on an empty list is undefined.
  if (liGameObjects.empty()) return Readiness::Busy;
  const TGAMEOBJECT& player = *liGameObjects.back();
  if (player.kind != Kind::Player) return Readiness::Busy;
  // The player updates last and nothing else moves it: its state now says
  // whether this frame's step (if any) ends it.
  const bool rests = player.iState == 0 || player.fAmountMoved + fMoveSpeed >= static_cast<float>(iTileSize);
  if (!rests) return Readiness::Busy;
  return player.liMoveQue.empty() ? Readiness::Ready : Readiness::SlidePending;
}

Command CurrentWorldCommand() { return currentCommand; }

void EmitWorldEvent(const WorldEvent& event) {
  if (currentEvents != nullptr) currentEvents->push_back(event);
}
