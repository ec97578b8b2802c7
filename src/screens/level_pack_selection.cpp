#include "screens/level_pack_selection.h"

#include "app/settings.h"
#include "media/stick_fade.h"
#include "platform/platform.h"
#include "screens/level_selection.h"

NameList strPackNames;
NameList strPackAuthors;
int iPackCount = 1;
int iPackPages = 1;
int iPackPage = 1;
int iHoverPack = 0;
float fPackCloudX = 0.0f;
float fPackLogoAlpha = 1.0f;
int iPackLogoRising = 0;

void ResetLevelPackSelectionGlobals() {
  strPackNames.fill("");
  strPackAuthors.fill("");
  iPackCount = 1;
  iPackPages = 1;
  iPackPage = 1;
  iHoverPack = 0;
  fPackCloudX = 0.0f;
  fPackLogoAlpha = 1.0f;
  iPackLogoRising = 0;
}

int TLEVELPACKSELECTION::Create() {
  RegisterAppState(std::make_unique<TLEVELPACKSELECTION>(), "LEVELPACKSELECTION");
  LoadLevelPack();
  LoadHiscores();
  return 0;
}

int TLEVELPACKSELECTION::LoadLevelPack() {
  const int count = ScanFolderNames(CurrentDir() + "/Media/Levels/", strPackNames);
  if (count < 0) FailedToReadLevelDirectory();
  iPackCount = count;
  iPackPages = ListPageCount(count);
  iHoverPack = -1;
  DebugLog("Level pages: " + std::to_string(iPackPages) + " - Levels: " + std::to_string(iPackCount));
  return 0;
}

int TLEVELPACKSELECTION::LoadHiscores() {
  strPackAuthors.fill("");
  for (int k = 0; k < iPackCount; ++k) {
    strPackAuthors[k] = ReadSettingString("Media/Levels/" + strPackNames[k] + "/INFO.txt", "AUTHOR");
  }
  return 0;
}

ListGlobals TLEVELPACKSELECTION::List() const {
  return {strPackNames, iPackCount,  iPackPages,     iPackPage,
          iHoverPack,   fPackCloudX, fPackLogoAlpha, iPackLogoRising};
}

bool TLEVELPACKSELECTION::Choose(int k) {
  strCurrentPack = strPackNames[k];
  TLEVELSELECTION::LoadLevelPack();
  TLEVELSELECTION::LoadHiscores();
  iLevelPage = 1;
  WriteSetting("Settings.ini", kLastPackKey, strCurrentPack);
  WriteSetting("Settings.ini", kLastPageKey, "1");
  strActiveState = "MENUSTATE";
  TSTICKFADE::Start();
  return true;
}

void TLEVELPACKSELECTION::RenderPanelLine(int hover) const {
  const std::string author = hover >= 0 ? strPackAuthors[hover] : "";
  DrawText("Author: ", 445.0f, 185.0f);
  DrawText(author.empty() ? "None" : author, PanelValueX("Author: "), 185.0f);
}
