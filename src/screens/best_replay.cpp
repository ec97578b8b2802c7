/*
 * Keeps one letter for each step of the run, and tests stored lines of such letters by playing
 * them through the solver's rules. Each frame's events go to RecordRunMoves, which compares its
 * line with the undo history; once the two lengths differ, RunMoves gives nothing until
 * ForgetRunMoves starts afresh. WatchableBest needs both the stored score and the stored letters,
 * and MovesThatFinish has to find that they agree.
 */
#include "screens/best_replay.h"

#include "levels/hiscore.h"
#include "levels/level_file.h"
#include "platform/platform.h"
#include "screens/editor_check.h"
#include "solver/hint.h"
#include "world/game_object.h"

namespace {

std::string runMoves;
// The record and the undo history disagreed: this run's moves are unknown.
bool runMovesLost = false;

}  // namespace

void ForgetRunMoves() {
  runMoves.clear();
  runMovesLost = false;
}

// The lengths are compared after the whole batch, not after each event. Two walks and an undo
// leave one letter, which needs one entry in liGlobalBackUps.
void RecordRunMoves(const std::vector<WorldEvent>& events) {
  for (const WorldEvent& e : events) {
    // The direction is an index into kCommandLetters below, so values outside 0 to 3 must not get
    // through.
    if (e.kind != Kind::Player || e.dir < 0 || e.dir > 3) continue;
    if (e.type == WorldEventType::Moved || e.type == WorldEventType::Redone) {
      runMoves.push_back(solver::kCommandLetters[e.dir]);
    } else if (e.type == WorldEventType::Undone && !runMoves.empty()) {
      runMoves.pop_back();
    }
  }
  // One step of the undo history for each move of the line.
  if (runMoves.size() != liGlobalBackUps.size()) runMovesLost = true;
}

std::optional<std::string> RunMoves() {
  if (runMovesLost) return std::nullopt;
  return runMoves;
}

std::optional<std::string> MovesThatFinish(const std::string& levelPath, const std::string& commands,
                                           int moves) {
  const auto level = ReadBinaryLevel(levelPath);
  if (!level) {
    DebugLog("The moves of a best were not checked, as the level cannot be read: " + levelPath + " (" +
             level.message() + ")");
    return std::nullopt;
  }
  const auto known = solver::KnownSolution::Follow(SolverGridOfLevel(*level), commands);
  if (!known) {
    DebugLog("The stored moves of a best no longer finish the level with every crystal: " + levelPath);
    return std::nullopt;
  }
  // A line that finishes in 41 moves does not belong to a best of 40, so finishing alone is not
  // enough.
  if (known->moves() != moves) {
    DebugLog("The stored moves of a best make " + std::to_string(known->moves()) + " moves, not " +
             std::to_string(moves) + ": " + levelPath);
    return std::nullopt;
  }
  return commands;
}

std::optional<std::string> WatchableBest(const std::string& pack, const std::string& levelFile,
                                         const std::string& levelPath) {
  const int best = ReadHiscore(pack, levelFile);
  // A score of 0 or less counts as no best.
  if (best <= 0) return std::nullopt;
  const auto moves = ReadBestMoves(pack, levelFile);
  if (!moves) return std::nullopt;
  return MovesThatFinish(levelPath, *moves, best);
}
