#include "screens/level_selection.h"

#include "levels/hiscore.h"
#include "media/stick_fade.h"
#include "platform/platform.h"
#include "screens/map_editor_state.h"
#include "screens/test_state.h"
#include "world/game_object.h"

std::string strCurrentPack = "Tibbit Glenrow 2";
NameList strLevelFiles;
NameList strLevelHiscores;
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

// Starts level k; false when its file could not be opened.
bool StartLevel(int k) {
  iCurrentLevel = k;
  TGAMEOBJECT::RemoveAll();
  const std::string path = "Media/Levels/" + strCurrentPack + "/" + strLevelFiles[k];
  // The start text comes from the same read as the grid.
  std::string text;
  if (TMAPEDITORSTATE::LoadMapFromFile(path, &text) == 0) return false;
  TMAPEDITORSTATE::PlayCurrentMap();
  if (!text.empty()) {
    iShowInfo = 1;
    TTESTSTATE::ShowInfo(text);
  }
  strCurrentLevelFile = path;
  strActiveState = "TESTSTATE";
  TSTICKFADE::Start();
  return true;
}

}  // namespace

void ResetLevelSelectionGlobals() {
  strCurrentPack = "Tibbit Glenrow 2";
  strLevelFiles.fill("");
  strLevelHiscores.fill("");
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
  LoadLevelPack();
  LoadHiscores();
  return 0;
}

int TLEVELSELECTION::LoadLevelPack() {
  const int count =
      ScanFolderNames(CurrentDir() + "/Media/Levels/" + strCurrentPack + "/", strLevelFiles, true);
  if (count < 0) FailedToReadLevelDirectory();
  iLevelCount = count;
  iLevelPages = ListPageCount(count);
  iHoverLevel = -1;
  DebugLog("Level pages: " + std::to_string(iLevelPages) + " - Levels: " + std::to_string(iLevelCount));
  return 0;
}

int TLEVELSELECTION::LoadHiscores() {
  strLevelHiscores.fill("");
  for (int k = 0; k < iLevelCount; ++k)
    strLevelHiscores[k] = ReadHiscoreText(strCurrentPack, strLevelFiles[k]);
  return 0;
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
}
