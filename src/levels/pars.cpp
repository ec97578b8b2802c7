#include "levels/pars.h"

#include "app/settings.h"

std::string ParFile(const std::string& pack) { return "Media/Pars/" + pack + ".txt"; }

std::string SolutionFile(const std::string& pack) { return "Media/Solutions/" + pack + ".txt"; }

int ReadPar(const std::string& pack, const std::string& levelFile) {
  const int par = ReadSettingInt(ParFile(pack), levelFile);
  return par > 0 ? par : 0;
}

std::string ReadKnownSolution(const std::string& pack, const std::string& levelFile) {
  const std::string commands = ReadSettingString(SolutionFile(pack), levelFile);
  return commands.find_first_not_of("URDL") == std::string::npos ? commands : std::string();
}
