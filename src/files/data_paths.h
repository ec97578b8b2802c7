// Where the game's files live. Started in a folder that holds Media/ (a
// checkout) everything is read and written there, as paths relative to the
// working folder. Otherwise the game is installed: the shipped data is read
// from share/tibbit-glenrow-2/ beside the executable's bin/ folder, the
// settings go to $XDG_CONFIG_HOME/tibbit-glenrow-2/ and the best scores and
// the player's levels to $XDG_DATA_HOME/tibbit-glenrow-2/, and what can be
// made again (the hints' learning) to $XDG_CACHE_HOME/tibbit-glenrow-2/ (the
// XDG base directory rules: ~/.config, ~/.local/share and ~/.cache when unset,
// empty or not absolute). Nothing is ever written under the shipped data.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The three folders, each ending in "/" (config is "" for the working folder).
struct DataPaths {
  bool installed = false;
  std::string shipped;   // Graphics/, Sounds/, Fonts/ and the shipped Levels/
  std::string config;    // Settings.ini
  std::string userData;  // Hiscores/ and the player's own Levels/
  std::string cache;     // files the game can make again when they are gone
};

// What the decision rests on, as found in the system.
struct PathInputs {
  bool mediaInWorkingFolder = false;
  std::string executableFolder;  // absolute
  std::string home;              // $HOME, or the account's home folder
  std::string xdgConfigHome;     // as set; "" when unset
  std::string xdgDataHome;
  std::string xdgCacheHome;
};

inline constexpr const char* kDataFolderName = "tibbit-glenrow-2";

// The rules, without looking at the system.
DataPaths ResolveDataPaths(const PathInputs& inputs);
// The inputs of this process: its working folder, /proc/self/exe and the environment.
PathInputs PathInputsFromSystem();
// The folders in use: resolved from the system at each call (cheap: a stat
// and a few variables), unless a test has put others in place.
DataPaths CurrentDataPaths();
// Puts fixed folders in place of the system's (nullopt gives them back).
void OverrideDataPaths(std::optional<DataPaths> paths);

// A shipped file named as it lies in a checkout ("Media/Graphics/Tibbit.png").
std::string ShippedFile(const std::string& checkoutPath);
std::string SettingsFilePath();
std::string HiscoreFolder();
// Where the hints keep what they learnt of the longest levels ("" where
// nothing is to be kept).
std::string LearntHintsFolder();
// Where the editor saves and loads: the User Levels pack of the player's data.
std::string UserLevelsFolder();
// The folders that hold packs, the player's first: one in a checkout, two
// when installed.
std::vector<std::string> LevelRoots();
// Every pack, in listing order: the folders of all level roots, each name
// once (a player's pack shadows a shipped pack of the same name). nullopt
// when the shipped level folder cannot be read; a missing or unreadable
// folder of the player's is left out with a debug line.
std::optional<std::vector<std::string>> ListPacks();
// The folder of a pack, ending in "/": in the first root that has it as a
// folder, else where the shipped packs lie (where reading it then fails).
std::string PackFolder(const std::string& pack);
// Whether the pack is the player's and hides a shipped pack of the same name
// (an installed game only; the editor's "User Levels" is always the player's).
bool ShadowsShippedPack(const std::string& pack);
// Makes the folder a file is to be written into; true when it exists.
bool MakeFolderFor(const std::string& file);
