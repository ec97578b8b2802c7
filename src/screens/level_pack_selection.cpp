#include "screens/level_pack_selection.h"

#include <algorithm>

#include "app/settings.h"
#include "files/data_paths.h"
#include "media/stick_fade.h"
#include "platform/platform.h"
#include "screens/level_selection.h"

NameList strPackNames;
NameList strPackAuthors;
std::array<PackProgress, kListEntries> PackProgressOf;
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
  PackProgressOf.fill({});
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
  // Only folders are packs: the player's and the shipped ones in one list.
  const int count = FillNameList(ListPacks(), "level packs", strPackNames);
  if (count < 0) FailedToReadLevelDirectory();
  iPackCount = count;
  iPackPages = ListPageCount(count);
  iHoverPack = -1;
  DebugLog("Level pages: " + std::to_string(iPackPages) + " - Levels: " + std::to_string(iPackCount));
  return 0;
}

int TLEVELPACKSELECTION::LoadHiscores() {
  strPackAuthors.fill("");
  PackProgressOf.fill({});
  for (int k = 0; k < iPackCount; ++k) {
    strPackAuthors[k] = ReadSettingString(PackFolder(strPackNames[k]) + "INFO.txt", "AUTHOR");
    PackProgressOf[k] = CountPackProgress(strPackNames[k]);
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
  StoreSetting(SettingsFilePath(), kLastPackKey, strCurrentPack);
  StoreSetting(SettingsFilePath(), kLastPageKey, "1");
  strActiveState = "MENUSTATE";
  TSTICKFADE::Start();
  return true;
}

void TLEVELPACKSELECTION::RenderPanelLine(int hover) const {
  const std::string author = hover >= 0 ? strPackAuthors[hover] : "";
  DrawText("Author: ", 445.0f, 185.0f);
  DrawText(author.empty() ? "None" : author, PanelValueX("Author: "), 185.0f);
  if (hover < 0 || hover >= iPackCount) return;
  const PackProgress& progress = PackProgressOf[hover];
  const std::pair<const char*, int> lines[] = {
      {"Levels: ", progress.levels}, {"Finished: ", progress.finished}, {"Starred: ", progress.starred}};
  // The three counts share one column.
  float valueX = 0.0f;
  for (const auto& line : lines) valueX = std::max(valueX, PanelValueX(line.first));
  float y = 215.0f;
  for (const auto& [label, value] : lines) {
    DrawText(label, 445.0f, y);
    DrawText(std::to_string(value), valueX, y);
    y += 28.0f;
  }
  // The share of levels finished, as a bar across the panel.
  constexpr float kBarX = 450.0f;
  constexpr float kBarWidth = 300.0f;
  constexpr float kBarY = 305.0f;
  constexpr float kBarHeight = 14.0f;
  const float share = progress.levels > 0
                          ? static_cast<float>(progress.finished) / static_cast<float>(progress.levels)
                          : 0.0f;
  SetColor(30, 40, 60);
  DrawRect(kBarX, kBarY, kBarWidth, kBarHeight);
  SetColor(110, 220, 120);
  DrawRect(kBarX, kBarY, kBarWidth * share, kBarHeight);
  SetColor(255, 255, 255);
  DrawLine(kBarX, kBarY, kBarX + kBarWidth, kBarY);
  DrawLine(kBarX, kBarY + kBarHeight, kBarX + kBarWidth, kBarY + kBarHeight);
  DrawLine(kBarX, kBarY, kBarX, kBarY + kBarHeight);
  DrawLine(kBarX + kBarWidth, kBarY, kBarX + kBarWidth, kBarY + kBarHeight);
}

std::string TLEVELPACKSELECTION::Title() const { return "Current pack: " + strCurrentPack; }
