#include "levels/pars.h"

#include "app/settings.h"
#include "files/data_paths.h"

namespace {

// A shipped pack's pars come with the game; a player's pack (the User Levels
// the editor checks on saving, the Shared Levels pasted from codes) keeps its
// own beside the player's best scores. A player's pack that takes a shipped
// pack's name has levels of its own, so it reads its own pars.
bool ShippedPack(const std::string& pack) {
  return PackFolder(pack) == CurrentDataPaths().shipped + "Levels/" + pack + "/";
}

std::string PackDataFile(const std::string& folder, const std::string& pack) {
  if (ShippedPack(pack)) return ShippedFile("Media/" + folder + "/" + pack + ".txt");
  return CurrentDataPaths().userData + folder + "/" + pack + ".txt";
}

}  // namespace

std::string ParFile(const std::string& pack) { return PackDataFile("Pars", pack); }

std::string SolutionFile(const std::string& pack) { return PackDataFile("Solutions", pack); }

int ReadPar(const std::string& pack, const std::string& levelFile) {
  const int par = ReadSettingInt(ParFile(pack), levelFile);
  return par > 0 ? par : 0;
}

bool KnownUnfinishable(const std::string& pack, const std::string& levelFile) {
  return ReadSettingInt(ParFile(pack), levelFile) == kUnfinishablePar;
}

PackPars ReadPackPars(const std::string& pack) {
  PackPars read;
  for (const auto& [level, text] : ReadSettingsTable(ParFile(pack))) {
    const int par = SettingTextToInt(text);
    if (par > 0) read.pars.emplace(level, par);
    if (par == kUnfinishablePar) read.unfinishable.insert(level);
  }
  return read;
}

std::string ReadKnownSolution(const std::string& pack, const std::string& levelFile) {
  const std::string commands = ReadSettingString(SolutionFile(pack), levelFile);
  return commands.find_first_not_of("URDL") == std::string::npos ? commands : std::string();
}
