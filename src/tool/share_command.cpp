/*
 * Turns a level file into a share code on standard output, and a code back into a level file.
 * Sharing names the level after its file, adds the moves if there are any and lets
 * RefusedForSharing decide before the code is made. Unsharing decodes first, plays the carried
 * solution on the game objects to see whether it holds, writes the file and prints its JSON only
 * once the write has succeeded.
 */
#include "tool/share_command.h"

#include <filesystem>
#include <iostream>

#include <nlohmann/json.hpp>

#include "levels/share_code.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "tool/solve_command.h"

namespace {

// The level's name is its file's name, without ".txt" for a level source.
std::string LevelNameOfFile(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  // Cuts off the four characters of ".txt": "Cave.txt" becomes "Cave".
  if (LevelFileKindOf(path) == LevelFileKind::Text) name.resize(name.size() - 4);
  return name;
}

}  // namespace

int RunShareCommand(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) {
    std::cerr << "usage: glenrow share LEVEL_FILE [MOVES]\n";
    return 2;
  }
  const auto level = ReadLevelFile(args[0], LevelFileKindOf(args[0]));
  if (!level) {
    std::cerr << "glenrow share: " << level.message() << "\n";
    return 2;
  }
  SharedLevel shared{LevelNameOfFile(args[0]), *level, std::nullopt};
  // Set before the check below, so that the moves are judged along with the level.
  if (args.size() == 2) shared.solution = args[1];
  if (const auto refused = RefusedForSharing(shared)) {
    std::cerr << "glenrow share: " << *refused << "\n";
    return 2;
  }
  std::cout << EncodeShareCode(shared) << "\n";
  return 0;
}

int RunUnshareCommand(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::cerr << "usage: glenrow unshare CODE OUT_FILE\n";
    return 2;
  }
  const auto shared = DecodeShareCode(args[0]);
  if (!shared) {
    std::cerr << "glenrow unshare: " << shared.message() << "\n";
    return 1;
  }
  nlohmann::ordered_json json;
  json["name"] = shared->name;
  // null means that the code carried no solution, while false means that it carried one that does
  // not finish the level with every crystal.
  json["solution"] = nullptr;
  json["moves"] = nullptr;
  if (shared->solution) {
    // The replay overload used here takes the headless backend, which RunTool installs; under
    // another backend the command stops before it writes anything.
    auto* backend = dynamic_cast<HeadlessBackend*>(&Platform());
    if (backend == nullptr) {
      std::cerr << "glenrow unshare: needs the headless backend\n";
      return 2;
    }
    // Proven on the real objects, as `glenrow replay` plays it.
    const ReplayResult result = ReplayLevelData(*backend, shared->level, *shared->solution);
    json["solution"] = result.completed && result.allCrystals && !result.restTimeout;
    json["moves"] = result.moves;
  }
  // The level is written whatever became of its solution, since a failed one only shows in the
  // JSON.
  if (const auto written = WriteLevelFile(args[1], shared->level, LevelFileKindOf(args[1])); !written) {
    std::cerr << "glenrow unshare: " << written.message() << "\n";
    return 1;
  }
  std::cout << json.dump() << "\n";
  return 0;
}
