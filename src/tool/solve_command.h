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

// A level a command works through: its name as the level selection shows it,
// its file, and whether that is read as the game's binary file.
struct CheckEntry {
  std::string name;
  std::string path;
  bool binary;
};
// The levels named by the paths: every level of a pack folder (read as the
// game reads them: binary), or a file. False with a message on standard error
// for a path that is neither.
bool CollectCheckEntries(const std::vector<std::string>& paths, std::vector<CheckEntry>* entries);

// The most states --max-states may ask for: the search numbers its states in
// 32 bits and keeps about 50 bytes a state, so more is never a real search.
inline constexpr long kMaxStatesLimit = 1'000'000'000;
// Reads the number given to --max-states: false with a message on standard
// error ("glenrow COMMAND: ...") for anything but a whole number from 1 to
// kMaxStatesLimit (one too large for a long included).
bool ParseMaxStates(const std::string& command, const std::string& text, long* out);

int RunSolveCommand(const std::vector<std::string>& args);
int RunCheckCommand(const std::vector<std::string>& args);
// `glenrow pars`: solves every level of each pack and writes the pack's pars
// (Media/Pars/<pack>.txt) and best solutions (Media/Solutions/<pack>.txt).
int RunParsCommand(const std::vector<std::string>& args);
// `glenrow hint`: the next step and the moves still needed after some moves.
int RunHintCommand(const std::vector<std::string>& args);
// `glenrow learn`: learns each level as level play's hints do ahead of the
// requests, and keeps each learning too long to make in play
// (solver::kKeepLearningFromStates states or more) as DIR/Hints/<level>.learnt.
int RunLearnCommand(const std::vector<std::string>& args);
