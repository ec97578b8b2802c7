// The subcommands of the `glenrow` tool, listed once in the table in
// commands.cpp. A command's code lives beside what it drives: convert and
// show in convert.cpp, replay in replay.cpp, solve and check in
// solve_command.cpp.
#pragma once

#include <string>
#include <vector>

struct ToolCommand {
  const char* name;     // as typed: glenrow <name> ...
  const char* usage;    // arguments, for --help
  const char* summary;  // one line, for --help
  // Runs with the arguments after the command name, on a fresh headless
  // backend; returns the exit code.
  int (*run)(const std::vector<std::string>& args);
};

const std::vector<ToolCommand>& ToolCommands();

// Runs the tool as main would; exposed so tests can call it.
int RunTool(const std::vector<std::string>& args);
