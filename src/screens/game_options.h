// The player's choices beyond the classic options: effects and music volume,
// the music switch, how the view moves, walking speed and high contrast. Read
// from Settings.ini at start-up; the option pages change and store them.
#pragma once

#include <string>

// How the play view moves: with Tibbit (the classic view) or, when the
// level fits the play area, standing still over the whole level.
enum class ViewMode { Follow, WholeLevel };

// The choices, in one place so that one reset puts the defaults back.
struct GameOptionGlobals {
  ViewMode eViewMode = ViewMode::Follow;
  int iFastWalk = 0;       // 1: two world steps per frame
  int iHighContrast = 0;   // 1: thicker outlines, a darker sky behind the level
  int iDeadEndNotice = 1;  // 1: a move into a dead end is told at once
};
extern GameOptionGlobals gGameOptions;

inline auto& eViewMode = gGameOptions.eViewMode;
inline auto& iFastWalk = gGameOptions.iFastWalk;
inline auto& iHighContrast = gGameOptions.iHighContrast;
inline auto& iDeadEndNotice = gGameOptions.iDeadEndNotice;

// Settings.ini keys of the choices above.
inline constexpr const char* kSoundVolumeKey = "SOUNDVOLUME";
inline constexpr const char* kMusicVolumeKey = "MUSICVOLUME";
inline constexpr const char* kViewKey = "VIEW";
inline constexpr const char* kWalkSpeedKey = "WALKSPEED";
inline constexpr const char* kHighContrastKey = "HIGHCONTRAST";
inline constexpr const char* kDeadEndNoticeKey = "DEADENDNOTICE";

// Reads every choice from the settings file into the sound bank and the
// globals above. A missing SOUNDS line counts as on; a value that is not one
// of a key's values leaves its default, with a line in the debug log.
void LoadGameOptions(const std::string& settingsFile);
// The defaults, as on a first start.
void ResetGameOptions();

// Stores a setting for the player; when it cannot, the choice still holds
// for this run and the player is told why.
void StoreOption(const char* key, const std::string& value);

// The music of a level pack: each shipped pack has its own loop, any other
// pack plays the default pack's.
std::string MusicForPack(const std::string& pack);
// Keeps the music on the current pack's loop (cheap: once per frame).
void UpdatePackMusic();
