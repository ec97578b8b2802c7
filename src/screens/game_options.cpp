#include "screens/game_options.h"

#include <optional>
#include <utility>

#include "app/key_bindings.h"
#include "app/settings.h"
#include "files/data_paths.h"
#include "files/file_io.h"
#include "media/sound_bank.h"
#include "platform/platform.h"
#include "screens/level_selection.h"

GameOptionGlobals gGameOptions;

namespace {

// The value of a key, or nullopt when the file has no line for it.
std::optional<std::string> StoredValue(const std::string& file, const char* key) {
  const auto content = ReadWholeFile(file);
  if (!content) return std::nullopt;
  const auto line = FindSettingLine(*content, key);
  if (!line) return std::nullopt;
  return line->value;
}

// A choice among named values; a missing line or an empty value gives the
// default, anything else not listed is ignored with a debug line.
int ReadChoice(const std::string& file, const char* key,
               std::initializer_list<std::pair<const char*, int>> values, int fallback) {
  const auto stored = StoredValue(file, key);
  if (!stored || stored->empty()) return fallback;
  for (const auto& [text, value] : values)
    if (*stored == text) return value;
  DebugLog(std::string("Ignoring setting ") + key + "=" + *stored + ": not a known value");
  return fallback;
}

int ReadVolume(const std::string& file, const char* key) {
  const auto stored = StoredValue(file, key);
  if (!stored || stored->empty()) return kDefaultVolume;
  std::size_t digits = 0;
  while (digits < stored->size() && (*stored)[digits] >= '0' && (*stored)[digits] <= '9') ++digits;
  const int value = digits > 0 && digits <= 2 && digits == stored->size() ? std::stoi(*stored) : -1;
  if (value < 0 || value > kVolumeSteps) {
    DebugLog(std::string("Ignoring setting ") + key + "=" + *stored + ": not a volume from 0 to 10");
    return kDefaultVolume;
  }
  return value;
}

struct PackMusic {
  const char* pack;
  const char* music;
};
constexpr PackMusic kPackMusic[] = {
    {"Tibbit Glenrow 2", "MUSIC_GLENROW"},
    {"Frost Hollow", "MUSIC_FROSTHOLLOW"},
    {"Tumbledown Ridge", "MUSIC_TUMBLEDOWN"},
};

}  // namespace

void ResetGameOptions() {
  ResetKeyBindings();
  gGameOptions = GameOptionGlobals{};
}

void LoadGameOptions(const std::string& file) {
  ResetGameOptions();
  // The classic switches read "1" as on; a first start (no line, or an empty
  // one) has sound effects on and, as ever, music off.
  const auto sounds = StoredValue(file, "SOUNDS");
  SoundBank.iSoundsOn = !sounds || sounds->empty() || SettingTextToInt(*sounds) != 0 ? 1 : 0;
  SoundBank.iMusicOn = ReadSettingInt(file, "MUSIC") != 0 ? 1 : 0;
  SoundBank.SetSoundVolume(ReadVolume(file, kSoundVolumeKey));
  SoundBank.SetMusicVolume(ReadVolume(file, kMusicVolumeKey));
  eViewMode = ReadChoice(file, kViewKey, {{"FOLLOW", 0}, {"LEVEL", 1}}, 0) == 1 ? ViewMode::WholeLevel
                                                                                : ViewMode::Follow;
  iFastWalk = ReadChoice(file, kWalkSpeedKey, {{"NORMAL", 0}, {"FAST", 1}}, 0);
  iHighContrast = ReadChoice(file, kHighContrastKey, {{"0", 0}, {"1", 1}}, 0);
  iDeadEndNotice = ReadChoice(file, kDeadEndNoticeKey, {{"0", 0}, {"1", 1}}, 1);
  LoadKeyBindings(file);
}

void StoreOption(const char* key, const std::string& value) {
  // An installed game's settings folder is made on the first write.
  MakeFolderFor(SettingsFilePath());
  if (const auto stored = StoreSetting(SettingsFilePath(), key, value, KeyMatch::Prefix); !stored) {
    Notify("Could not save your settings: " + stored.message());
    FlushKeys();
    FlushMouse();
  }
}

std::string MusicForPack(const std::string& pack) {
  for (const auto& entry : kPackMusic)
    if (pack == entry.pack) return entry.music;
  return kPackMusic[0].music;
}

void UpdatePackMusic() { SoundBank.ChangeMusic(MusicForPack(strCurrentPack)); }
