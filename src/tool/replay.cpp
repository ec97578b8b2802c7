/*
 * Plays a string of commands on the real game objects, one world step a frame, and reports how the
 * level stood at the end. ReplayLevelFile clears the object list, fills the grid from a file and
 * builds the objects; ReplayBuiltLevel then waits for rest before each command and stops once the
 * level is completed. All of this works on the game's global state, such as liGameObjects and
 * iKeysCollected, so replays have to run one after another, and the figures are copied into a
 * ReplayResult before the objects are removed.
 */
#include "tool/replay.h"

#include <iostream>

#include <nlohmann/json.hpp>

#include "levels/level_file.h"
#include "levels/level_text.h"
#include "solver/solver_model.h"
#include "world/game_object.h"
#include "world/world_step.h"

// The solver's model and a replay give up waiting for rest at the same frame.
static_assert(kReplayRestLimit == solver::kModelRestLimit);

namespace {

// One frame of level play while running: the update, then the completion test.
bool StepFrame(ReplayResult& result, Command command = Command::None) {
  WorldStep(command);
  ++result.frames;
  // With a total of 0 this holds at the first frame.
  return iKeysCollected >= iKeysTotal;
}

// Steps frames until the level is at rest. false when it did not come to rest
// within the limit.
bool SettleLevel(ReplayResult& result, long restLimit, bool& completed) {
  // Rest is tested before the limit, so a level already at rest passes without a frame even when
  // the limit is 0. Completing the level also returns true, so callers have to look at completed
  // before giving the next command.
  for (long waited = 0; !LevelAtRest(); ++waited) {
    if (waited >= restLimit) return false;
    if (StepFrame(result)) {
      completed = true;
      return true;
    }
  }
  return true;
}

// Copies the game's global counters and objects, so it has to run while the level is still built.
void FillResult(ReplayResult& result) {
  result.moves = iMovesMade;
  result.keysCollected = iKeysCollected;
  result.keysTotal = iKeysTotal;
  result.crystalsCollected = iCrystalsCollected;
  result.crystalsTotal = iCrystalsTotal;
  result.allCrystals = iCrystalsCollected >= iCrystalsTotal;
  result.objects.clear();
  for (const auto& object : liGameObjects) {
    // Objects without the flag are left out. For the others the casts cut the position down to
    // whole numbers: 3.9 becomes 3.
    if (object->iNeedsBackUp == 0) continue;
    result.objects.push_back(ReplayObject{object->strID, static_cast<int>(object->fXPos),
                                          static_cast<int>(object->fYPos), object->iDirection,
                                          object->iVisible});
  }
}

}  // namespace

// Capitals only: "URx" gives 2. Empty text has no invalid command and gives nullopt.
std::optional<std::size_t> FirstInvalidCommand(std::string_view moves) {
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const char c = moves[i];
    if (c != 'U' && c != 'R' && c != 'D' && c != 'L' && c != 'Z' && c != 'Y') return i;
  }
  return std::nullopt;
}

bool LevelAtRest() {
  // A level without objects counts as being at rest.
  for (const auto& object : liGameObjects)
    if (object->iState != 0 || !object->liMoveQue.empty()) return false;
  return true;
}

// For "UR" the order is: settle, the frame with U, settle, the frame with R, one more frame,
// settle. Completion in any of these frames ends the replay and drops the commands left.
ReplayResult ReplayBuiltLevel(std::string_view moves, long restLimit) {
  ReplayResult result;
  bool completed = false;
  for (const char letter : moves) {
    if (!SettleLevel(result, restLimit, completed)) {
      result.restTimeout = true;
      break;
    }
    if (completed) break;
    completed = StepFrame(result, CommandOfLetter(letter));
    if (completed) break;
  }
  // An empty string of moves gets this frame too, so even a replay without commands tests for
  // completion once.
  if (!completed && !result.restTimeout) {
    // After the last command: until at rest again, and at least one frame.
    completed = StepFrame(result);
    if (!completed && !SettleLevel(result, restLimit, completed)) result.restTimeout = true;
  }
  result.completed = completed;
  // Filled after a timeout as well, so the caller sees how far the level got.
  FillResult(result);
  return result;
}

std::optional<ReplayResult> ReplayLevelFile(const std::string& levelFile, std::string_view moves,
                                            std::string* error) {
  TGAMEOBJECT::RemoveAll();
  if (LevelFileKindOf(levelFile) == LevelFileKind::Text) {
    // A level source in text form plays exactly as its binary file would.
    const auto level = ReadLevelFile(levelFile, LevelFileKind::Text);
    if (!level) {
      if (error != nullptr) *error = level.message();
      return std::nullopt;
    }
    // Both branches leave the level in the game's grid, from which BuildLevelObjects then makes
    // the objects.
    LevelDataToGrid(*level);
  } else if (const auto level = LoadLevelGrid(levelFile); !level) {
    if (error != nullptr) *error = level.message();
    return std::nullopt;
  }
  BuildLevelObjects();
  ReplayResult result = ReplayBuiltLevel(moves);
  TGAMEOBJECT::RemoveAll();
  return result;
}

std::string ReplayResultJson(const ReplayResult& result) {
  nlohmann::ordered_json json;
  json["completed"] = result.completed;
  json["all_crystals"] = result.allCrystals;
  json["moves"] = result.moves;
  // Becomes a pair of collected and total: 1 of 3 keys is written as [1,3].
  json["keys"] = {result.keysCollected, result.keysTotal};
  json["crystals"] = {result.crystalsCollected, result.crystalsTotal};
  json["frames"] = result.frames;
  json["objects"] = nlohmann::ordered_json::array();
  for (const ReplayObject& object : result.objects) {
    nlohmann::ordered_json entry;
    entry["id"] = object.id;
    entry["x"] = object.x;
    entry["y"] = object.y;
    entry["dir"] = object.dir;
    entry["visible"] = object.visible;
    json["objects"].push_back(std::move(entry));
  }
  return json.dump();
}

int RunReplayCommand(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::cerr << "usage: glenrow replay LEVEL_FILE MOVES\n";
    return 2;
  }
  const std::string& moves = args[1];
  if (const auto bad = FirstInvalidCommand(moves)) {
    std::cerr << "glenrow replay: '" << moves[*bad] << "' at position " << *bad + 1
              << " is not a command (U, R, D, L walk; Z undoes; Y redoes)\n";
    return 2;
  }
  std::string error;
  const auto result = ReplayLevelFile(args[0], moves, &error);
  if (!result) {
    std::cerr << "glenrow replay: " << error << "\n";
    return 2;
  }
  // The JSON is printed even when the level never came to rest; exit code 1 then marks it. A
  // replay that merely leaves the level unfinished exits with 0.
  std::cout << ReplayResultJson(*result) << "\n";
  if (result->restTimeout) {
    std::cerr << "glenrow replay: the level did not come to rest within " << kReplayRestLimit
              << " frames of a command\n";
    return 1;
  }
  return 0;
}
