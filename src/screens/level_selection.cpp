#include "screens/level_selection.h"

#include <algorithm>

#include "app/settings.h"
#include "files/data_paths.h"
#include "levels/hiscore.h"
#include "levels/level_file.h"
#include "levels/pars.h"
#include "media/sprite_bank.h"
#include "media/stick_fade.h"
#include "platform/platform.h"
#include "screens/map_editor_state.h"
#include "screens/test_state.h"
#include "world/game_object.h"
#include "world/grid_codes.h"

std::string strCurrentPack = "Tibbit Glenrow 2";
NameList strLevelFiles;
NameList strLevelHiscores;
std::vector<int> iLevelPars(kListEntries, 0);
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

namespace {

// A pack name read back from the settings names a pack folder itself.
bool PlainFolderName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// Whether the player was told this run that where they were cannot be kept.
bool toldWhereYouWereUnsaved = false;

void RememberPage() { RememberWhereYouWere(kLastPageKey, std::to_string(iLevelPage)); }

// A check mark drawn with lines, centred at (x, y).
void DrawCheckMark(float x, float y) {
  for (int t = -1; t <= 1; ++t) {
    const float o = static_cast<float>(t);
    DrawLine(x - 8.0f, y + o, x - 3.0f, y + 6.0f + o);
    DrawLine(x - 3.0f, y + 6.0f + o, x + 8.0f, y - 7.0f + o);
  }
}

// Whether the grid just loaded holds a key: a level without one would be
// over before it began (any file of a downloaded pack reads as a grid).
bool GridHoldsAKey() {
  for (const auto& column : iMapGrid[layer::Object])
    for (const int cell : column)
      if (cell == code::Key) return true;
  return false;
}

// Starts level k; false when its file could not be opened or holds no level.
bool StartLevel(int k) {
  iCurrentLevel = k;
  TGAMEOBJECT::RemoveAll();
  const std::string path = PackFolder(strCurrentPack) + ListEntry(strLevelFiles, k);
  // The start text comes from the same read as the grid.
  std::string text;
  if (TMAPEDITORSTATE::LoadMapFromFile(path, &text) == 0) return false;
  if (!GridHoldsAKey()) {
    DebugLog("A file without a key is no level: " + path);
    Notify("The file '" + path + "' holds no level: it has no key to collect");
    FlushKeys();
    FlushMouse();
    return false;
  }
  TMAPEDITORSTATE::PlayCurrentMap();
  if (!text.empty()) {
    iShowInfo = 1;
    TTESTSTATE::ShowInfo(text);
  }
  strCurrentLevelFile = path;
  strLastLevel = ListEntry(strLevelFiles, k);
  RememberWhereYouWere(kLastPackKey, strCurrentPack);
  RememberWhereYouWere(kLastLevelKey, strLastLevel);
  RememberPage();
  strActiveState = "TESTSTATE";
  TSTICKFADE::Start();
  return true;
}

}  // namespace

void RememberWhereYouWere(const char* key, const std::string& value) {
  const std::string file = SettingsFilePath();
  MakeFolderFor(file);
  std::string why;
  if (StoreSetting(file, key, value, KeyMatch::Prefix, &why) || toldWhereYouWereUnsaved) return;
  toldWhereYouWereUnsaved = true;
  Notify("Could not save where you were: " + why);
  FlushKeys();
  FlushMouse();
}

void ResetLevelSelectionGlobals() {
  toldWhereYouWereUnsaved = false;
  strCurrentPack = "Tibbit Glenrow 2";
  ClearNameList(strLevelFiles);
  ClearNameList(strLevelHiscores);
  iLevelPars.assign(kListEntries, 0);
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
    if (!strLastLevel.empty() && ListEntry(strLevelFiles, k) == strLastLevel) {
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
  ClearNameList(strLevelHiscores);
  iLevelPars.assign(std::max<std::size_t>(kListEntries, strLevelFiles.size()), 0);
  strLevelHiscores.resize(iLevelPars.size());
  // Each file once, however many levels the pack lists.
  const auto bests = ReadHiscoreTexts(strCurrentPack);
  const auto pars = ReadPars(strCurrentPack);
  for (int k = 0; k < iLevelCount; ++k) {
    const std::string& level = ListEntry(strLevelFiles, k);
    const std::size_t at = static_cast<std::size_t>(k);
    if (const auto best = bests.find(level); best != bests.end()) strLevelHiscores[at] = best->second;
    if (const auto par = pars.find(level); par != pars.end()) iLevelPars[at] = par->second;
  }
  return 0;
}

bool LevelFinished(int k) {
  return k >= 0 && k < iLevelCount && HiscoreDisplayText(ListEntry(strLevelHiscores, k)) != "None" &&
         SettingTextToInt(ListEntry(strLevelHiscores, k)) > 0;
}

bool LevelAtPar(int k) {
  if (!LevelFinished(k) || static_cast<std::size_t>(k) >= iLevelPars.size()) return false;
  const int par = iLevelPars[static_cast<std::size_t>(k)];
  return par > 0 && SettingTextToInt(ListEntry(strLevelHiscores, k)) <= par;
}

bool LevelLocked(int k) { return iLevelsUnlocked < kListEntries && k >= iLevelsUnlocked; }

ListGlobals TLEVELSELECTION::List() const {
  return {strLevelFiles, iLevelCount,  iLevelPages,     iLevelPage,
          iHoverLevel,   fLevelCloudX, fLevelLogoAlpha, iLevelLogoRising};
}

// A locked level stays shut.
bool TLEVELSELECTION::Choose(int k) { return LevelLocked(k) || StartLevel(k); }

bool TLEVELSELECTION::Dimmed(int k) const { return LevelLocked(k); }

void TLEVELSELECTION::RenderPanelLine(int hover) const {
  DrawText("Hiscore: ", 445.0f, 185.0f);
  const float x = PanelValueX("Hiscore: ");
  DrawText(DrawableName(HiscoreDisplayText(ListEntry(strLevelHiscores, hover)),
                        440 + kPanelTextWidth - static_cast<int>(x)),
           x, 185.0f);
  const int par = hover >= 0 && hover < iLevelCount && static_cast<std::size_t>(hover) < iLevelPars.size()
                      ? iLevelPars[static_cast<std::size_t>(hover)]
                      : 0;
  if (par > 0) {
    DrawText("Par: ", 445.0f, 220.0f);
    DrawText(std::to_string(par), PanelValueX("Hiscore: "), 220.0f);
  }
}

// In the gap between the row buttons (up to x 360) and the panel (from x 440).
void TLEVELSELECTION::RenderRowMarks(int k, float y) const {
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
    if (k < iLevelCount && !strLastLevel.empty() && ListEntry(strLevelFiles, k) == strLastLevel) return i + 1;
  }
  return -1;
}

void TLEVELSELECTION::PageTurned() const { RememberPage(); }
