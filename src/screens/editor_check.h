// CHECK in the editor: the problems a level designer can see at once (no
// key, no start, target tiles no block can reach), then the solver's verdict
// from the hint worker, so that no frame waits for the search.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "levels/level_text.h"
#include "solver/hint.h"

// The solver's grid of a level.
solver::Grid SolverGridOfLevel(const LevelData& level);

// What is wrong with the level at a glance, most important first.
std::vector<std::string> LevelProblems(const LevelData& level);

struct CheckOutcome {
  enum class Verdict { Finished, FinishedWithoutEveryCrystal, Unfinishable, TooLarge };
  Verdict verdict = Verdict::TooLarge;
  int moves = 0;
  std::string solution;   // commands U R D L when finished with every crystal
  int crystalsTotal = 0;  // the level's crystals
  bool crystalsUnsettled = false;
};

// The outcome as the designer reads it.
std::string CheckVerdictText(const CheckOutcome& outcome);
// The outcome of a hint search from the level's start.
CheckOutcome OutcomeOfHint(const solver::Hint& hint, int crystalsTotal);

// One check at a time on the hint worker; a new Start drops the old one.
class LevelCheck {
 public:
  void Start(const LevelData& level, long maxStates = solver::kHintStateCap);
  // The outcome, once, when the search has ended.
  std::optional<CheckOutcome> Poll();
  bool Running() const { return running_; }
  // The level the outcome belongs to.
  const LevelData& Level() const { return level_; }
  void Cancel();

 private:
  solver::HintWorker worker_;
  LevelData level_;
  int ticket_ = 0;
  int crystalsTotal_ = 0;
  bool running_ = false;
};
