/*
 * Turns a share code into a level file in the shared pack and collects the lines the player reads
 * about it. The code is decoded first, then a name is chosen by comparing file contents, and only
 * then is the level written. A carried solution is replayed last, and its move count and commands
 * are stored under the name the file got. Each early return leaves a result that already holds its
 * message.
 */
#include "screens/paste_code.h"

#include "app/settings.h"
#include "files/data_paths.h"
#include "files/file_io.h"
#include "levels/level_file.h"
#include "levels/level_name.h"
#include "levels/pars.h"
#include "screens/editor_check.h"
#include "solver/hint.h"

namespace {

std::string SharedFolder() { return CurrentDataPaths().userData + "Levels/" + kSharedPack + "/"; }

// A name for the level in the pack: its own, or with " (2)", " (3)" ...
// when another level has it; nullopt when this very level is there already.
std::optional<std::string> FreeName(const std::string& name, const std::string& bytes, bool* same) {
  *same = false;
  for (int n = 1; n < 1000; ++n) {
    std::string candidate = name;
    if (n > 1) {
      const std::string suffix = " (" + std::to_string(n) + ")";
      // The name is cut to make room, so that name and suffix together stay within
      // kMaxLevelNameLength: " (2)" takes four characters, " (10)" five.
      candidate = name.substr(0, static_cast<std::size_t>(kMaxLevelNameLength) - suffix.size()) + suffix;
    }
    const auto existing = ReadWholeFile(SharedFolder() + candidate, kMaxLevelFileBytes);
    if (!existing) return candidate;
    if (*existing == bytes) {
      *same = true;
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace

PasteResult AddSharedLevel(const std::string& code) {
  PasteResult result;
  const auto shared = DecodeShareCode(code);
  if (!shared) {
    result.lines = {"The clipboard holds no level code:", shared.message()};
    return result;
  }
  const std::string bytes = LevelFileBytes(shared->level);
  bool same = false;
  const auto name = FreeName(shared->name, bytes, &same);
  if (!name) {
    result.lines = {"Too many shared levels are called \"" + shared->name + "\""};
    return result;
  }
  result.name = *name;
  // Counts as added though nothing is written: the file is there, and its stored par and solution
  // stay as they are.
  if (same) {
    result.added = true;
    result.lines = {"\"" + *name + "\" is in Shared Levels already"};
    return result;
  }
  const std::string path = SharedFolder() + *name;
  MakeFolderFor(path);
  if (const auto written = WriteFileAtomically(path, bytes); !written) {
    result.lines = {"Could not add \"" + *name + "\" to Shared Levels: " + written.message()};
    return result;
  }
  result.added = true;
  result.lines = {"Added \"" + *name + "\" to Shared Levels"};
  if (!shared->solution) {
    result.lines.push_back("It came without a solution");
    return result;
  }
  const auto known = solver::KnownSolution::Follow(SolverGridOfLevel(shared->level), *shared->solution);
  // The level stays in the pack even so; just its par and solution entries are left out.
  if (!known) {
    result.lines.push_back("Its solution does not finish it with every crystal");
    return result;
  }
  StoreSetting(ParFile(kSharedPack), *name, std::to_string(known->moves()));
  StoreSetting(SolutionFile(kSharedPack), *name, *shared->solution);
  result.lines.push_back("Its solution is proven: every crystal in " + std::to_string(known->moves()) +
                         " moves");
  return result;
}
