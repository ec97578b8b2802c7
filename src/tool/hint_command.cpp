// `glenrow hint`: the in-game hint from the command line. The level is built
// and the moves replayed with the real objects; the hint is searched from the
// resting position they reach, and its way is proven by replaying it too.

#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <new>

#include <nlohmann/json.hpp>

#include "levels/level_file.h"
#include "levels/level_text.h"
#include "platform/platform.h"
#include "running/running_level.h"
#include "solver/hint.h"
#include "tool/replay.h"
#include "tool/solve_command.h"
#include "world/game_object.h"

namespace {

// The code says how the run went, not whether the level can be finished: a position without a
// finish and a search that gave up both exit with 0 and are told apart in the JSON. kExitUsage
// also covers files that cannot be read or written.
constexpr int kExitRan = 0;
constexpr int kExitUnsettled = 1;
constexpr int kExitUsage = 2;
constexpr int kExitModelDisagrees = 3;

void PrintUsage() { std::cerr << "usage: glenrow hint LEVEL_FILE [MOVES] [--max-states N]\n"; }

}  // namespace

// Replays the moves first and asks the solver only when they leave the level unfinished. The JSON
// goes to standard output, explanations to standard error.
int RunHintCommand(const std::vector<std::string>& args) {
  std::vector<std::string> plain;
  long maxStates = solver::kHintStateCap;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--max-states") {
      // When the number is missing, the empty text is refused by ParseMaxStates, so a missing and
      // a malformed number take the same way out.
      const std::string n = i + 1 < args.size() ? args[++i] : "";
      if (!ParseMaxStates("hint", n, &maxStates)) return kExitUsage;
    } else if (args[i].size() > 1 && args[i][0] == '-' && args[i][1] == '-') {
      std::cerr << "glenrow hint: unknown option '" << args[i] << "'\n";
      return kExitUsage;
    } else {
      plain.push_back(args[i]);
    }
  }
  if (plain.empty() || plain.size() > 2) {
    PrintUsage();
    return kExitUsage;
  }
  const std::string& path = plain[0];
  const std::string moves = plain.size() > 1 ? plain[1] : "";
  // ReplayBuiltLevel requires valid commands, so they are checked before anything is built. The
  // index counts from 0 and the message from 1: in "URX" the X has index 2 and is reported at
  // position 3.
  if (const auto bad = FirstInvalidCommand(moves)) {
    std::cerr << "glenrow hint: '" << moves[*bad] << "' at position " << *bad + 1
              << " is not a command (U, R, D, L walk; Z undoes; Y redoes)\n";
    return kExitUsage;
  }
  const auto level = ReadLevelFile(path, LevelFileKindOf(path));
  if (!level) {
    std::cerr << "glenrow hint: " << level.message() << "\n";
    return kExitUsage;
  }

  // The model that reads the resting position and the later search share this one grid, so the
  // position found fits the level searched.
  const solver::Grid grid = SolverGridOf(*level);
  const solver::Level model(grid);
  TGAMEOBJECT::RemoveAll();
  LevelDataToGrid(*level);
  BuildLevelObjects();
  const ReplayResult replay = ReplayBuiltLevel(moves);
  // Reads the live objects, so it has to stand after the replay and before the RemoveAll below.
  const auto from = solver::RestStateOfObjects(model);
  TGAMEOBJECT::RemoveAll();
  if (replay.restTimeout) {
    std::cerr << "glenrow hint: the level did not come to rest after the moves\n";
    return kExitUnsettled;
  }

  nlohmann::ordered_json json;
  // Tested before the resting position is looked at, because a replay stops at the very frame that
  // completes the level, when objects may still be moving.
  if (replay.completed) {
    json["solvable"] = true;
    json["all_crystals"] = replay.allCrystals;
    json["next"] = "";
    json["remaining"] = 0;
    std::cout << json.dump() << "\n";
    return kExitRan;
  }
  if (!from) {
    std::cerr << "glenrow hint: the moves leave the level where the solver does not follow it\n";
    return kExitUnsettled;
  }
  solver::HintOptions options;
  options.maxStates = maxStates;
  const solver::Hint hint = solver::FindHint(grid, *from, options);
  const bool solvable = hint.verdict == solver::Hint::Verdict::Finish;
  json["solvable"] = solvable;
  json["all_crystals"] = solvable && hint.allCrystals;
  // Only the first command is given out: for the way "RRU" next is "R". Without a way it is an
  // empty string, so the key is present in every answer.
  json["next"] = hint.commands.empty() ? std::string() : hint.commands.substr(0, 1);
  json["remaining"] = hint.remaining;
  // crystalsUnsettled sets gave_up whatever the verdict is, while the message about the stopped
  // search further down is tied to the GaveUp verdict.
  if (hint.verdict == solver::Hint::Verdict::GaveUp || hint.crystalsUnsettled) json["gave_up"] = true;
  if (hint.verdict == solver::Hint::Verdict::TooLarge) json["out_of_memory"] = true;
  // Printed before the way is proven, so a run that ends with kExitModelDisagrees has already put
  // its answer on standard output.
  std::cout << json.dump() << "\n";

  if (solvable) {
    // The way must hold with the real objects: the moves, then the hint's commands.
    const ReplayResult whole = ReplayLevelData(*level, moves + hint.commands);
    // Crystals are demanded only when the hint promises them. The move counts come from the game
    // and not from the number of letters: if the first moves count 2 and the hint needs 3 more,
    // the whole replay has to count 5.
    const bool crystalsOk = !hint.allCrystals || whole.allCrystals;
    if (!whole.completed || whole.moves != replay.moves + hint.remaining || !crystalsOk) {
      std::cerr << "glenrow hint: the rules model disagrees with the game: the way " << hint.commands
                << " replays as " << (whole.completed ? "completed" : "not completed") << " after "
                << whole.moves - replay.moves << " moves, the solver counted " << hint.remaining << "\n";
      return kExitModelDisagrees;
    }
  }
  if (hint.verdict == solver::Hint::Verdict::TooLarge)
    std::cerr << "glenrow hint: the search ran out of memory: too large to decide here\n";
  if (hint.verdict == solver::Hint::Verdict::GaveUp) {
    std::cerr << "glenrow hint: the search stopped after " << hint.states
              << " states (--max-states) without settling the position\n";
  }
  return kExitRan;
}

// Works through the levels one by one. A level that cannot be read, learnt or saved is reported
// and skipped, and the exit code remembers it, so one bad level does not stop the rest.
int RunLearnCommand(const std::vector<std::string>& args) {
  std::string media = "Media";
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--media") {
      if (i + 1 >= args.size()) {
        std::cerr << "glenrow learn: --media needs a folder\n";
        return kExitUsage;
      }
      media = args[++i];
    } else if (args[i].size() > 1 && args[i][0] == '-' && args[i][1] == '-') {
      std::cerr << "glenrow learn: unknown option '" << args[i] << "'\n";
      return kExitUsage;
    } else {
      paths.push_back(args[i]);
    }
  }
  if (paths.empty()) {
    std::cerr << "usage: glenrow learn [--media DIR] PATH...\n";
    return kExitUsage;
  }
  std::vector<CheckEntry> levels;
  // All paths are resolved before the first learning starts, so a mistyped path ends the run
  // before time is spent on the others.
  if (!CollectCheckEntries(paths, &levels)) return kExitUsage;
  const std::string folder = media + "/Hints/";
  int exitCode = kExitRan;
  for (const CheckEntry& entry : levels) {
    const std::string& path = entry.path;
    const auto level = ReadLevelFile(path, entry.binary ? LevelFileKind::Binary : LevelFileKind::Text);
    if (!level) {
      std::cerr << "glenrow learn: " << level.message() << "\n";
      exitCode = kExitUsage;
      continue;
    }
    const solver::Grid grid = SolverGridOf(*level);
    const auto start = std::chrono::steady_clock::now();
    // LearnAhead fills in both: whole tells whether the learning ran to its end, and states how
    // many states it took. The printed line adds "(the cap)" when whole stays false.
    bool whole = false;
    long states = 0;
    std::unique_ptr<solver::HintMemory> learnt;
    // Running out of memory is caught for each level, so the next one still gets its turn.
    try {
      learnt = solver::LearnAhead(grid, solver::Level(grid).InitialState(), solver::kPrepareStateCap, nullptr,
                                  whole, states);
    } catch (const std::bad_alloc&) {
      std::cerr << "glenrow learn: " << path << ": the learning ran out of memory\n";
      exitCode = kExitUsage;
      continue;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << path << ": " << states << " states" << (whole ? "" : " (the cap)") << ", " << std::fixed
              << std::setprecision(1) << seconds << " s";
    // The output line is still open here, and each way out below has to end it: this one, the
    // failed save and the success.
    if (states < solver::kKeepLearningFromStates) {
      std::cout << ", learnt quickly in play: not kept\n";
      continue;
    }
    const std::string file = folder + solver::LearntFileName(grid);
    // The last argument is 0 for a learning that ran to its end, otherwise the cap under which it
    // was made.
    const auto saved = solver::SaveHintMemory(file, *learnt, whole ? 0 : solver::kPrepareStateCap);
    if (!saved) {
      // Ends the open line first, so the error does not land in the middle of it on a terminal.
      std::cout << "\n";
      std::cerr << "glenrow learn: cannot write " << file << ": " << saved.message() << "\n";
      exitCode = kExitUsage;
      continue;
    }
    std::cout << ", kept as " << file << "\n";
  }
  return exitCode;
}
