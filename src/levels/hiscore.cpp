#include "levels/hiscore.h"

#include <filesystem>
#include <system_error>

#include "app/settings.h"
#include "platform/platform.h"

namespace {

const char* const kHiscoreFolder = "Media/Hiscores/";

}  // namespace

std::string HiscoreFile(const std::string& pack) { return kHiscoreFolder + pack + ".dat"; }

int ReadHiscore(const std::string& pack, const std::string& levelFile) {
  return ReadSettingInt(HiscoreFile(pack), levelFile);
}

std::string ReadHiscoreText(const std::string& pack, const std::string& levelFile) {
  return ReadSettingString(HiscoreFile(pack), levelFile);
}

int WriteHiscore(const std::string& pack, const std::string& levelFile, int moves) {
  // A fresh installation may lack the folder; without it the score would be lost.
  std::error_code ec;
  std::filesystem::create_directories(kHiscoreFolder, ec);
  const bool folder = std::filesystem::is_directory(kHiscoreFolder, ec);
  if (!folder) DebugLog(std::string("Failed to create the hiscore folder: ") + kHiscoreFolder);
  WriteSetting(HiscoreFile(pack), levelFile, std::to_string(moves));
  return folder ? 1 : 0;
}

std::string HiscoreDisplayText(const std::string& stored) {
  if (!stored.empty() && SettingTextToInt(stored) < 100000) return stored;
  return "None";
}
