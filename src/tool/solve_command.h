// `glenrow solve` and `glenrow check`: the solver on level files and on
// whole packs, each solution proven by replaying it with the real objects.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levels/level_text.h"
#include "solver/solver.h"
#include "tool/replay.h"

class HeadlessBackend;

// The solver's grid of a level.
solver::Grid SolverGridOf(const LevelData& level);

// Builds the level as the level selection does (from the data instead of a
// file) and replays the commands with the real objects.
ReplayResult ReplayLevelData(const LevelData& level, std::string_view moves);
// The same for callers that still pass the backend (a replay needs none).
inline ReplayResult ReplayLevelData(HeadlessBackend&, const LevelData& level, std::string_view moves) {
  return ReplayLevelData(level, moves);
}

// The entries of a pack folder that the level selection lists as levels.
std::optional<std::vector<std::string>> PackLevelNames(const std::string& folder);
// The shipped pack folders wherever the game's data lies (the editor's User
// Levels left out); nullopt when they cannot be listed.
std::optional<std::vector<std::string>> ShippedPackFolders();

int RunSolveCommand(const std::vector<std::string>& args);
int RunCheckCommand(const std::vector<std::string>& args);
// `glenrow pars`: solves every level of each pack and writes the pack's pars
// (Media/Pars/<pack>.txt) and best solutions (Media/Solutions/<pack>.txt).
int RunParsCommand(const std::vector<std::string>& args);
// `glenrow hint`: the next step and the moves still needed after some moves.
int RunHintCommand(const std::vector<std::string>& args);
