/*
 * Holds the table that ties each command name to its handler, and the dispatcher that reads it.
 * RunTool answers help and version requests itself; for anything else it looks the first argument
 * up in the table, installs a headless backend while the handler runs and passes on the remaining
 * arguments. The help text is printed from the same table, so an entry added there can be run and
 * is listed at once. A missing or unknown command gives exit code 2; otherwise the handler's own
 * code is returned.
 */
#include "tool/commands.h"

#include <iostream>
#include <memory>

#include "platform/headless/headless_backend.h"
#include "tool/analyse_command.h"
#include "tool/replay.h"
#include "tool/share_command.h"
#include "tool/solve_command.h"

// Built on the first call and handed out by reference after that. The order of the entries is the
// order of the help text, and RunTool takes the first entry whose name matches, so names have to
// stay distinct.
const std::vector<ToolCommand>& ToolCommands() {
  static const std::vector<ToolCommand> commands = {
      {"convert", "IN OUT", "convert a level between text (OUT ending in .txt) and the binary file",
       RunConvertCommand},
      {"show", "FILE", "print a level file as text", RunShowCommand},
      {"replay", "LEVEL_FILE MOVES",
       "play a level headless with the commands U R D L (walk), Z (undo) and Y (redo)", RunReplayCommand},
      {"solve", "LEVEL_FILE [--any] [--max-states N]",
       "fewest moves that finish a level with every crystal (--any: with or without)", RunSolveCommand},
      {"check", "[--json] [--max-states N] [PATH...]",
       "solve every level of each pack folder or level file (no PATH: the shipped packs); exit 1 when "
       "one cannot be finished",
       RunCheckCommand},
      {"hint", "LEVEL_FILE [MOVES] [--max-states N]",
       "after the moves (as replay takes them), the next step and the fewest moves still needed, as JSON",
       RunHintCommand},
      {"pars", "[--media DIR] [--max-states N] PACK_FOLDER...",
       "solve every level of each pack; write DIR/Pars/<pack>.txt and DIR/Solutions/<pack>.txt (DIR: Media)",
       RunParsCommand},
      {"share", "LEVEL_FILE [MOVES]",
       "print the level's share code (TG2-...), carrying the moves U R D L as its solution when given",
       RunShareCommand},
      {"unshare", "CODE OUT_FILE",
       "write the level of a share code (OUT ending in .txt: as text) and print its name and whether its "
       "solution finishes it with every crystal, as JSON; exit 1 for a damaged code",
       RunUnshareCommand},
      {"analyse", "[--json] [--max-states N] [--max-positions N] [PATH...]",
       "a designer's figures for each level of each pack folder or level file (no PATH: the shipped packs): "
       "par, moves without crystals, positions, dead share, trap steps, pushes, idle blocks, room overlap",
       RunAnalyseCommand},
      {"learn", "[--media DIR] PATH...",
       "learn each level (of each pack folder, or each level file) as the game's hints do; keep each "
       "learning too long to make in play as DIR/Hints/<level>.learnt (DIR: Media), which the game reads",
       RunLearnCommand},
  };
  return commands;
}

namespace {

// Takes the stream because help that was asked for goes to standard output, while a call without
// arguments prints the same text to standard error.
void PrintHelp(std::ostream& out) {
  out << "glenrow " << GLENROW_VERSION << ": level and replay tool for Tibbit Glenrow 2\n\n"
      << "usage: glenrow <command> [arguments]\n"
      << "       glenrow --help | --version\n\n";
  if (ToolCommands().empty()) {
    out << "no commands yet\n";
    return;
  }
  out << "commands:\n";
  for (const auto& command : ToolCommands()) {
    out << "  " << command.name << " " << command.usage << "\n      " << command.summary << "\n";
  }
}

}  // namespace

int RunTool(const std::vector<std::string>& args) {
  // Has to come before args.front(), which is undefined on an empty vector.
  if (args.empty()) {
    PrintHelp(std::cerr);
    return 2;
  }
  const std::string& first = args.front();
  if (first == "--help" || first == "-h" || first == "help") {
    PrintHelp(std::cout);
    return 0;
  }
  if (first == "--version") {
    std::cout << "glenrow " << GLENROW_VERSION << "\n";
    return 0;
  }
  for (const auto& command : ToolCommands()) {
    if (first != command.name) continue;
    // Every command runs the game's code on a fresh headless backend.
    auto previous = SetPlatformBackend(std::make_unique<HeadlessBackend>());
    // The handler sees only what follows its name: `glenrow solve a.txt --any` reaches it as
    // {"a.txt", "--any"}.
    const int code = command.run(std::vector<std::string>(args.begin() + 1, args.end()));
    // Puts back the backend that was installed before, so a caller running several commands in one
    // process finds its own again.
    SetPlatformBackend(std::move(previous));
    return code;
  }
  std::cerr << "glenrow: unknown command '" << first << "' (try glenrow --help)\n";
  return 2;
}
