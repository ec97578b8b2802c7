// `glenrow pars`: the files it writes are named after the pack folder as it
// lies, and every line it writes reads back as the level it names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/settings.h"
#include "support/level_fixture.h"
#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;

class ParsCommandTest : public HeadlessFixture {
 protected:
  // A pack folder holding one small level under each name.
  void MakePack(const fs::path& folder, std::initializer_list<const char*> names) {
    fs::create_directories(folder);
    // Two steps right take the key, which ends the level.
    const LevelData level = ParseTestLevel("#####\n#P.K#\n#####\n");
    for (const char* name : names)
      ASSERT_TRUE(WriteLevelFile((folder / name).string(), level, LevelFileKind::Binary));
  }
  std::vector<std::string> FilesIn(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDir dir_;
};

TEST_F(ParsCommandTest, FilesAreNamedAfterTheFolderAsItLies) {
  const fs::path pack = dir_.path() / "Green Hills";
  MakePack(pack, {"01 One"});
  const std::string media = (dir_.path() / "Media").string();
  const struct {
    const char* name;
    std::string argument;
    fs::path workingFolder;
  } cases[] = {
      {"the folder itself", pack.string(), dir_.path()},
      {"with trailing slashes", pack.string() + "//", dir_.path()},
      {"the working folder as .", ".", pack},
      {"through ..", "Green Hills/../Green Hills", dir_.path()},
  };
  for (const auto& c : cases) {
    ScopedWorkingDir cwd(c.workingFolder);
    const ToolRun run = RunGlenrow({"pars", "--media", media, c.argument});
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(FilesIn(media + "/Pars"), std::vector<std::string>{"Green Hills.txt"}) << c.name;
    EXPECT_EQ(FilesIn(media + "/Solutions"), std::vector<std::string>{"Green Hills.txt"}) << c.name;
    EXPECT_EQ(ReadSettingInt(media + "/Pars/Green Hills.txt", "01 One", KeyMatch::Exact), 2) << c.name;
  }
  // A folder without a name of its own names no pack.
  const ToolRun root = RunGlenrow({"pars", "--media", media, "/"});
  EXPECT_EQ(root.status, 2);
  EXPECT_EQ(root.err, "glenrow pars: cannot name a pack after the folder '/'\n");
  EXPECT_EQ(FilesIn(media + "/Pars"), std::vector<std::string>{"Green Hills.txt"});
}

// A level named "a=b" would be written as "a=b=2", which reads back as the
// level "a" with the value "b=2": it is left out, said, and the run fails.
TEST_F(ParsCommandTest, LevelWhoseNameHoldsAnEqualsSignIsLeftOutAndSaid) {
  const fs::path pack = dir_.path() / "P";
  MakePack(pack, {"a", "a=b"});
  const std::string media = (dir_.path() / "Media").string();
  const ToolRun run = RunGlenrow({"pars", "--media", media, pack.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find((pack / "a=b").string() + ": a level whose name holds \"=\" cannot have a par"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadFileText(media + "/Pars/P.txt"), "a=2\r\n");
}

}  // namespace
