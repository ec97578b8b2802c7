// Runs the glenrow tool in-process, as its main would, and keeps what it
// printed on each stream.
#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "levels/level_file.h"
#include "support/headless_fixture.h"
#include "support/level_fixture.h"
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

// A world fixture with a scratch folder where tool tests write their levels.
class ToolLevelFixture : public WorldFixture {
 protected:
  // Writes a level drawn as text as a binary level file and returns its path.
  std::string Level(const std::string& name, const std::string& text) {
    const std::string path = dir_.File(name);
    const auto written = WriteLevelFile(path, ParseTestLevel(text), LevelFileKind::Binary);
    EXPECT_TRUE(written) << written.message();
    return path;
  }
  TempDir dir_;
};
