// Where files live: a checkout or an installed game, the XDG base directory
// rules, and the player's packs listed beside the shipped ones.
#include "files/data_paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/file_io.h"
#include "support/headless_fixture.h"

namespace {

namespace fs = std::filesystem;

// The expected value lists, in order: installed, shipped, config, userData, cache.
struct RuleCase {
  const char* name;
  PathInputs inputs;
  DataPaths expected;
};

// Leaves mediaInWorkingFolder at its default, which the installed cases rely on. An empty string
// stands for a variable that is not set.
PathInputs Installed(const std::string& exe, const std::string& home, const std::string& config,
                     const std::string& data, const std::string& cache = "") {
  PathInputs inputs;
  inputs.executableFolder = exe;
  inputs.home = home;
  inputs.xdgConfigHome = config;
  inputs.xdgDataHome = data;
  inputs.xdgCacheHome = cache;
  return inputs;
}

TEST(DataPathsRules, CheckoutOrInstalledAndTheXdgVariables) {
  // Given a home and XDG folders on purpose: the expected paths show that a Media folder in the
  // working folder overrules them all.
  PathInputs checkout = Installed("/usr/bin", "/home/p", "/x/cfg", "/x/data");
  checkout.mediaInWorkingFolder = true;
  // Derived from the executable's folder, not fixed: /usr/bin leads to /usr/share, and in the last
  // case /opt/glenrow/bin leads to /opt/glenrow/share.
  const std::string share = "/usr/share/tibbit-glenrow-2/";
  // Some inputs end in a slash, such as /x/data/ and /home/p/, and some do not. The results end in
  // exactly one slash and have none doubled, because callers append names directly.
  const std::vector<RuleCase> cases = {
      {"a checkout keeps everything in Media/ and the working folder",
       checkout,
       {false, "Media/", "", "Media/", "Media/Cache/"}},
      {"installed, XDG unset",
       Installed("/usr/bin", "/home/p", "", ""),
       {true, share, "/home/p/.config/tibbit-glenrow-2/", "/home/p/.local/share/tibbit-glenrow-2/",
        "/home/p/.cache/tibbit-glenrow-2/"}},
      {"installed, XDG set",
       Installed("/usr/bin", "/home/p", "/x/cfg", "/x/data/", "/x/cache"),
       {true, share, "/x/cfg/tibbit-glenrow-2/", "/x/data/tibbit-glenrow-2/", "/x/cache/tibbit-glenrow-2/"}},
      {"relative XDG paths are ignored",
       Installed("/usr/bin", "/home/p/", "cfg", "./data", "cache"),
       {true, share, "/home/p/.config/tibbit-glenrow-2/", "/home/p/.local/share/tibbit-glenrow-2/",
        "/home/p/.cache/tibbit-glenrow-2/"}},
      {"data beside the executable of any prefix",
       Installed("/opt/glenrow/bin", "/h", "", ""),
       {true, "/opt/glenrow/share/tibbit-glenrow-2/", "/h/.config/tibbit-glenrow-2/",
        "/h/.local/share/tibbit-glenrow-2/", "/h/.cache/tibbit-glenrow-2/"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DataPaths paths = ResolveDataPaths(c.inputs);
    EXPECT_EQ(paths.installed, c.expected.installed);
    EXPECT_EQ(paths.shipped, c.expected.shipped);
    EXPECT_EQ(paths.config, c.expected.config);
    EXPECT_EQ(paths.userData, c.expected.userData);
    EXPECT_EQ(paths.cache, c.expected.cache);
  }
}

// Sets an environment variable for the lifetime of the object (nullptr: unset).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied at once, because the pointer from getenv may stop being valid when the variable is
    // changed below.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // A variable that was not set before is removed again rather than left empty. Objects in nested
  // scopes undo their changes in reverse order, so the outermost value comes back last.
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  // A copy would restore the old value a second time, possibly over a change made in between.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  // Empty means the variable was not set, which differs from being set to an empty string.
  std::optional<std::string> old_;
};

class DataPathsTest : public HeadlessFixture {
 protected:
  // An installed game's folders under the temporary folder.
  DataPaths InstalledPaths() {
    // Sets names only and creates nothing on disk; a test makes the folders it needs. The closing
    // slash matters because names are appended directly, as in paths.userData + "Levels/".
    DataPaths paths;
    paths.installed = true;
    paths.shipped = dir.File("share/tibbit-glenrow-2") + "/";
    paths.config = dir.File("config/tibbit-glenrow-2") + "/";
    paths.userData = dir.File("data/tibbit-glenrow-2") + "/";
    return paths;
  }
  // Takes a path relative to the temporary folder and makes missing parents too; a folder that
  // already exists is no error.
  void Folder(const std::string& path) { fs::create_directories(dir.path() / path); }
  TempDir dir;
};

TEST_F(DataPathsTest, TheSystemDecidesByMediaInTheWorkingFolderAndTheEnvironment) {
  // Drops any override so that the real rules decide from the environment and the working folder.
  OverrideDataPaths(std::nullopt);
  // The temporary folder holds no Media folder yet, so the first block counts as installed. The
  // relative create_directory further down also lands here, not in the checkout the tests run
  // from.
  ScopedWorkingDir inside(dir.path());
  const ScopedEnv home("HOME", "/home/player");
  {
    const ScopedEnv config("XDG_CONFIG_HOME", "");  // empty counts as unset
    const ScopedEnv data("XDG_DATA_HOME", nullptr);
    const DataPaths paths = CurrentDataPaths();
    EXPECT_TRUE(paths.installed);
    EXPECT_EQ(SettingsFilePath(), "/home/player/.config/tibbit-glenrow-2/Settings.ini");
    EXPECT_EQ(HiscoreFolder(), "/home/player/.local/share/tibbit-glenrow-2/Hiscores/");
    EXPECT_EQ(UserLevelsFolder(), "/home/player/.local/share/tibbit-glenrow-2/Levels/User Levels/");
    // The leading Media/ of the name is replaced by the shipped folder. That folder depends on
    // where the test program lies, so the check builds on paths.shipped instead of a fixed path.
    EXPECT_EQ(ShippedFile("Media/Graphics/Tibbit.png"), paths.shipped + "Graphics/Tibbit.png");
    EXPECT_EQ(fs::path(paths.shipped).filename(), "") << "ends in a slash";
  }
  {
    const ScopedEnv config("XDG_CONFIG_HOME", "/somewhere/config");
    const ScopedEnv data("XDG_DATA_HOME", "/somewhere/data");
    EXPECT_EQ(SettingsFilePath(), "/somewhere/config/tibbit-glenrow-2/Settings.ini");
    EXPECT_EQ(HiscoreFolder(), "/somewhere/data/tibbit-glenrow-2/Hiscores/");
    // The XDG variables are still set at this point, yet the next calls give checkout paths: the
    // decision is made anew on each call, not kept from the first one.
    fs::create_directory("Media");
    EXPECT_FALSE(CurrentDataPaths().installed) << "a Media folder in the working folder is a checkout";
    EXPECT_EQ(SettingsFilePath(), "Settings.ini");
    EXPECT_EQ(HiscoreFolder(), "Media/Hiscores/");
    EXPECT_EQ(UserLevelsFolder(), "Media/Levels/User Levels/");
    EXPECT_EQ(ShippedFile("Media/Fonts/bbl.ttf"), "Media/Fonts/bbl.ttf");
    // Shipped and player's data are the same folder in a checkout, so it is listed once and packs
    // do not appear twice.
    EXPECT_EQ(LevelRoots(), std::vector<std::string>{"Media/Levels/"});
  }
}

TEST_F(DataPathsTest, PlayersPacksJoinTheShippedOnesAndShadowThoseOfTheSameName) {
  const DataPaths paths = InstalledPaths();
  OverrideDataPaths(paths);
  Folder("share/tibbit-glenrow-2/Levels/Alpha");
  Folder("share/tibbit-glenrow-2/Levels/Shared");
  Folder("share/tibbit-glenrow-2/Levels/User Levels");
  Folder("data/tibbit-glenrow-2/Levels/Shared");
  Folder("data/tibbit-glenrow-2/Levels/beta");
  WriteWholeFile(paths.userData + "Levels/a plain file", "x");

  // The player's root comes first, and that order is what lets a player's pack shadow a shipped
  // one.
  ASSERT_EQ(LevelRoots(), (std::vector<std::string>{paths.userData + "Levels/", paths.shipped + "Levels/"}));
  // The order ignores case, as byte order would put "beta" last. "Shared" exists in both roots but
  // is listed once, and the plain file is left out.
  EXPECT_EQ(ListPacks(), (std::vector<std::string>{"Alpha", "beta", "Shared", "User Levels"}));
  EXPECT_EQ(PackFolder("Shared"), paths.userData + "Levels/Shared/") << "the player's shadows the shipped";
  EXPECT_EQ(PackFolder("Alpha"), paths.shipped + "Levels/Alpha/");
  EXPECT_EQ(PackFolder("User Levels"), paths.shipped + "Levels/User Levels/");
  // A pack found in neither root resolves to the shipped folder, so a returned path is no proof
  // that the pack exists.
  EXPECT_EQ(PackFolder("Gone"), paths.shipped + "Levels/Gone/");
  // The editor's first save makes the player's User Levels, which then shadows the shipped one.
  ASSERT_TRUE(MakeFolderFor(UserLevelsFolder() + "Mine"));
  EXPECT_EQ(PackFolder("User Levels"), UserLevelsFolder());
  EXPECT_EQ(ListPacks(), (std::vector<std::string>{"Alpha", "beta", "Shared", "User Levels"}));

  // Without a folder of the player's the shipped packs stand alone; without
  // the shipped one there is no list.
  fs::remove_all(dir.path() / "data");
  // "beta" existed only in the player's folder and goes with it; "Shared" stays, now from the
  // shipped packs.
  EXPECT_EQ(ListPacks(), (std::vector<std::string>{"Alpha", "Shared", "User Levels"}));
  fs::remove_all(dir.path() / "share");
  // The player has a pack again, yet the result below is no list at all rather than a list of one:
  // the shipped folder is required.
  Folder("data/tibbit-glenrow-2/Levels/beta");
  EXPECT_EQ(ListPacks(), std::nullopt);
}

// Links are judged by what they lead to, so a link to a folder counts as a pack and a link to a
// plain file does not.
TEST_F(DataPathsTest, ListFolderKeepsFoldersOnlyForPacks) {
  Folder("levels/A pack");
  Folder("levels/Z pack");
  WriteWholeFile(dir.File("levels/a file"), "x");
  WriteWholeFile(dir.File("levels/INFO.txt"), "AUTHOR=x");
  fs::create_directory_symlink(dir.path() / "levels/Z pack", dir.path() / "levels/Linked pack");
  fs::create_symlink(dir.path() / "levels/a file", dir.path() / "levels/linked file");
  EXPECT_EQ(ListFolder(dir.File("levels"), ListedEntries::FoldersOnly),
            (std::vector<std::string>{"A pack", "Linked pack", "Z pack"}));
  // A slash at the end of the folder name makes no difference. INFO.txt is missing even here,
  // where plain files are wanted.
  EXPECT_EQ(ListFolder(dir.File("levels") + "/", ListedEntries::Any),
            (std::vector<std::string>{"a file", "A pack", "linked file", "Linked pack", "Z pack"}));
  int told = 0;
  for (const auto& line : backend().DebugLines())
    told += line.find("only folders are level packs") != std::string::npos;
  // The two are "a file" and "linked file". INFO.txt is passed over without a line, and the
  // listing of any entry adds none.
  EXPECT_EQ(told, 2) << "each plain file left out is named in the debug log";
  // A folder that cannot be listed gives no value, which callers can tell from an empty list. A
  // plain file in place of the folder is treated the same way.
  EXPECT_EQ(ListFolder(dir.File("missing"), ListedEntries::Any), std::nullopt);
  EXPECT_EQ(ListFolder(dir.File("levels/a file"), ListedEntries::Any), std::nullopt);
}

}  // namespace
