#include "levels/pars.h"

#include "app/settings.h"
#include "files/data_paths.h"

namespace {

// Pars and solutions belong to the shipped packs: a player's pack that takes
// a shipped pack's name has levels of its own.
bool ShippedPack(const std::string& pack) {
  return PackFolder(pack) == CurrentDataPaths().shipped + "Levels/" + pack + "/";
}

}  // namespace

std::string ParFile(const std::string& pack) { return ShippedFile("Media/Pars/" + pack + ".txt"); }

std::string SolutionFile(const std::string& pack) { return ShippedFile("Media/Solutions/" + pack + ".txt"); }

int ReadPar(const std::string& pack, const std::string& levelFile) {
  if (!ShippedPack(pack)) return 0;
  const int par = ReadSettingInt(ParFile(pack), levelFile);
  return par > 0 ? par : 0;
}

std::unordered_map<std::string, int> ReadPars(const std::string& pack) {
  std::unordered_map<std::string, int> pars;
  if (!ShippedPack(pack)) return pars;
  for (const auto& [level, text] : ReadSettingsTable(ParFile(pack))) {
    const int par = SettingTextToInt(text);
    if (par > 0) pars.emplace(level, par);
  }
  return pars;
}

std::string ReadKnownSolution(const std::string& pack, const std::string& levelFile) {
  if (!ShippedPack(pack)) return "";
  const std::string commands = ReadSettingString(SolutionFile(pack), levelFile);
  return commands.find_first_not_of("URDL") == std::string::npos ? commands : std::string();
}
