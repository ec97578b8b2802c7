/*
 * Judges a level in two ways. LevelProblems counts cells and searches outwards from the target
 * tiles, with an answer at once; LevelCheck gives the level to a worker and fetches the verdict
 * later. Start numbers each question and Poll accepts only the answer with the latest number, so
 * the caller polls until an outcome comes. OutcomeOfHint turns the solver's answer into the
 * outcome that CheckVerdictText puts into words.
 */
#include "screens/editor_check.h"

#include <deque>

#include "world/grid_codes.h"

namespace {

bool IsBlock(int object) { return object == code::Crate || object == code::Stone || object == code::Boulder; }

std::string Cell(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// Whether a block could ever get onto the target: some crate, stone or
// boulder lies in the same open area (cells without walls, joined side to side).
bool BlockCanReach(const LevelData& level, int tx, int ty) {
  // One flag per cell, column after column: with a height of 10, cell (3, 4) would be flag 34.
  std::vector<bool> seen(static_cast<std::size_t>(iMapWidth * iMapHeight), false);
  std::deque<std::pair<int, int>> open = {{tx, ty}};
  seen[static_cast<std::size_t>(tx * iMapHeight + ty)] = true;
  // Only walls and the map's edge stop the search, so true means no more than that the way is not
  // walled off. Cells are marked when they are queued, not when they are taken out, so none is
  // queued twice.
  while (!open.empty()) {
    const auto [x, y] = open.front();
    open.pop_front();
    if (IsBlock(level.cells[layer::Object][x][y])) return true;
    constexpr int kDx[4] = {0, 1, 0, -1};
    constexpr int kDy[4] = {-1, 0, 1, 0};
    for (int d = 0; d < 4; ++d) {
      const int nx = x + kDx[d];
      const int ny = y + kDy[d];
      if (nx < 0 || ny < 0 || nx >= iMapWidth || ny >= iMapHeight) continue;
      // For a vector<bool>, auto gives a proxy for the bit and not a copy, so `mark = true` below
      // writes into seen. With a plain bool the cells would stay unmarked and the search could go
      // round without end.
      auto mark = seen[static_cast<std::size_t>(nx * iMapHeight + ny)];
      if (mark || level.cells[layer::Ground][nx][ny] == code::Wall) continue;
      mark = true;
      open.emplace_back(nx, ny);
    }
  }
  return false;
}

}  // namespace

solver::Grid SolverGridOfLevel(const LevelData& level) {
  solver::Grid grid;
  for (int layer = 0; layer < iMapLayers; ++layer)
    for (int x = 0; x < iMapWidth; ++x)
      for (int y = 0; y < iMapHeight; ++y) grid.at(layer, x, y) = level.cells[layer][x][y];
  return grid;
}

std::vector<std::string> LevelProblems(const LevelData& level) {
  int keys = 0, starts = 0, doors = 0, targets = 0, blocks = 0;
  std::vector<std::pair<int, int>> targetCells;
  for (int x = 0; x < iMapWidth; ++x)
    for (int y = 0; y < iMapHeight; ++y) {
      // Objects and markers are separate layers, so a crate standing on a target tile counts both
      // as a block and as a target.
      const int object = level.cells[layer::Object][x][y];
      const int marker = level.cells[layer::Marker][x][y];
      keys += object == code::Key;
      doors += object == code::Door;
      blocks += IsBlock(object);
      starts += marker == code::PlayerStart;
      if (marker == code::TargetTile) {
        ++targets;
        targetCells.emplace_back(x, y);
      }
    }
  std::vector<std::string> problems;
  if (starts == 0) problems.push_back("No player start: the player starts in the top left corner");
  if (starts > 1)
    problems.push_back(std::to_string(starts) +
                       " player starts: only the rightmost (then lowest) one counts");
  if (keys == 0) problems.push_back("No key: the level is finished as soon as it starts");
  if (doors > 0 && targets == 0) problems.push_back("Doors but no target tile: the doors never open");
  // Each target tile is taken to need a block of its own: 3 targets with 2 blocks are reported, 2
  // targets with 3 blocks are not.
  if (doors > 0 && targets > blocks)
    problems.push_back(std::to_string(targets) + " target tiles but " + std::to_string(blocks) +
                       (blocks == 1 ? " block" : " blocks") + ": the doors never open");
  // Without doors the target tiles hold nothing shut, so the search, run once per tile, is left
  // out.
  if (doors > 0)
    for (const auto& [x, y] : targetCells)
      if (!BlockCanReach(level, x, y))
        problems.push_back("No block can reach the target tile at " + Cell(x, y));
  return problems;
}

CheckOutcome OutcomeOfHint(const solver::Hint& hint, int crystalsTotal) {
  CheckOutcome outcome;
  outcome.crystalsTotal = crystalsTotal;
  outcome.moves = hint.remaining;
  outcome.crystalsUnsettled = hint.crystalsUnsettled;
  switch (hint.verdict) {
    case solver::Hint::Verdict::Finish:
      outcome.verdict = hint.allCrystals ? CheckOutcome::Verdict::Finished
                                         : CheckOutcome::Verdict::FinishedWithoutEveryCrystal;
      if (hint.allCrystals) outcome.solution = hint.commands;
      break;
    case solver::Hint::Verdict::DeadEnd:
      outcome.verdict = CheckOutcome::Verdict::Unfinishable;
      break;
    // Every verdict but the two settled ones ends here, so nothing undecided is passed off as a
    // result.
    default:
      outcome.verdict = CheckOutcome::Verdict::TooLarge;
      break;
  }
  return outcome;
}

std::string CheckVerdictText(const CheckOutcome& outcome) {
  const std::string moves = std::to_string(outcome.moves) + (outcome.moves == 1 ? " move" : " moves");
  switch (outcome.verdict) {
    case CheckOutcome::Verdict::Finished:
      return "Can be finished in " + moves + ", every crystal";
    case CheckOutcome::Verdict::FinishedWithoutEveryCrystal:
      // Asked before the crystal count, as the sentences below claim that crystals cannot be had,
      // which an unsettled search has not shown.
      if (outcome.crystalsUnsettled)
        return "Can be finished in " + moves +
               "; whether every crystal can be had is too large to decide here";
      if (outcome.crystalsTotal == 1) return "Can be finished in " + moves + "; its 1 crystal cannot be had";
      return "Can be finished in " + moves + "; " + std::to_string(outcome.crystalsTotal) +
             " crystals cannot all be had";
    case CheckOutcome::Verdict::Unfinishable:
      return "Cannot be finished";
    case CheckOutcome::Verdict::TooLarge:
      break;
  }
  return "Too large to decide here";
}

void LevelCheck::Start(const LevelData& level, long maxStates) {
  // A copy, so Level() still gives the checked level after the editor has changed its own.
  level_ = level;
  const solver::Grid grid = SolverGridOfLevel(level);
  const solver::Level model(grid);
  crystalsTotal_ = model.crystalsTotal();
  // The number goes up before the question is asked. After a second Start the worker is asked with
  // ticket 2, and a late answer with ticket 1 is dropped by Poll.
  worker_.Ask(grid, model.InitialState(), ++ticket_, maxStates);
  running_ = true;
}

std::optional<CheckOutcome> LevelCheck::Poll() {
  if (!running_) return std::nullopt;
  int ticket = 0;
  const auto hint = worker_.Take(&ticket);
  // A stale answer leaves running_ set, so polling goes on for the right one.
  if (!hint || ticket != ticket_) return std::nullopt;
  running_ = false;
  return OutcomeOfHint(*hint, crystalsTotal_);
}

void LevelCheck::Cancel() {
  worker_.Cancel();
  // With this cleared, Poll gives nothing even if the worker still delivers an answer.
  running_ = false;
}
