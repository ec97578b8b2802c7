#include "screens/menu_state.h"

#include <algorithm>
#include <vector>

#include "app/settings.h"
#include "files/data_paths.h"
#include "media/sound_bank.h"
#include "media/star_dust.h"
#include "media/stick_fade.h"
#include "platform/platform.h"
#include "screens/controls_page.h"
#include "screens/game_options.h"
#include "screens/level_pack_selection.h"
#include "screens/level_selection.h"
#include "screens/map_editor_state.h"
#include "screens/menu_button.h"
#include "screens/play_statistics.h"
#include "screens/screen_names.h"
#include "screens/sky_backdrop.h"

MenuGlobals gMenu;

const char* const kMakerWebAddress = "www.fenwoldvellix.example";
const char* const kRightsNotice = "(c) Fenwoldvellix";

namespace {

// From the centre of a button to the centre of the choice marker.
constexpr float kMarkerOffset = 180.0f;

// Slots of the newer buttons (the classic ones use 0 to 4).
constexpr int kMusicSlot = 5;
constexpr int kViewSlot = 6;
constexpr int kControlsSlot = 7;
constexpr int kVolumeSlot = 8;
constexpr int kContrastSlot = 9;
constexpr int kDeadEndSlot = 10;
constexpr int kStatisticsSlot = 11;

struct MenuEntry {
  const char* label;
  float y;
  int slot;
};

const std::vector<MenuEntry>& PageButtons(const std::string& page) {
  static const std::vector<MenuEntry> main = {{"PLAY!", 200, 1},
                                              {"SELECT LEVELPACK", 250, 2},
                                              {"OPTIONS", 300, 3},
                                              {"LEVEL EDITOR", 350, 4},
                                              {"QUIT", 450, 0}};
  // The classic pages' buttons keep their places; the newer ones take free rows.
  static const std::vector<MenuEntry> options = {{"SOUNDS", 200, 2},
                                                 {"DISPLAYMODE", 250, 3},
                                                 {"MUSIC", 300, kMusicSlot},
                                                 {"BACK", 350, 0},
                                                 {"VIEW", 400, kViewSlot},
                                                 {"CONTROLS", 450, kControlsSlot},
                                                 {"DEAD END NOTICE", 500, kDeadEndSlot},
                                                 {"STATISTICS", 550, kStatisticsSlot}};
  static const std::vector<MenuEntry> statistics = {{"BACK", 500, 0}};
  static const std::vector<MenuEntry> sounds = {
      {"ON", 200, 1}, {"OFF", 250, 2}, {"SOUND VOLUME", 350, kVolumeSlot}, {"BACK", 450, 0}};
  static const std::vector<MenuEntry> music = {
      {"ON", 200, 1}, {"OFF", 250, 2}, {"MUSIC VOLUME", 350, kVolumeSlot}, {"BACK", 450, 0}};
  static const std::vector<MenuEntry> displayMode = {{"WINDOWED", 200, 1}, {"FULLSCREEN", 250, 2}};
  static const std::vector<MenuEntry> view = {{"FOLLOW TIBBIT", 200, 1},
                                              {"WHOLE LEVEL", 250, 2},
                                              {"HIGH CONTRAST", 350, kContrastSlot},
                                              {"BACK", 450, 0}};
  static const std::vector<MenuEntry> none;
  if (page == "MAIN") return main;
  if (page == "OPTIONS") return options;
  if (page == "SOUNDS") return sounds;
  if (page == "MUSIC") return music;
  if (page == "DISPLAYMODE") return displayMode;
  if (page == "VIEW") return view;
  if (page == "STATISTICS") return statistics;
  return none;
}

// A button's caption with the value it sets, where it has one.
std::string Caption(const std::string& page, const MenuEntry& entry) {
  if (entry.slot == kVolumeSlot && page == "SOUNDS")
    return "SOUND VOLUME " + std::to_string(SoundBank.iSoundVolume);
  if (entry.slot == kVolumeSlot && page == "MUSIC")
    return "MUSIC VOLUME " + std::to_string(SoundBank.iMusicVolume);
  if (entry.slot == kContrastSlot) return std::string("HIGH CONTRAST ") + (iHighContrast != 0 ? "ON" : "OFF");
  if (entry.slot == kDeadEndSlot)
    return std::string("DEAD END NOTICE ") + (iDeadEndNotice != 0 ? "ON" : "OFF");
  return entry.label;
}

void StoreSwitch(const char* key, int on) { StoreOption(key, on != 0 ? "1" : "0"); }

void SetSounds(int on) {
  SoundBank.iSoundsOn = on;
  StoreSwitch("SOUNDS", on);
  strMenuPage = "OPTIONS";
}

void SetMusic(int on) {
  SoundBank.SetMusic(on);
  StoreSwitch("MUSIC", on);
  strMenuPage = "OPTIONS";
}

void SetView(ViewMode mode) {
  eViewMode = mode;
  StoreOption(kViewKey, mode == ViewMode::WholeLevel ? "LEVEL" : "FOLLOW");
  strMenuPage = "OPTIONS";
}

// A volume step up or down (a click goes up, from the loudest round to silent).
void ChangeVolume(const std::string& page, int change) {
  const bool effects = page == "SOUNDS";
  const int now = effects ? SoundBank.iSoundVolume : SoundBank.iMusicVolume;
  int next = now + change;
  if (change > 0 && now == kVolumeSteps) next = 0;
  next = std::clamp(next, 0, kVolumeSteps);
  if (effects) {
    SoundBank.SetSoundVolume(next);
    StoreOption(kSoundVolumeKey, std::to_string(next));
    // Heard at once: a sample at the new loudness.
    SoundBank.PlaySoundFX("PICKUP");
  } else {
    SoundBank.SetMusicVolume(next);
    StoreOption(kMusicVolumeKey, std::to_string(next));
  }
}

// Switches the display mode only when the stored value says the other one. No
// stored value is the windowed mode the game starts in without one.
void SetDisplayMode(int fullScreen) {
  const std::string other = fullScreen != 0 ? "0" : "1";
  std::string stored = ReadSettingString(SettingsFilePath(), "FULLSCREEN");
  if (stored.empty()) stored = "0";
  if (stored == other) {
    StoreSwitch("FULLSCREEN", fullScreen);
    iFullScreen = fullScreen;
    TAPP::RestartGraphics();
  }
  strMenuPage = "OPTIONS";
}

// Runs the action of a clicked button; false when the game is to end.
bool RunAction(const std::string& page, int slot) {
  if (page == "MAIN") {
    switch (slot) {
      case 1:
        TLEVELSELECTION::LoadLevelPack();
        TLEVELSELECTION::LoadHiscores();
        FadeToState(screen::kLevels);
        break;
      case 2:
        TLEVELPACKSELECTION::LoadLevelPack();
        TLEVELPACKSELECTION::LoadHiscores();
        FadeToState(screen::kPacks);
        break;
      case 3:
        strMenuPage = "OPTIONS";
        break;
      case 4:
        TMAPEDITORSTATE::FlushMap();
        FadeToState(screen::kEditor);
        break;
      case 0:
        return false;
    }
  } else if (page == "OPTIONS") {
    if (slot == 2) strMenuPage = "SOUNDS";
    if (slot == 3) strMenuPage = "DISPLAYMODE";
    if (slot == kMusicSlot) strMenuPage = "MUSIC";
    if (slot == kViewSlot) strMenuPage = "VIEW";
    if (slot == kControlsSlot) {
      ResetControlsPage();
      strMenuPage = "CONTROLS";
    }
    if (slot == kDeadEndSlot) {
      iDeadEndNotice = iDeadEndNotice != 0 ? 0 : 1;
      StoreSwitch(kDeadEndNoticeKey, iDeadEndNotice);
    }
    if (slot == kStatisticsSlot) {
      OpenStatisticsPage();
      strMenuPage = "STATISTICS";
    }
    if (slot == 0) strMenuPage = "MAIN";
  } else if (page == "STATISTICS") {
    if (slot == 0) strMenuPage = "OPTIONS";
  } else if (page == "SOUNDS" || page == "MUSIC") {
    if (slot == kVolumeSlot) {
      ChangeVolume(page, 1);
    } else if (slot == 0) {
      strMenuPage = "OPTIONS";
    } else if (page == "SOUNDS") {
      SetSounds(slot == 1 ? 1 : 0);
    } else {
      SetMusic(slot == 1 ? 1 : 0);
    }
  } else if (page == "VIEW") {
    if (slot == kContrastSlot) {
      iHighContrast = iHighContrast != 0 ? 0 : 1;
      StoreSwitch(kHighContrastKey, iHighContrast);
    } else if (slot == 0) {
      strMenuPage = "OPTIONS";
    } else {
      SetView(slot == 2 ? ViewMode::WholeLevel : ViewMode::Follow);
    }
  } else if (page == "DISPLAYMODE") {
    SetDisplayMode(slot == 2 ? 1 : 0);
  }
  return true;
}

// Esc (or the pad's B or Start) goes back one page.
void PageBack() {
  if (strMenuPage == "SOUNDS" || strMenuPage == "DISPLAYMODE" || strMenuPage == "MUSIC" ||
      strMenuPage == "VIEW" || strMenuPage == "CONTROLS" || strMenuPage == "STATISTICS") {
    strMenuPage = "OPTIONS";
  } else if (strMenuPage == "OPTIONS") {
    strMenuPage = "MAIN";
  }
}

// The slot of the option page's current choice; -1 on other pages.
int ActiveChoice(const std::string& page) {
  if (page == "SOUNDS") return SoundBank.iSoundsOn != 0 ? 1 : 2;
  if (page == "MUSIC") return SoundBank.iMusicOn != 0 ? 1 : 2;
  if (page == "VIEW") return eViewMode == ViewMode::WholeLevel ? 2 : 1;
  if (page == "DISPLAYMODE") return iFullScreen != 0 ? 2 : 1;
  return -1;
}

// A small square left of the active choice's button; no button moves.
void DrawChoiceMarker(float centreX, float y) {
  DrawRect(centreX - kMarkerOffset - 6.0f, y - 6.0f, 12.0f, 12.0f);
}

}  // namespace

void ResetMenuGlobals() { gMenu = MenuGlobals{}; }

int TMENUSTATE::Create() {
  RegisterAppState(std::make_unique<TMENUSTATE>(), screen::kMenu);
  return 0;
}

int TMENUSTATE::OnUpdate() {
  UpdateSkyBackdrop(fMenuCloudX, fMenuLogoAlpha, iMenuLogoRising);

  const int width = GraphicsWidth();
  // The page's own list: a click that changes the page must not change which
  // buttons this frame still updates.
  const std::string page = strMenuPage;
  if (page == "CONTROLS" && !UpdateControlsPage()) strMenuPage = "OPTIONS";
  for (const auto& entry : PageButtons(page)) {
    const int state = MenuButton.Update(static_cast<float>(width / 2), entry.y, entry.slot);
    // Left and Right turn the volume under the pointer or the focus.
    if (state == 1 && entry.slot == kVolumeSlot && (page == "SOUNDS" || page == "MUSIC")) {
      if (KeyHit(vk::Left) != 0) ChangeVolume(page, -1);
      if (KeyHit(vk::Right) != 0) ChangeVolume(page, 1);
    }
    if (state != 2) continue;
    if (!RunAction(page, entry.slot)) return 0;
  }

  TPARTICLEEMITTER::UpdateAll();
  if (KeyHit(vk::Space) != 0) SoundBank.PlaySoundFX("BUTTON_HOOVER");
  if ((KeyHit(vk::Escape) != 0 || KeyHit(vk::PadB) != 0) && strMenuPage == page) PageBack();
  FlushMouse();
  return 1;
}

int TMENUSTATE::OnRender() {
  RenderSkyBackdrop(fMenuCloudX, fMenuLogoAlpha);
  TPARTICLEEMITTER::RenderAll();

  const int width = GraphicsWidth();
  if (strMenuPage == "CONTROLS") RenderControlsPage();
  if (strMenuPage == "STATISTICS") RenderStatisticsPage();
  const int active = ActiveChoice(strMenuPage);
  for (const auto& entry : PageButtons(strMenuPage)) {
    MenuButton.Render(Caption(strMenuPage, entry), static_cast<float>(width / 2), entry.y, entry.slot);
    if (entry.slot == active) DrawChoiceMarker(static_cast<float>(width / 2), entry.y);
  }

  SetScale(0.7f, 0.7f);
  DrawText(kMakerWebAddress, 5.0f, 580.0f);
  DrawText(kRightsNotice, 630.0f, 580.0f);
  SetScale(1.0f, 1.0f);
  return 0;
}

ButtonFrame TMENUSTATE::Buttons() {
  // While the controls page waits for a key to bind, the keys are its own.
  if (strMenuPage == "CONTROLS" && ControlsWaitingForKey()) return ButtonFrame{"", true, -1, false};
  return ButtonFrame{"MENU " + strMenuPage};
}
