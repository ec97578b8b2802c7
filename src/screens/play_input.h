// Level play's side of the world: keys, the pad and the mouse become the
// world's commands, the camera follows the player or the user's scrolling,
// and the world's events become star dust and sounds.
//
// The arrows walk (up, right, down, left: the first held); Backspace, the
// pad's B or the middle button undoes; Y or the pad's Y redoes; Right Shift
// with the arrows or the right button held scrolls the view; the left button
// held on an arm of the cross through the screen centre walks that way.
#pragma once

#include <vector>

#include "world/world_step.h"

// The key that redoes the last move undone.
inline constexpr int kRedoKey = 'Y';

// Moves handed to the player by the game, in one place so that one reset clears them.
struct PlayInputGlobals {
  // A move handed to the player by the game instead of a key (watching a
  // solution): the player takes it at its next rest, -1 none.
  int iScriptedMove = -1;
  // An undo asked for by the on-screen button: taken at the player's next rest.
  int iUndoRequested = 0;
};
extern PlayInputGlobals gPlayInput;

inline auto& iScriptedMove = gPlayInput.iScriptedMove;
inline auto& iUndoRequested = gPlayInput.iUndoRequested;

// No scripted move and no undo asked for (a level left, program start, tests).
void ResetPlayInput();

// The command this frame's input (or iScriptedMove) gives, asked only as the
// player would take it; moves the camera and sets the pointer's look.
Command PlayCommandOfFrame();
// One frame of the running level as level play steps it: the command of the
// frame, the world's step, the camera, and the events shown and heard.
std::vector<WorldEvent> PlayWorldFrame();
// Star dust and a sound for each event that has them (pickups, bursts).
void ShowWorldEvents(const std::vector<WorldEvent>& events);
