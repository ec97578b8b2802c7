#include "screens/level_pack_selection.h"

#include "app/settings.h"
#include "media/stick_fade.h"
#include "platform/platform.h"
#include "screens/level_selection.h"
#include "screens/menu_button.h"
#include "screens/sky_backdrop.h"

NameList strPackNames;
NameList strPackAuthors;
int iPackCount = 1;
int iPackPages = 1;
int iPackPage = 1;
int iHoverPack = 0;
float fPackCloudX = 0.0f;
float fPackLogoAlpha = 1.0f;
int iPackLogoRising = 0;

namespace {

constexpr float kRowX = 200.0f;

float RowY(int row) { return 160.0f + 42.0f * static_cast<float>(row); }

}  // namespace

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
  iPackPages = count / 8 + 1;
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

int TLEVELPACKSELECTION::OnUpdate() {
  TSTICKFADE::Update();
  UpdateSkyBackdrop(fPackCloudX, fPackLogoAlpha, iPackLogoRising);

  for (int i = 0; i < 8; ++i) {
    const int k = (iPackPage - 1) * 8 + i;
    if (k < 0 || k >= iPackCount) continue;
    const int result = MenuButton.Update(kRowX, RowY(i), i + 1);
    if (result == 1) iHoverPack = k;
    if (result == 2) {
      strCurrentPack = strPackNames[k];
      TLEVELSELECTION::LoadLevelPack();
      TLEVELSELECTION::LoadHiscores();
      iLevelPage = 1;
      strActiveState = "MENUSTATE";
      TSTICKFADE::Start();
    }
  }

  const int width = GraphicsWidth();
  if (MenuButton.Update(kRowX, 550.0f, 0) == 2) {
    strActiveState = "MENUSTATE";
    TSTICKFADE::Start();
  }
  if (iPackPage > 1 && MenuButton.Update(static_cast<float>(width - 200), 414.0f, 15) == 2) --iPackPage;
  if (iPackPage < iPackPages && MenuButton.Update(static_cast<float>(width - 200), 456.0f, 16) == 2)
    ++iPackPage;
  FlushMouse();
  return 1;
}

int TLEVELPACKSELECTION::OnRender() {
  RenderSkyBackdrop(fPackCloudX, fPackLogoAlpha);

  SetColor(0, 0, 0);
  SetAlpha(0.3f);
  DrawRect(440.0f, 145.0f, 320.0f, 235.0f);
  SetAlpha(1.0f);
  SetColor(255, 255, 255);

  const bool hoverListed = iHoverPack >= 0 && iHoverPack < kListEntries;
  const std::string name = hoverListed ? strPackNames[iHoverPack] : "";
  const std::string author = hoverListed ? strPackAuthors[iHoverPack] : "";
  DrawText(name, static_cast<float>(600 - TextWidth(name) / 2), 150.0f);
  DrawText("Author: ", 445.0f, 185.0f);
  DrawText(author.empty() ? "None" : author, PanelValueX("Author: "), 185.0f);
  const std::string page = "Page: " + std::to_string(iPackPage) + " of " + std::to_string(iPackPages);
  DrawText(page, static_cast<float>(600 - TextWidth(page) / 2), 340.0f);

  for (int i = 0; i < 8; ++i) {
    const int k = (iPackPage - 1) * 8 + i;
    if (k < 0 || k >= iPackCount) continue;
    MenuButton.Render(strPackNames[k], kRowX, RowY(i), i + 1);
    SetColor(255, 255, 255);
  }

  const int width = GraphicsWidth();
  if (iPackPage > 1) MenuButton.Render("Previous Page", static_cast<float>(width - 200), 414.0f, 15);
  if (iPackPage < iPackPages) MenuButton.Render("Next Page", static_cast<float>(width - 200), 456.0f, 16);
  MenuButton.Render("Exit", kRowX, 550.0f, 0);
  TSTICKFADE::Render();
  return 0;
}
