#include "screens/level_selection.h"

#include "app/settings.h"
#include "levels/hiscore.h"
#include "media/stick_fade.h"
#include "platform/platform.h"
#include "screens/map_editor_state.h"
#include "screens/menu_button.h"
#include "screens/sky_backdrop.h"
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

constexpr float kRowX = 200.0f;
constexpr float kFirstRowY = 160.0f;
constexpr float kRowPitch = 42.0f;

float RowY(int row) { return kFirstRowY + kRowPitch * static_cast<float>(row); }

// Starts level k; false when its file could not be opened.
bool StartLevel(int k) {
  iCurrentLevel = k;
  TGAMEOBJECT::RemoveAll();
  const std::string path = "Media/Levels/" + strCurrentPack + "/" + strLevelFiles[k];
  if (TMAPEDITORSTATE::LoadMapFromFile(path) == 0) return false;
  TMAPEDITORSTATE::PlayCurrentMap();
  const std::string text = ReadSettingString(path, "StartText");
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
  const int count = ScanFolderNames(CurrentDir() + "/Media/Levels/" + strCurrentPack + "/", strLevelFiles);
  if (count < 0) FailedToReadLevelDirectory();
  iLevelCount = count;
  iLevelPages = count / 8 + 1;
  DebugLog("Level pages: " + std::to_string(iLevelPages) + " - Levels: " + std::to_string(iLevelCount));
  return 0;
}

int TLEVELSELECTION::LoadHiscores() {
  strLevelHiscores.fill("");
  for (int k = 0; k < iLevelCount; ++k)
    strLevelHiscores[k] = ReadHiscoreText(strCurrentPack, strLevelFiles[k]);
  return 0;
}

int TLEVELSELECTION::OnUpdate() {
  TSTICKFADE::Update();
  UpdateSkyBackdrop(fLevelCloudX, fLevelLogoAlpha, iLevelLogoRising);

  for (int i = 0; i < 8; ++i) {
    const int k = (iLevelPage - 1) * 8 + i;
    if (k < 0 || k >= iLevelCount) continue;
    const int result = MenuButton.Update(kRowX, RowY(i), i + 1);
    if (result == 1) iHoverLevel = k;
    if (result == 2 && k < iLevelsUnlocked) {
      // A file that cannot be opened has told the player; the screen stays.
      if (!StartLevel(k)) return 1;
    }
  }

  const int width = GraphicsWidth();
  if (MenuButton.Update(kRowX, 550.0f, 0) == 2) {
    strActiveState = "MENUSTATE";
    TSTICKFADE::Start();
  }
  if (iLevelPage > 1 && MenuButton.Update(static_cast<float>(width - 200), 414.0f, 15) == 2) --iLevelPage;
  if (iLevelPage < iLevelPages && MenuButton.Update(static_cast<float>(width - 200), 456.0f, 16) == 2) {
    ++iLevelPage;
  }
  FlushMouse();
  return 1;
}

int TLEVELSELECTION::OnRender() {
  RenderSkyBackdrop(fLevelCloudX, fLevelLogoAlpha);

  SetColor(0, 0, 0);
  SetAlpha(0.3f);
  DrawRect(440.0f, 145.0f, 320.0f, 235.0f);
  SetAlpha(1.0f);
  SetColor(255, 255, 255);

  const bool hoverListed = iHoverLevel >= 0 && iHoverLevel < kListEntries;
  const std::string name = hoverListed ? strLevelFiles[iHoverLevel] : "";
  DrawText(name, static_cast<float>(600 - TextWidth(name) / 2), 150.0f);
  DrawText("Hiscore: ", 445.0f, 185.0f);
  DrawText(HiscoreDisplayText(hoverListed ? strLevelHiscores[iHoverLevel] : ""), PanelValueX("Hiscore: "),
           185.0f);
  const std::string page = "Page: " + std::to_string(iLevelPage) + " of " + std::to_string(iLevelPages);
  DrawText(page, static_cast<float>(600 - TextWidth(page) / 2), 340.0f);

  for (int i = 0; i < 8; ++i) {
    const int k = (iLevelPage - 1) * 8 + i;
    if (k < 0 || k >= iLevelCount) continue;
    if (k >= iLevelsUnlocked) SetColor(100, 100, 100);
    MenuButton.Render(strLevelFiles[k], kRowX, RowY(i), i + 1);
    SetColor(255, 255, 255);
  }

  const int width = GraphicsWidth();
  if (iLevelPage > 1) MenuButton.Render("Previous Page", static_cast<float>(width - 200), 414.0f, 15);
  if (iLevelPage < iLevelPages) MenuButton.Render("Next Page", static_cast<float>(width - 200), 456.0f, 16);
  MenuButton.Render("Exit", kRowX, 550.0f, 0);
  TSTICKFADE::Render();
  return 0;
}
