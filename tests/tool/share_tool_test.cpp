// `glenrow share` and `glenrow unshare`: every shipped level comes back as the
// same bytes through a code, with its shipped solution proven on the real
// objects or without one; a solution that does not finish (or misses a
// crystal) is reported false; a damaged code is refused with status 1 and
// leaves no file behind, nor touches an old one.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "app/settings.h"
#include "levels/pars.h"
#include "support/level_fixture.h"
#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;

class ShareToolTest : public ToolLevelFixture {
 protected:
  std::string Share(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"share"};
    all.insert(all.end(), args.begin(), args.end());
    const ToolRun run = RunGlenrow(all);
    EXPECT_EQ(run.status, 0) << run.err;
    std::string code = run.out;
    if (!code.empty() && code.back() == '\n') code.pop_back();
    return code;
  }
};

TEST_F(ShareToolTest, EveryShippedLevelComesBackByteForByte) {
  const fs::path levels = SourceDir() / "Media/Levels";
  std::vector<std::size_t> sizes;
  for (const auto& pack : fs::directory_iterator(levels)) {
    const std::string packName = pack.path().filename().string();
    if (packName == "User Levels") continue;
    for (const auto& file : fs::directory_iterator(pack.path())) {
      const std::string name = file.path().filename().string();
      if (name == "INFO.txt") continue;
      SCOPED_TRACE(packName + "/" + name);
      const std::string solution =
          ReadSettingString((SourceDir() / ("Media/Solutions/" + packName + ".txt")).string(), name);
      ASSERT_FALSE(solution.empty());
      for (const bool carried : {false, true}) {
        std::vector<std::string> args = {file.path().string()};
        if (carried) args.push_back(solution);
        const std::string code = Share(args);
        sizes.push_back(code.size());
        const std::string out = dir_.File("back");
        const ToolRun run = RunGlenrow({"unshare", code, out});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadFileText(out), ReadFileText(file.path().string()));
        const auto json = nlohmann::json::parse(run.out);
        EXPECT_EQ(json["name"], name);
        if (carried) {
          EXPECT_EQ(json["solution"], true);
          // The moves as level play counts them, which the pack's par is.
          EXPECT_EQ(json["moves"],
                    ReadSettingInt((SourceDir() / ("Media/Pars/" + packName + ".txt")).string(), name));
        } else {
          EXPECT_TRUE(json["solution"].is_null());
          EXPECT_TRUE(json["moves"].is_null());
        }
      }
    }
  }
  ASSERT_FALSE(sizes.empty());
  std::sort(sizes.begin(), sizes.end());
  std::cout << "share code characters over the shipped levels (with and without solution): median "
            << sizes[sizes.size() / 2] << ", largest " << sizes.back() << "\n";
}

TEST_F(ShareToolTest, CarriedSolutionsAreProvenOnTheRealObjects) {
  // The crystal lies up the side passage; the key is straight on.
  const std::string level = Level("Side Trip", R"(
#######
#P..K.#
#*#####
#######
)");
  struct Case {
    const char* moves;
    nlohmann::json solution;
    int moves_made;
  };
  const std::vector<Case> cases = {
      {"DURRR", true, 5},  // crystal first, then the key
      {"RRR", false, 3},   // finishes without the crystal
      {"R", false, 1},     // does not finish
      {"", false, 0},      // carries no moves at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moves);
    const std::string code = Share({level, c.moves});
    const ToolRun run = RunGlenrow({"unshare", code, dir_.File("out.txt")});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["name"], "Side Trip");
    EXPECT_EQ(json["solution"], c.solution);
    EXPECT_EQ(json["moves"], c.moves_made);
  }
  // The text form comes back as the same level.
  const auto text = ReadLevelFile(dir_.File("out.txt"), LevelFileKind::Text);
  const auto binary = ReadLevelFile(level, LevelFileKind::Binary);
  ASSERT_TRUE(text) << text.message();
  ASSERT_TRUE(binary) << binary.message();
  EXPECT_EQ(*text, *binary);
}

TEST_F(ShareToolTest, RefusedCodesLeaveNoFileAndNoOldFileChanged) {
  const std::string level = Level("Tiny", "#####\n#P.K#\n#####\n");
  const std::string code = Share({level});
  std::string damaged = code;
  damaged[code.size() / 2] = damaged[code.size() / 2] == 'A' ? 'B' : 'A';
  const std::string old = dir_.File("old");
  WriteWholeFile(old, "precious");
  struct Case {
    std::string code;
    std::string out;
  };
  const std::vector<Case> cases = {
      {damaged, dir_.File("new")},
      {code.substr(0, code.size() - 3), dir_.File("new")},
      {"XYZ-" + code.substr(4), dir_.File("new")},
      {damaged, old},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunGlenrow({"unshare", c.code, c.out});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("glenrow unshare: "), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(dir_.File("new")));
  EXPECT_EQ(ReadFileText(old), "precious");
  // Usage mistakes are status 2, as for the other commands.
  EXPECT_EQ(RunGlenrow({"share", level, "RXR"}).status, 2);
  EXPECT_EQ(RunGlenrow({"share", dir_.File("missing")}).status, 2);
  EXPECT_EQ(RunGlenrow({"unshare", code}).status, 2);
}

}  // namespace
