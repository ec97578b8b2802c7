#include "levels/hiscore.h"

#include "app/settings.h"
#include "files/data_paths.h"
#include "platform/platform.h"

std::string HiscoreFile(const std::string& pack) { return HiscoreFolder() + pack + ".dat"; }

int ReadHiscore(const std::string& pack, const std::string& levelFile) {
  return ReadSettingInt(HiscoreFile(pack), levelFile);
}

std::string ReadHiscoreText(const std::string& pack, const std::string& levelFile) {
  return ReadSettingString(HiscoreFile(pack), levelFile);
}

int WriteHiscore(const std::string& pack, const std::string& levelFile, int moves) {
  // A fresh installation may lack the folder; without it the score would be lost.
  const std::string file = HiscoreFile(pack);
  const bool folder = MakeFolderFor(file);
  WriteSetting(file, levelFile, std::to_string(moves));
  return folder ? 1 : 0;
}

std::string HiscoreDisplayText(const std::string& stored) {
  if (!stored.empty() && SettingTextToInt(stored) < 100000) return stored;
  return "None";
}
