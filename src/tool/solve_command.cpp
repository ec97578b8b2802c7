/*
 * Runs the solver on single levels or whole packs and proves each solution by replaying it on the
 * game's objects. A level file is read into LevelData, copied into a solver grid, solved and
 * replayed, and a replay that ends otherwise than the solver said gets an exit code of its own.
 * The check and pars commands share CheckLevel and the table printing; pars also writes two files
 * for each pack. Replays clear and rebuild the game's global object list, so levels are handled
 * strictly one after another. The helpers for state limits, level lists and grids also serve the
 * hint and learn commands.
 */
#include "tool/solve_command.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "files/data_paths.h"
#include "files/file_io.h"
#include "levels/level_file.h"
#include "platform/platform.h"
#include "world/game_object.h"

namespace {

// In check and pars a 3 is kept over a 1, so a disagreement between solver and game is not hidden
// by levels that merely cannot be finished.
constexpr int kExitRan = 0;
constexpr int kExitUnfinished = 1;
constexpr int kExitUsage = 2;
constexpr int kExitModelDisagrees = 3;

// To whole milliseconds: 1.23456 becomes 1.235.
double Rounded(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

// Keeps the escape codes of the progress line out of redirected output.
bool StderrIsTerminal() { return isatty(fileno(stderr)) != 0; }

// Progress on one line of standard error, rewritten in place.
class ProgressLine {
 public:
  explicit ProgressLine(std::string label) : label_(std::move(label)), on_(StderrIsTerminal()) {}
  ~ProgressLine() {
    // Wipes the line only if one was drawn. The object therefore has to be gone before results are
    // printed, which is why its users put it in a block of its own.
    if (shown_) std::cerr << "\r\033[K" << std::flush;
  }
  // The callback made by Attach holds this object's address, so a copy would not be the one it
  // updates.
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // The callback must not be called after this object is destroyed, so the solver has to run
  // within its lifetime. Without a terminal no callback is set.
  void Attach(solver::SolveOptions& options) {
    if (!on_) return;
    options.progress = [this](const solver::SolveProgress& p) {
      shown_ = true;
      // Returns to the start of the line and clears it, so a shorter text leaves no tail of a
      // longer one.
      std::cerr << "\r\033[K" << label_ << ": " << p.states << " states, depth " << p.depth << ", "
                << std::fixed << std::setprecision(1) << p.seconds << " s" << std::defaultfloat << std::flush;
    };
  }

 private:
  std::string label_;
  bool on_;
  bool shown_ = false;
};

struct Arguments {
  bool json = false;
  bool any = false;
  // Takes the solver's own default, so the tool follows when that changes.
  long maxStates = solver::SolveOptions{}.maxStates;
  std::vector<std::string> paths;
};

// Parses flags and paths; false with a message on standard error.
bool ParseArguments(const std::string& command, const std::vector<std::string>& args, bool allowJson,
                    bool allowAny, Arguments* out) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A flag the command does not allow falls through to the unknown option message below: `solve
    // --json` is refused that way.
    if (a == "--json" && allowJson) {
      out->json = true;
    } else if (a == "--any" && allowAny) {
      out->any = true;
    } else if (a == "--max-states") {
      if (i + 1 >= args.size()) {
        std::cerr << "glenrow " << command << ": --max-states needs a number\n";
        return false;
      }
      // The increment also steps over the number, so it is not taken for a path on the next turn.
      if (!ParseMaxStates(command, args[++i], &out->maxStates)) return false;
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      std::cerr << "glenrow " << command << ": unknown option '" << a << "'\n";
      return false;
    } else {
      out->paths.push_back(a);
    }
  }
  return true;
}

// Whether the replay of a solution ends as the solver said.
bool SolutionHolds(const LevelData& level, const solver::SolveResult& result, bool any, std::string* why) {
  // Without a solution there is nothing to replay, so the result stands as it is; callers have to
  // test solvable themselves.
  if (!result.solvable) return true;
  const ReplayResult replay = ReplayLevelData(level, result.solution);
  // Finishing is not enough: if the solver counted 12 moves and the game counts 11, the two
  // disagree. Crystals are left out of the test when any finish was asked for. The reason is
  // written to why only on a disagreement.
  if (replay.completed && replay.moves == result.moves && (any || replay.allCrystals)) return true;
  std::ostringstream text;
  text << "the solution " << (result.solution.empty() ? "(no commands)" : result.solution) << " replays as "
       << (replay.completed ? "completed" : "not completed") << " in " << replay.moves << " moves"
       << (replay.allCrystals ? "" : " without every crystal") << ", the solver counted " << result.moves;
  *why = text.str();
  return false;
}

// "packs/Cave.txt" gives "Cave.txt", and a path without a slash comes back unchanged.
std::string FileNameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool ParseMaxStates(const std::string& command, const std::string& text, long* out) {
  // strtol sets errno on overflow but does not clear it on success, so a value left from an
  // earlier call would look like an overflow.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // strtol would accept leading blanks and a sign, so the first character has to be a digit: "+5"
  // and " 5" are refused, and "12x" fails because end stops at the x.
  const bool whole = !text.empty() && *end == '\0' && std::isdigit(static_cast<unsigned char>(text[0])) != 0;
  if (!whole || value <= 0) {
    std::cerr << "glenrow " << command << ": --max-states wants a positive whole number, not '" << text
              << "'\n";
    return false;
  }
  // A number too large for long comes back from strtol as the largest long, so it passes the test
  // above and is reported here as too much. On either refusal out keeps its old value.
  if (errno == ERANGE || value > kMaxStatesLimit) {
    std::cerr << "glenrow " << command << ": --max-states " << text
              << " is more than a search can hold here; at most " << kMaxStatesLimit << "\n";
    return false;
  }
  *out = value;
  return true;
}

// Copies cell by cell with the indices in the same order on both sides: layer, x, y. The solver's
// constants set the bounds.
solver::Grid SolverGridOf(const LevelData& level) {
  solver::Grid grid;
  for (int l = 0; l < solver::kGridLayers; ++l)
    for (int x = 0; x < solver::kGridWidth; ++x)
      for (int y = 0; y < solver::kGridHeight; ++y) grid.at(l, x, y) = level.cells[l][x][y];
  return grid;
}

// Clears the object list before and after, so any level built by the caller is gone afterwards.
// The result holds its own copies and outlives the objects.
ReplayResult ReplayLevelData(const LevelData& level, std::string_view moves) {
  TGAMEOBJECT::RemoveAll();
  LevelDataToGrid(level);
  BuildLevelObjects();
  ReplayResult result = ReplayBuiltLevel(moves);
  TGAMEOBJECT::RemoveAll();
  return result;
}

std::optional<std::vector<std::string>> PackLevelNames(const std::string& folder) {
  return ListFolder(folder, ListedEntries::Levels);
}

std::optional<std::vector<std::string>> ShippedPackFolders() {
  // The shipped path is joined without a separator, and root ends in a slash so that the folder
  // names can be appended below.
  const std::string root = CurrentDataPaths().shipped + "Levels/";
  const auto packs = ListFolder(root, ListedEntries::FoldersOnly);
  if (!packs) return std::nullopt;
  std::vector<std::string> folders;
  for (const auto& pack : *packs) {
    // The editor's folder holds the player's levels, not shipped ones.
    if (pack != "User Levels") folders.push_back(root + pack);
  }
  return folders;
}

// Exits with 0 for a level that cannot be finished, unlike check; the answer is in the JSON.
int RunSolveCommand(const std::vector<std::string>& args) {
  Arguments a;
  // --json is not offered because the result is printed as JSON anyway.
  if (!ParseArguments("solve", args, false, true, &a)) return kExitUsage;
  if (a.paths.size() != 1) {
    std::cerr << "usage: glenrow solve LEVEL_FILE [--any] [--max-states N]\n";
    return kExitUsage;
  }
  const std::string& path = a.paths.front();
  const auto level = ReadLevelFile(path, LevelFileKindOf(path));
  if (!level) {
    std::cerr << "glenrow solve: " << level.message() << "\n";
    return kExitUsage;
  }

  solver::SolveOptions options;
  options.allCrystals = !a.any;
  options.maxStates = a.maxStates;
  solver::SolveResult result;
  {
    // Lives in its own block so that the progress line is wiped before the JSON is printed.
    ProgressLine progress(FileNameOf(path));
    progress.Attach(options);
    result = solver::Solve(SolverGridOf(*level), options);
  }

  nlohmann::ordered_json json;
  json["solvable"] = result.solvable;
  json["moves"] = result.moves;
  json["solution"] = result.solution;
  json["states"] = result.states;
  json["seconds"] = Rounded(result.seconds);
  if (result.gaveUp) json["gave_up"] = true;
  if (result.outOfMemory) json["out_of_memory"] = true;
  // Printed before the tests below, so the result is out even when the run then ends with an error
  // code.
  std::cout << json.dump() << "\n";

  // Leaves before the replay. A search that gave up goes on instead, as it may have found a
  // solution, and that one still has to hold in the game.
  if (result.outOfMemory) {
    std::cerr << "glenrow solve: the search ran out of memory: too large to decide here\n";
    return kExitUnfinished;
  }
  if (result.gaveUp) {
    std::cerr << "glenrow solve: stopped after " << result.states << " states (--max-states); "
              << (result.solvable ? "the solution found may not be the shortest" : "no solution found yet")
              << "\n";
  }
  if (std::string error; !SolutionHolds(*level, result, a.any, &error)) {
    std::cerr << "glenrow solve: the rules model disagrees with the game: " << error << "\n";
    return kExitModelDisagrees;
  }
  return kExitRan;
}

// Appends the levels in the order of the paths, and a path given twice is listed twice. On failure
// entries may already hold the levels of earlier paths, so callers drop the whole list.
bool CollectCheckEntries(const std::vector<std::string>& paths, std::vector<CheckEntry>* entries) {
  for (const auto& path : paths) {
    const int type = FileType(path);
    if (type == 2) {
      const auto names = PackLevelNames(path);
      if (!names) {
        std::cerr << "glenrow check: cannot read the folder '" << path << "'\n";
        return false;
      }
      // Pack entries are read as the game reads them: binary level files.
      for (const auto& name : *names) entries->push_back({name, path + "/" + name, true});
    } else if (type == 1) {
      // A file named directly is read by the kind its name tells, whereas the entries of a folder
      // are taken as binary whatever their names.
      entries->push_back({FileNameOf(path), path, LevelFileKindOf(path) == LevelFileKind::Binary});
    } else {
      std::cerr << "glenrow check: no such file or folder '" << path << "'\n";
      return false;
    }
  }
  return true;
}

namespace {

// A level's check: the solver's result and what went wrong, if anything.
struct CheckOutcome {
  solver::SolveResult result;
  // Empty when nothing went wrong. An unsolvable level is not a problem in this sense, so callers
  // test solvable as well.
  std::string problem;
  bool modelDisagrees = false;
};

CheckOutcome CheckLevel(const CheckEntry& entry, long maxStates) {
  CheckOutcome outcome;
  const auto level = ReadLevelFile(entry.path, entry.binary ? LevelFileKind::Binary : LevelFileKind::Text);
  // An unreadable level leaves the solver's result at its defaults, and only problem tells what
  // happened.
  if (!level) {
    outcome.problem = level.message();
    return outcome;
  }
  solver::SolveOptions options;
  options.maxStates = maxStates;
  {
    ProgressLine progress(entry.name);
    progress.Attach(options);
    outcome.result = solver::Solve(SolverGridOf(*level), options);
  }
  // A disagreement comes first, as it puts the solver's answer itself in doubt. A search that gave
  // up counts as a problem even with a solution that holds, because a shorter one may exist and
  // the par would be too high.
  if (std::string error; !SolutionHolds(*level, outcome.result, false, &error)) {
    outcome.problem = "the rules model disagrees with the game: " + error;
    outcome.modelDisagrees = true;
  } else if (outcome.result.outOfMemory) {
    outcome.problem = "the search ran out of memory: too large to decide here";
  } else if (outcome.result.gaveUp) {
    outcome.problem = "stopped after " + std::to_string(outcome.result.states) + " states (--max-states)";
  }
  return outcome;
}

void PrintCheckHeader() {
  // The column widths 24, 10, 6, 11 and 9 are repeated in PrintCheckRow, and both have to change
  // together. A longer name is not cut but pushes the rest of its row to the right.
  std::cout << std::left << std::setw(24) << "LEVEL" << std::setw(10) << "SOLVABLE" << std::setw(6) << "PAR"
            << std::setw(11) << "STATES" << std::setw(9) << "SECONDS"
            << "SOLUTION\n";
}

void PrintCheckRow(const CheckEntry& entry, const CheckOutcome& outcome) {
  const solver::SolveResult& result = outcome.result;
  std::ostringstream seconds;
  // Formatted in a stream of its own, so that fixed and the precision do not stick to std::cout.
  seconds << std::fixed << std::setprecision(2) << result.seconds;
  // A problem turns the second column into ERROR even if a solution was found; the par and
  // solution columns still show what the solver returned. The flush at the end makes each row
  // appear as soon as its level is done.
  std::cout << std::left << std::setw(24) << entry.name << std::setw(10)
            << (!outcome.problem.empty() ? "ERROR"
                : result.solvable        ? "yes"
                                         : "no")
            << std::setw(6) << (result.solvable ? std::to_string(result.moves) : "-") << std::setw(11)
            << result.states << std::setw(9) << seconds.str() << result.solution << "\n"
            << std::flush;
}

nlohmann::ordered_json CheckJsonRow(const CheckEntry& entry, const CheckOutcome& outcome) {
  const solver::SolveResult& result = outcome.result;
  nlohmann::ordered_json row;
  row["level"] = entry.name;
  // Unlike the table's par column, solvable takes problem into account: a solution that failed its
  // replay is reported as false, with the reason under "error".
  row["solvable"] = result.solvable && outcome.problem.empty();
  row["par"] = result.moves;
  row["solution"] = result.solution;
  row["states"] = result.states;
  row["seconds"] = Rounded(result.seconds);
  row["path"] = entry.path;
  if (!outcome.problem.empty()) row["error"] = outcome.problem;
  return row;
}

}  // namespace

int RunCheckCommand(const std::vector<std::string>& args) {
  Arguments a;
  if (!ParseArguments("check", args, true, false, &a)) return kExitUsage;
  if (a.paths.empty()) {
    const auto shipped = ShippedPackFolders();
    if (!shipped) {
      std::cerr << "glenrow check: cannot read the shipped level packs in '" << CurrentDataPaths().shipped
                << "Levels/'\n";
      return kExitUsage;
    }
    a.paths = *shipped;
  }
  std::vector<CheckEntry> entries;
  if (!CollectCheckEntries(a.paths, &entries)) return kExitUsage;

  int exitCode = kExitRan;
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  if (!a.json) PrintCheckHeader();
  for (const CheckEntry& entry : entries) {
    const CheckOutcome outcome = CheckLevel(entry, a.maxStates);
    // A disagreement overwrites any earlier code, while the 1 below is set only over a 0. One
    // unfinishable level and one disagreement thus give 3 in either order.
    if (outcome.modelDisagrees) exitCode = kExitModelDisagrees;
    if (!outcome.result.solvable || outcome.result.gaveUp || !outcome.problem.empty()) {
      if (exitCode == kExitRan) exitCode = kExitUnfinished;
    }
    if (!outcome.problem.empty())
      std::cerr << "glenrow check: " << entry.path << ": " << outcome.problem << "\n";
    // Rows are collected and printed once at the end, so standard output holds a single JSON
    // array; the table grows level by level.
    if (a.json) {
      rows.push_back(CheckJsonRow(entry, outcome));
    } else {
      PrintCheckRow(entry, outcome);
    }
  }
  if (a.json) std::cout << rows.dump() << "\n";
  return exitCode;
}

namespace {

// key=value lines as the game's settings reader takes them, each ending in CR LF.
std::string KeyValueLines(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string text;
  // The pair "Cave" and "12" becomes "Cave=12" and a line end. Nothing is escaped, so keys with a
  // "=" have to be kept out by the caller.
  for (const auto& [key, value] : entries) text += key + "=" + value + "\r\n";
  return text;
}

// A pack name that can be the base of a file name in Pars/ and Solutions/.
bool PackNameUsable(const std::string& pack) {
  // The length 4 is passed because the set holds a zero character, at which a plain C string would
  // end. A slash would point into another folder.
  return !pack.empty() && pack != "." && pack != ".." &&
         pack.find_first_of(std::string("/\r\n\0", 4)) == std::string::npos;
}

bool WriteTable(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  if (WriteFileAtomically(path, KeyValueLines(entries))) return true;
  std::cerr << "glenrow pars: cannot write '" << path << "'\n";
  return false;
}

}  // namespace

int RunParsCommand(const std::vector<std::string>& args) {
  std::vector<std::string> rest;
  std::string media = "Media";
  // Takes out --media and its folder first; the remaining arguments go to the parser shared with
  // solve and check.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--media") {
      if (i + 1 >= args.size()) {
        std::cerr << "glenrow pars: --media needs a folder\n";
        return kExitUsage;
      }
      media = args[++i];
    } else {
      rest.push_back(args[i]);
    }
  }
  Arguments a;
  if (!ParseArguments("pars", rest, false, false, &a)) return kExitUsage;
  if (a.paths.empty()) {
    std::cerr << "usage: glenrow pars [--media DIR] [--max-states N] PACK_FOLDER...\n";
    return kExitUsage;
  }
  // All folders are checked before the first level is solved, so a wrong last argument does not
  // cost the work on the ones before it.
  for (const auto& path : a.paths) {
    if (FileType(path) != 2) {
      std::cerr << "glenrow pars: '" << path << "' is not a pack folder\n";
      return kExitUsage;
    }
  }
  for (const char* sub : {"/Pars", "/Solutions"}) {
    std::error_code ec;
    std::filesystem::create_directories(media + sub, ec);
    // create_directories also returns false for a folder that already exists, so its return value
    // is no test; what counts is that the folder is there now.
    if (!std::filesystem::is_directory(media + sub, ec)) {
      std::cerr << "glenrow pars: cannot make the folder '" << media + sub << "'\n";
      return kExitUsage;
    }
  }

  int exitCode = kExitRan;
  PrintCheckHeader();
  for (std::string folder : a.paths) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // The pack is named by its folder as it lies ("." is the working
    // folder's own name); a folder without a name ("/") has no pack name.
    std::error_code ec;
    // Also resolves symbolic links, so the tables are named after the real folder. If that fails,
    // ec is set and the test below ends the run.
    const std::string pack = std::filesystem::canonical(folder, ec).filename().string();
    if (ec || !PackNameUsable(pack)) {
      std::cerr << "glenrow pars: cannot name a pack after the folder '" << folder << "'\n";
      return kExitUsage;
    }
    std::vector<CheckEntry> entries;
    if (!CollectCheckEntries({folder}, &entries)) return kExitUsage;
    std::vector<std::pair<std::string, std::string>> pars;
    std::vector<std::pair<std::string, std::string>> solutions;
    for (const CheckEntry& entry : entries) {
      // A "=" in a key would read back as another level's line.
      if (entry.name.find('=') != std::string::npos) {
        std::cerr << "glenrow pars: " << entry.path
                  << ": a level whose name holds \"=\" cannot have a par (the game does not list it)\n";
        if (exitCode == kExitRan) exitCode = kExitUnfinished;
        continue;
      }
      const CheckOutcome outcome = CheckLevel(entry, a.maxStates);
      PrintCheckRow(entry, outcome);
      if (outcome.modelDisagrees) exitCode = kExitModelDisagrees;
      // Such a level goes into neither table, which includes one whose search gave up. The inner
      // test is there because an unsolvable level has no problem text, and its row already says
      // "no".
      if (!outcome.problem.empty() || !outcome.result.solvable) {
        if (!outcome.problem.empty())
          std::cerr << "glenrow pars: " << entry.path << ": " << outcome.problem << "\n";
        if (exitCode == kExitRan) exitCode = kExitUnfinished;
        continue;
      }
      // Both lists grow together from one outcome, so each par has its matching solution and
      // pars.size() counts the levels in either table.
      pars.emplace_back(entry.name, std::to_string(outcome.result.moves));
      solutions.emplace_back(entry.name, outcome.result.solution);
    }
    // The solutions are not attempted if the pars could not be written. Each pack is written as
    // soon as its levels are done, so a failure on a later folder leaves the tables of the earlier
    // packs in place.
    if (!WriteTable(media + "/Pars/" + pack + ".txt", pars) ||
        !WriteTable(media + "/Solutions/" + pack + ".txt", solutions)) {
      return kExitUsage;
    }
    std::cout << "wrote the pars and solutions of " << pars.size() << " levels of " << pack << "\n";
  }
  return exitCode;
}
