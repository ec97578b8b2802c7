// Replaying a level headless: the real objects, one world step a frame with
// the commands handed in as level play hands in the keys, then the
// completion test. Shared by `glenrow replay` and the solver.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class HeadlessBackend;

// Frames a level may take to come to rest after a command.
inline constexpr long kReplayRestLimit = 100000;

struct ReplayObject {
  std::string id;
  int x = 0;
  int y = 0;
  int dir = 0;
  int visible = 0;
};

struct ReplayResult {
  bool completed = false;
  bool allCrystals = false;
  int moves = 0;
  int keysCollected = 0;
  int keysTotal = 0;
  int crystalsCollected = 0;
  int crystalsTotal = 0;
  long frames = 0;
  bool restTimeout = false;  // the level did not come to rest within the limit
  // Every object with iNeedsBackUp set, in list order, after the last frame.
  std::vector<ReplayObject> objects;
};

// The first character of moves that is not a command (U R D L Z Y), if any.
std::optional<std::size_t> FirstInvalidCommand(std::string_view moves);

// Whether every object is at rest with an empty move queue.
bool LevelAtRest();

// Plays the commands on the level that is built now (RemoveAll,
// LoadMapFromFile / grid, PlayCurrentMap already done): each command is given
// in the first frame at which the level rests. Stops at the first frame whose
// completion test succeeds. Commands must be valid.
ReplayResult ReplayBuiltLevel(std::string_view moves, long restLimit = kReplayRestLimit);

// Builds the level of a file as the level selection does, then replays.
// nullopt with a message when the file cannot be read.
std::optional<ReplayResult> ReplayLevelFile(const std::string& levelFile, std::string_view moves,
                                            std::string* error);

// The same for callers that still pass the backend (a replay needs none).
inline ReplayResult ReplayBuiltLevel(HeadlessBackend&, std::string_view moves,
                                     long restLimit = kReplayRestLimit) {
  return ReplayBuiltLevel(moves, restLimit);
}
inline std::optional<ReplayResult> ReplayLevelFile(HeadlessBackend&, const std::string& levelFile,
                                                   std::string_view moves, std::string* error) {
  return ReplayLevelFile(levelFile, moves, error);
}

// The one-line JSON form printed by `glenrow replay`.
std::string ReplayResultJson(const ReplayResult& result);

// The commands of the tool, for the command table.
int RunReplayCommand(const std::vector<std::string>& args);
int RunConvertCommand(const std::vector<std::string>& args);
int RunShowCommand(const std::vector<std::string>& args);
