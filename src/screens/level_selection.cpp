#include "screens/level_selection.h"

#include "app/settings.h"
#include "files/data_paths.h"
#include "levels/hiscore.h"
#include "levels/pars.h"
#include "media/sprite_bank.h"
#include "media/stick_fade.h"
#include "platform/platform.h"
#include "screens/map_editor_state.h"
#include "screens/menu_button.h"
#include "screens/paste_code.h"
#include "screens/test_state.h"
#include "world/game_object.h"

std::string strCurrentPack = "Tibbit Glenrow 2";
NameList strLevelFiles;
NameList strLevelHiscores;
std::array<int, kListEntries> iLevelPars{};
std::string strLastLevel;
int iLevelCount = 1;
int iLevelPages = 1;
int iLevelPage = 1;
int iHoverLevel = 0;
int iLevelsUnlocked = 999;
int iCurrentLevel = 0;
std::string strCurrentLevelFile;
float fLevelCloudX = 0.0f;
float fLevelLogoAlpha = 1.0f;
int iLevelLogoRising = 0;
std::vector<std::string> strPasteMessage;
int iPasteMessageFrames = 0;

namespace {

// PASTE CODE stands right of Exit, under the page buttons.
constexpr int kPasteSlot = 17;
constexpr float kPasteY = 550.0f;
float PasteX() { return static_cast<float>(GraphicsWidth() - 200); }

// Levels a check found cannot be finished, by list index.
std::array<bool, kListEntries> unfinishable{};

// A pack name read back from the settings names a pack folder itself.
bool PlainFolderName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

void RememberPage() { StoreSetting(SettingsFilePath(), kLastPageKey, std::to_string(iLevelPage)); }

// A check mark drawn with lines, centred at (x, y).
void DrawCheckMark(float x, float y) {
  for (int t = -1; t <= 1; ++t) {
    const float o = static_cast<float>(t);
    DrawLine(x - 8.0f, y + o, x - 3.0f, y + 6.0f + o);
    DrawLine(x - 3.0f, y + 6.0f + o, x + 8.0f, y - 7.0f + o);
  }
}

// Starts level k; false when its file could not be opened.
bool StartLevel(int k) {
  iCurrentLevel = k;
  TGAMEOBJECT::RemoveAll();
  const std::string path = PackFolder(strCurrentPack) + strLevelFiles[k];
  // The start text comes from the same read as the grid.
  std::string text;
  if (TMAPEDITORSTATE::LoadMapFromFile(path, &text) == 0) return false;
  TMAPEDITORSTATE::PlayCurrentMap();
  if (!text.empty()) {
    iShowInfo = 1;
    TTESTSTATE::ShowInfo(text);
  }
  strCurrentLevelFile = path;
  strLastLevel = strLevelFiles[k];
  StoreSetting(SettingsFilePath(), kLastPackKey, strCurrentPack);
  StoreSetting(SettingsFilePath(), kLastLevelKey, strLastLevel);
  RememberPage();
  strActiveState = "TESTSTATE";
  TSTICKFADE::Start();
  return true;
}

}  // namespace

void ResetLevelSelectionGlobals() {
  strCurrentPack = "Tibbit Glenrow 2";
  strLevelFiles.fill("");
  strLevelHiscores.fill("");
  iLevelPars.fill(0);
  strLastLevel.clear();
  iLevelCount = 1;
  iLevelPages = 1;
  iLevelPage = 1;
  iHoverLevel = 0;
  iLevelsUnlocked = 999;
  iCurrentLevel = 0;
  strCurrentLevelFile.clear();
  fLevelCloudX = 0.0f;
  fLevelLogoAlpha = 1.0f;
  iLevelLogoRising = 0;
  strPasteMessage.clear();
  iPasteMessageFrames = 0;
  unfinishable.fill(false);
}

int TLEVELSELECTION::Create() {
  RegisterAppState(std::make_unique<TLEVELSELECTION>(), "LEVELSELECTION");
  RestoreWhereYouWere();
  return 0;
}

void RestoreWhereYouWere() {
  const std::string settings = SettingsFilePath();
  const std::string pack = ReadSettingString(settings, kLastPackKey);
  if (PlainFolderName(pack) && pack.find_first_of(std::string("\r\n\0", 3)) == std::string::npos &&
      FileType(PackFolder(pack)) == 2 && ReadDir(PackFolder(pack))) {
    strCurrentPack = pack;
  } else if (!pack.empty()) {
    DebugLog("The last level pack is no longer there: " + pack);
  }
  TLEVELSELECTION::LoadLevelPack();
  TLEVELSELECTION::LoadHiscores();
  strLastLevel = ReadSettingString(settings, kLastLevelKey);
  int page = SettingTextToInt(ReadSettingString(settings, kLastPageKey));
  for (int k = 0; k < iLevelCount; ++k) {
    if (!strLastLevel.empty() && strLevelFiles[k] == strLastLevel) {
      // The list may have changed since: the last level's own page wins.
      page = k / kListRowsPerPage + 1;
      break;
    }
  }
  iLevelPage = page >= 1 && page <= iLevelPages ? page : 1;
}

int TLEVELSELECTION::LoadLevelPack() {
  const int count = ScanFolderNames(PackFolder(strCurrentPack), strLevelFiles, true);
  if (count < 0) FailedToReadLevelDirectory();
  iLevelCount = count;
  iLevelPages = ListPageCount(count);
  iHoverLevel = -1;
  DebugLog("Level pages: " + std::to_string(iLevelPages) + " - Levels: " + std::to_string(iLevelCount));
  return 0;
}

int TLEVELSELECTION::LoadHiscores() {
  strLevelHiscores.fill("");
  iLevelPars.fill(0);
  unfinishable.fill(false);
  for (int k = 0; k < iLevelCount; ++k) {
    strLevelHiscores[k] = ReadHiscoreText(strCurrentPack, strLevelFiles[k]);
    iLevelPars[k] = ReadPar(strCurrentPack, strLevelFiles[k]);
    unfinishable[static_cast<std::size_t>(k)] = KnownUnfinishable(strCurrentPack, strLevelFiles[k]);
  }
  return 0;
}

bool LevelFinished(int k) {
  return k >= 0 && k < iLevelCount && HiscoreDisplayText(strLevelHiscores[k]) != "None" &&
         SettingTextToInt(strLevelHiscores[k]) > 0;
}

bool LevelAtPar(int k) {
  return LevelFinished(k) && iLevelPars[k] > 0 && SettingTextToInt(strLevelHiscores[k]) <= iLevelPars[k];
}

ListGlobals TLEVELSELECTION::List() const {
  return {strLevelFiles, iLevelCount,  iLevelPages,     iLevelPage,
          iHoverLevel,   fLevelCloudX, fLevelLogoAlpha, iLevelLogoRising};
}

// A locked level stays shut.
bool TLEVELSELECTION::Choose(int k) { return k >= iLevelsUnlocked || StartLevel(k); }

bool TLEVELSELECTION::Dimmed(int k) const { return k >= iLevelsUnlocked; }

void TLEVELSELECTION::RenderPanelLine(int hover) const {
  DrawText("Hiscore: ", 445.0f, 185.0f);
  DrawText(HiscoreDisplayText(hover >= 0 ? strLevelHiscores[hover] : ""), PanelValueX("Hiscore: "), 185.0f);
  if (hover >= 0 && hover < iLevelCount && unfinishable[static_cast<std::size_t>(hover)]) {
    SetScale(0.7f, 0.7f);
    DrawText("Cannot be finished", 445.0f, 225.0f);
    SetScale(1.0f, 1.0f);
  }
  if (hover >= 0 && hover < iLevelCount && iLevelPars[hover] > 0) {
    DrawText("Par: ", 445.0f, 220.0f);
    DrawText(std::to_string(iLevelPars[hover]), PanelValueX("Hiscore: "), 220.0f);
  }
}

// In the gap between the row buttons (up to x 360) and the panel (from x 440).
void TLEVELSELECTION::RenderRowMarks(int k, float y) const {
  if (k >= 0 && k < kListEntries && unfinishable[static_cast<std::size_t>(k)]) {
    // A check found no way to finish it: a red cross.
    SetColor(230, 80, 80);
    for (int t = -1; t <= 1; ++t) {
      const float o = static_cast<float>(t);
      DrawLine(377.0f + o, y - 7.0f, 391.0f + o, y + 7.0f);
      DrawLine(391.0f + o, y - 7.0f, 377.0f + o, y + 7.0f);
    }
    SetColor(255, 255, 255);
  }
  if (LevelFinished(k)) {
    SetColor(120, 230, 120);
    DrawCheckMark(385.0f, y);
    SetColor(255, 255, 255);
  }
  if (LevelAtPar(k)) {
    SetScale(1.4f, 1.4f);
    SpriteBank.QDraw("STAR_YELLOW", 415.0f, y, 0);
    SetScale(1.0f, 1.0f);
  }
}

int TLEVELSELECTION::FirstFocusSlot() const {
  for (int i = 0; i < kListRowsPerPage; ++i) {
    const int k = (iLevelPage - 1) * kListRowsPerPage + i;
    if (k < iLevelCount && !strLastLevel.empty() && strLevelFiles[k] == strLastLevel) return i + 1;
  }
  return -1;
}

void TLEVELSELECTION::PageTurned() const { RememberPage(); }

std::vector<std::string> PasteLevelFromClipboard() {
  const PasteResult result = AddSharedLevel(GetClipboardText());
  if (!result.added) return result.lines;
  strCurrentPack = kSharedPack;
  TLEVELSELECTION::LoadLevelPack();
  TLEVELSELECTION::LoadHiscores();
  for (int k = 0; k < iLevelCount; ++k)
    if (strLevelFiles[k] == result.name) {
      iLevelPage = k / kListRowsPerPage + 1;
      strLastLevel = result.name;
    }
  return result.lines;
}

void TLEVELSELECTION::UpdateExtras() {
  if (iPasteMessageFrames > 0) --iPasteMessageFrames;
  const bool ctrl = KeyDown(vk::LeftCtrl) || KeyDown(vk::RightCtrl);
  if ((ctrl && KeyHit('V') != 0) || MenuButton.Update(PasteX(), kPasteY, kPasteSlot) == 2) {
    strPasteMessage = PasteLevelFromClipboard();
    iPasteMessageFrames = 360;
  }
}

void TLEVELSELECTION::RenderExtras() const {
  MenuButton.Render("PASTE CODE", PasteX(), kPasteY, kPasteSlot);
  if (iPasteMessageFrames <= 0 || strPasteMessage.empty()) return;
  constexpr float kScale = 0.6f;
  constexpr float kPitch = 20.0f;
  const float height = kPitch * static_cast<float>(strPasteMessage.size()) + 12.0f;
  SetColor(0, 0, 0);
  SetAlpha(0.8f);
  DrawRect(40.0f, 90.0f, 720.0f, height);
  SetAlpha(1.0f);
  SetColor(255, 255, 200);
  SetScale(kScale, kScale);
  for (std::size_t i = 0; i < strPasteMessage.size(); ++i)
    DrawText(strPasteMessage[i], 50.0f, 96.0f + kPitch * static_cast<float>(i));
  SetScale(1.0f, 1.0f);
  SetColor(255, 255, 255);
}
