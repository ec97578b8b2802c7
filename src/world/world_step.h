// One frame of the puzzle world: a command in, what happened out.
//
// The world never reads keys, the mouse or the clock, and plays no sound: the
// caller (level play, a replay, a watched solution, the tool, a test) hands
// each frame one command and turns the events it gets back into whatever it
// shows or plays.
//
//   const std::vector<WorldEvent> events = WorldStep(WalkCommand(kDirRight));
//   for (const WorldEvent& e : events)
//     if (e.type == WorldEventType::Collected) ...
//
// The player takes the command only in a frame in which it is at rest (its
// step ends or it stood still) once any slide it was on has been tried; a
// command given at another time is dropped. WorldReadiness() says before the
// frame which of these the player will be in, so that a caller can hold a
// command back until it is taken.
#pragma once

#include <cstdint>
#include <vector>

#include "world/grid_codes.h"

enum class Command : std::uint8_t { None, WalkUp, WalkRight, WalkDown, WalkLeft, Undo, Redo };

// The walk in direction d (0 up, 1 right, 2 down, 3 left); None for any other d.
Command WalkCommand(int d);
// The direction of a walk, -1 for any other command.
int DirectionOf(Command command);
// The command of a letter of the solution and replay form (U R D L walk, Z
// undoes, Y redoes); None for any other character.
Command CommandOfLetter(char letter);

enum class WorldEventType : std::uint8_t {
  Moved,          // the player began a step of its own (a walk or a redo)
  Pushed,         // a block began a step, pushed by the player or another block, or took over a roll
  Slid,           // a mover began the next step of a slide on ice
  Collected,      // the player took a crystal or a key
  Smashed,        // a rolling boulder burst a crate
  DoorOpened,     // a door opened (every target tile covered)
  Undone,         // the last move was undone
  Redone,         // a move undone was made again
  Completed,      // after this frame every key is taken (told in every such frame)
  TargetCovered,  // a target tile found a block on it (at its check, so a few frames after the push)
};

struct WorldEvent {
  WorldEventType type;
  Kind kind;    // what it happened to (the player, the block, the item, the door)
  float x = 0;  // where it was when it happened, in pixels
  float y = 0;
  int dir = -1;  // the direction of a step, -1 when there is none
};

// How the player will treat a command in the next frame.
enum class Readiness : std::uint8_t {
  Busy,          // still stepping: a command is dropped
  SlidePending,  // at rest but on a slide: it tries the slide first, and takes
                 // the command only when the slide is blocked
  Ready,         // at rest: it takes the command
};

// One frame: every object of the level updates in list order, the player
// taking the command when it can. Returns what happened, in order.
std::vector<WorldEvent> WorldStep(Command command);
// What the player will do with a command in the next frame (Busy when the level has no player).
Readiness WorldReadiness();

// For the objects of the world: the command of the frame being stepped, and
// telling what happened (ignored outside WorldStep).
Command CurrentWorldCommand();
void EmitWorldEvent(const WorldEvent& event);
