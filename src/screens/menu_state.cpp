#include "screens/menu_state.h"

#include <vector>

#include "app/settings.h"
#include "files/data_paths.h"
#include "media/sound_bank.h"
#include "media/star_dust.h"
#include "media/stick_fade.h"
#include "platform/platform.h"
#include "screens/level_pack_selection.h"
#include "screens/level_selection.h"
#include "screens/map_editor_state.h"
#include "screens/menu_button.h"
#include "screens/sky_backdrop.h"

std::string strMenuPage = "MAIN";
float fMenuCloudX = 0.0f;
float fMenuLogoAlpha = 1.0f;
int iMenuLogoRising = 0;

const char* const kMakerWebAddress = "www.fenwoldvellix.example";
const char* const kRightsNotice = "(c) Fenwoldvellix";

namespace {

// From the centre of a button to the centre of the choice marker.
constexpr float kMarkerOffset = 180.0f;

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
  static const std::vector<MenuEntry> options = {
      {"SOUNDS", 200, 2}, {"DISPLAYMODE", 250, 3}, {"BACK", 350, 0}};
  static const std::vector<MenuEntry> sounds = {{"ON", 200, 1}, {"OFF", 250, 2}};
  static const std::vector<MenuEntry> displayMode = {{"WINDOWED", 200, 1}, {"FULLSCREEN", 250, 2}};
  static const std::vector<MenuEntry> none;
  if (page == "MAIN") return main;
  if (page == "OPTIONS") return options;
  if (page == "SOUNDS") return sounds;
  if (page == "DISPLAYMODE") return displayMode;
  return none;
}

void SwitchTo(const char* state) {
  strActiveState = state;
  TSTICKFADE::Start();
}

// Stores an option; the game keeps using the choice when it cannot, and says so.
void StoreOption(const char* key, int on) {
  std::string why;
  // An installed game's settings folder is made on the first write.
  MakeFolderFor(SettingsFilePath());
  if (!StoreSetting(SettingsFilePath(), key, on != 0 ? "1" : "0", KeyMatch::Prefix, &why)) {
    Notify("Could not save your settings: " + why);
    FlushKeys();
    FlushMouse();
  }
}

void SetSounds(int on) {
  SoundBank.iSoundsOn = on;
  StoreOption("SOUNDS", on);
  strMenuPage = "OPTIONS";
}

// Switches the display mode only when the stored value says the other one. No
// stored value is the windowed mode the game starts in without one.
void SetDisplayMode(int fullScreen) {
  const std::string other = fullScreen != 0 ? "0" : "1";
  std::string stored = ReadSettingString(SettingsFilePath(), "FULLSCREEN");
  if (stored.empty()) stored = "0";
  if (stored == other) {
    StoreOption("FULLSCREEN", fullScreen);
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
        SwitchTo("LEVELSELECTION");
        break;
      case 2:
        TLEVELPACKSELECTION::LoadLevelPack();
        TLEVELPACKSELECTION::LoadHiscores();
        SwitchTo("LEVELPACKSELECTION");
        break;
      case 3:
        strMenuPage = "OPTIONS";
        break;
      case 4:
        strActiveState = "MAPEDITORSTATE";
        TMAPEDITORSTATE::FlushMap();
        TSTICKFADE::Start();
        break;
      case 0:
        return false;
    }
  } else if (page == "OPTIONS") {
    if (slot == 2) strMenuPage = "SOUNDS";
    if (slot == 3) strMenuPage = "DISPLAYMODE";
    if (slot == 0) strMenuPage = "MAIN";
  } else if (page == "SOUNDS") {
    SetSounds(slot == 1 ? 1 : 0);
  } else if (page == "DISPLAYMODE") {
    SetDisplayMode(slot == 2 ? 1 : 0);
  }
  return true;
}

// Esc (or the pad's B or Start) goes back one page.
void PageBack() {
  if (strMenuPage == "SOUNDS" || strMenuPage == "DISPLAYMODE") {
    strMenuPage = "OPTIONS";
  } else if (strMenuPage == "OPTIONS") {
    strMenuPage = "MAIN";
  }
}

// The slot of the option page's current choice; -1 on other pages.
int ActiveChoice(const std::string& page) {
  if (page == "SOUNDS") return SoundBank.iSoundsOn != 0 ? 1 : 2;
  if (page == "DISPLAYMODE") return iFullScreen != 0 ? 2 : 1;
  return -1;
}

// A small square left of the active choice's button; no button moves.
void DrawChoiceMarker(float centreX, float y) {
  DrawRect(centreX - kMarkerOffset - 6.0f, y - 6.0f, 12.0f, 12.0f);
}

}  // namespace

void ResetMenuGlobals() {
  strMenuPage = "MAIN";
  fMenuCloudX = 0.0f;
  fMenuLogoAlpha = 1.0f;
  iMenuLogoRising = 0;
}

int TMENUSTATE::Create() {
  RegisterAppState(std::make_unique<TMENUSTATE>(), "MENUSTATE");
  return 0;
}

int TMENUSTATE::OnUpdate() {
  UpdateSkyBackdrop(fMenuCloudX, fMenuLogoAlpha, iMenuLogoRising);

  const int width = GraphicsWidth();
  // The page's own list: a click that changes the page must not change which
  // buttons this frame still updates.
  const std::string page = strMenuPage;
  MenuButton.BeginFrame("MENU " + page);
  for (const auto& entry : PageButtons(page)) {
    if (MenuButton.Update(static_cast<float>(width / 2), entry.y, entry.slot) != 2) continue;
    if (!RunAction(page, entry.slot)) return 0;
  }

  TSTICKFADE::Update();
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
  const int active = ActiveChoice(strMenuPage);
  for (const auto& entry : PageButtons(strMenuPage)) {
    MenuButton.Render(entry.label, static_cast<float>(width / 2), entry.y, entry.slot);
    if (entry.slot == active) DrawChoiceMarker(static_cast<float>(width / 2), entry.y);
  }

  SetScale(0.7f, 0.7f);
  DrawText(kMakerWebAddress, 5.0f, 580.0f);
  DrawText(kRightsNotice, 630.0f, 580.0f);
  SetScale(1.0f, 1.0f);
  TSTICKFADE::Render();
  return 0;
}
