// Help during level play: hints (the next step and the moves still needed,
// worked out by the solver on a worker thread, or at once from the pack's
// known solution) and watching a solution played by the real objects.
#pragma once

#include <string>

#include "solver/hint.h"

// Frames the hint's arrow stays up (about four seconds).
inline constexpr int kHintArrowFrames = 280;

// What help shows in play, in one place so that one reset clears it.
struct PlayHelpGlobals {
  int iHintArrowFrames = 0;  // frames left of the arrow, 0 none
  int iHintDirection = -1;   // where the arrow points, -1 none
  int iHintThinking = 0;     // 1 while a search for the player runs
  std::string strHintText;
  int iWatching = 0;    // 1 while the game plays the solution
  int iWatchedRun = 0;  // 1 when this run was played by the game: it is never a best
  // The notice of a dead end found by the check after a move; "" none.
  std::string strDeadEndText;
};
extern PlayHelpGlobals gPlayHelp;

inline auto& iHintArrowFrames = gPlayHelp.iHintArrowFrames;
inline auto& iHintDirection = gPlayHelp.iHintDirection;
inline auto& iHintThinking = gPlayHelp.iHintThinking;
inline auto& strHintText = gPlayHelp.strHintText;
inline auto& iWatching = gPlayHelp.iWatching;
inline auto& iWatchedRun = gPlayHelp.iWatchedRun;
inline auto& strDeadEndText = gPlayHelp.strDeadEndText;

// States the check after a move may expand: beyond it the check says nothing.
inline constexpr long kDeadEndCheckStates = 400'000;

// Asks for a hint from the position the level rests in next.
void RequestHint();
// Plays the level's solution from the start (the caller has just restarted the level).
void StartWatching();
// Plays the given moves (the player's stored best) the same way.
void StartWatchingMoves(const std::string& commands);
// Each frame of play (running, not completed, no info box), before the objects move.
void UpdatePlayHelp();
// Over the objects: the arrow, the hint text and the thinking mark; true when
// a line of text was drawn at the top of the screen.
bool RenderPlayHelp();
// The level was restarted or left: no hint, no watching, no search.
void ResetPlayHelp();
// The worker that searches for the player (tests hold it).
solver::HintWorker& PlayHintWorker();

// An undo was made in play: the next dead end found is heard again.
void NoteUndo();
