// The level solver: the fewest moves (as iMovesMade counts them) that
// complete a level, found by an A* search over resting states of the rules
// model (the bound: the walk to every item still to collect, around the
// walls). The commands it returns are those `glenrow replay` takes, each
// given at the first frame of rest.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "solver/solver_model.h"

namespace solver {

struct SolveProgress {
  long states = 0;  // states expanded so far
  int depth = 0;    // no solution is shorter than this many moves
  double seconds = 0.0;
};

struct SolveOptions {
  bool allCrystals = true;  // a solution must collect every crystal
  // States expanded at most; the table of states seen is sized from it.
  long maxStates = 10'000'000;
  // Called now and then during a long search.
  std::function<void(const SolveProgress&)> progress;
  // Where the search starts (a resting state of the level); the level as built when null.
  const RestState* start = nullptr;
  // Another thread sets it to end the search early; the result then says gaveUp.
  const std::atomic<bool>* cancel = nullptr;
  // Called every few thousand states: a search sharing its thread with the
  // game's frames hands the thread back here.
  std::function<void()> pause;
};

struct SolveResult {
  bool solvable = false;
  bool gaveUp = false;  // the state limit ended the search before it was settled
  int moves = 0;
  std::string solution;       // commands U R D L
  long states = 0;            // states expanded
  long stored = 0;            // distinct resting states seen
  std::size_t peakBytes = 0;  // the most memory the search held
  double seconds = 0.0;
};

SolveResult Solve(const Grid& grid, const SolveOptions& options = {});

}  // namespace solver
