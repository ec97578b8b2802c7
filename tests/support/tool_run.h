// Runs the glenrow tool in-process, as its main would, and keeps what it
// printed on each stream.
#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tool/commands.h"

struct ToolRun {
  int status = 0;
  std::string out;
  std::string err;
};

inline ToolRun RunGlenrow(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  auto* oldOut = std::cout.rdbuf(out.rdbuf());
  auto* oldErr = std::cerr.rdbuf(err.rdbuf());
  ToolRun run;
  run.status = RunTool(args);
  std::cout.rdbuf(oldOut);
  std::cerr.rdbuf(oldErr);
  run.out = out.str();
  run.err = err.str();
  return run;
}
