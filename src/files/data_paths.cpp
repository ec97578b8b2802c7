/*
 * Works out where shipped data, settings, player data and cache live, and builds the paths used to
 * open them. Facts about the system are gathered into PathInputs, then turned into DataPaths by a
 * function that depends on its argument alone. The path helpers go through CurrentDataPaths, where
 * an override held in one static optional wins over the system. Pack lookups build on LevelRoots,
 * whose order, the player's root first and the shipped one last, decides which pack is found.
 */
#include "files/data_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include "files/file_io.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

std::optional<DataPaths>& Override() {
  static std::optional<DataPaths> paths;
  return paths;
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// An empty folder stays empty: adding a slash would turn the working folder into the root of the
// file system.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// An XDG variable counts only when it holds an absolute path.
std::string XdgBase(const std::string& variable, const std::string& home, const char* fallback) {
  if (!variable.empty() && variable.front() == '/') return WithSlash(variable);
  return WithSlash(home) + fallback;
}

constexpr const char* kCheckoutMedia = "Media/";

}  // namespace

DataPaths ResolveDataPaths(const PathInputs& inputs) {
  DataPaths paths;
  if (inputs.mediaInWorkingFolder) {
    paths.shipped = kCheckoutMedia;
    paths.config = "";
    // The same text as shipped, which is how LevelRoots knows to give a single root.
    paths.userData = kCheckoutMedia;
    paths.cache = std::string(kCheckoutMedia) + "Cache/";
    return paths;
  }
  paths.installed = true;
  const fs::path share = fs::path(inputs.executableFolder) / ".." / "share" / kDataFolderName;
  // Normalised as text alone, so the folder need not exist: "/usr/bin" gives
  // "/usr/bin/../share/tibbit-glenrow-2", then "/usr/share/tibbit-glenrow-2/".
  paths.shipped = WithSlash(share.lexically_normal().string());
  paths.config = XdgBase(inputs.xdgConfigHome, inputs.home, ".config/") + kDataFolderName + "/";
  paths.userData = XdgBase(inputs.xdgDataHome, inputs.home, ".local/share/") + kDataFolderName + "/";
  paths.cache = XdgBase(inputs.xdgCacheHome, inputs.home, ".cache/") + kDataFolderName + "/";
  return paths;
}

PathInputs PathInputsFromSystem() {
  PathInputs inputs;
  inputs.mediaInWorkingFolder = FileType(kCheckoutMedia) == 2;
  std::error_code ec;
  const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
  inputs.executableFolder = ec ? CurrentDir() : executable.parent_path().string();
  inputs.home = Env("HOME");
  if (inputs.home.empty()) {
    // Reached when HOME is unset or empty, as Env gives "" for both. An account without an entry
    // yields null, and the working folder then stands in.
    if (const passwd* account = getpwuid(getuid()); account != nullptr && account->pw_dir != nullptr)
      inputs.home = account->pw_dir;
  }
  if (inputs.home.empty()) inputs.home = CurrentDir();
  inputs.xdgConfigHome = Env("XDG_CONFIG_HOME");
  inputs.xdgDataHome = Env("XDG_DATA_HOME");
  inputs.xdgCacheHome = Env("XDG_CACHE_HOME");
  return inputs;
}

DataPaths CurrentDataPaths() {
  if (Override()) return *Override();
  return ResolveDataPaths(PathInputsFromSystem());
}

void OverrideDataPaths(std::optional<DataPaths> paths) { Override() = std::move(paths); }

std::string ShippedFile(const std::string& checkoutPath) {
  const std::string media = kCheckoutMedia;
  // A path outside "Media/" is returned unchanged. With shipped at "/opt/share/tibbit-glenrow-2/",
  // "Media/Fonts/a" becomes "/opt/share/tibbit-glenrow-2/Fonts/a".
  if (checkoutPath.compare(0, media.size(), media) != 0) return checkoutPath;
  return CurrentDataPaths().shipped + checkoutPath.substr(media.size());
}

std::string SettingsFilePath() { return CurrentDataPaths().config + "Settings.ini"; }

std::string HiscoreFolder() { return CurrentDataPaths().userData + "Hiscores/"; }

std::string LearntHintsFolder() {
  const std::string cache = CurrentDataPaths().cache;
  // Without the check an empty cache would give "Hints/" in the working folder. Only an override
  // can leave it empty.
  return cache.empty() ? "" : cache + "Hints/";
}

std::string UserLevelsFolder() { return CurrentDataPaths().userData + "Levels/User Levels/"; }

std::vector<std::string> LevelRoots() {
  const DataPaths paths = CurrentDataPaths();
  std::vector<std::string> roots;
  if (paths.userData != paths.shipped) roots.push_back(paths.userData + "Levels/");
  roots.push_back(paths.shipped + "Levels/");
  return roots;
}

std::optional<std::vector<std::string>> ListPacks() {
  const std::vector<std::string> roots = LevelRoots();
  std::set<std::string> seen;
  std::vector<std::string> packs;
  for (std::size_t i = 0; i < roots.size(); ++i) {
    const bool shippedRoot = i + 1 == roots.size();
    const auto names = ListFolder(roots[i], ListedEntries::FoldersOnly);
    if (!names) {
      if (shippedRoot) return std::nullopt;
      DebugLog("No level packs of the player's in: " + roots[i]);
      continue;
    }
    for (const auto& name : *names) {
      if (seen.insert(name).second) packs.push_back(name);
    }
  }
  // The names were gathered root by root, so they need one common order.
  SortNamesAsListed(packs);
  return packs;
}

std::string PackFolder(const std::string& pack) {
  const std::vector<std::string> roots = LevelRoots();
  for (const auto& root : roots) {
    if (FileType(root + pack) == 2) return root + pack + "/";
  }
  return roots.back() + pack + "/";
}

bool ShadowsShippedPack(const std::string& pack) {
  const std::vector<std::string> roots = LevelRoots();
  // With a single root, front and back are the same folder and every pack would seem to hide
  // itself. An empty name would test the level roots themselves.
  if (roots.size() < 2 || pack == "User Levels" || pack.empty()) return false;
  return FileType(roots.front() + pack) == 2 && FileType(roots.back() + pack) == 2;
}

bool MakeFolderFor(const std::string& file) {
  const fs::path folder = fs::path(file).parent_path();
  if (folder.empty()) return true;
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Asked afresh because create_directories also returns false for a folder that was already
  // there.
  if (fs::is_directory(folder, ec)) return true;
  DebugLog("Failed to create the folder: " + folder.string());
  return false;
}
