#include "screens/test_state.h"

#include "app/app.h"
#include "levels/hiscore.h"
#include "levels/pars.h"
#include "media/pointer.h"
#include "media/sound_bank.h"
#include "media/sprite_bank.h"
#include "media/star_dust.h"
#include "media/stick_fade.h"
#include "platform/platform.h"
#include "screens/editor_test_play.h"
#include "screens/level_selection.h"
#include "screens/map_editor_state.h"
#include "screens/menu_button.h"
#include "screens/play_help.h"
#include "screens/play_input.h"
#include "world/game_object.h"

int iPaused = -1;
int iLevelCompleted = 0;
int iNewHiscore = 0;
int iShowInfo = 0;
std::array<std::string, kInfoLines> strInfoLines;
float fCloudOffset = 0.0f;
int iFireworkDelay = 20;
int iFireworkTimer = 20;

namespace {

// The longest stretch searched for a line's closing "|".
constexpr std::size_t kInfoLineSearch = 100;

void ResetPointer() {
  iCursorRotation = 0;
  strCursorID = "CURSOR";
}

// What the completion screen says about bests, read once when the level is completed.
int completionPar = 0;
int completionBest = 0;

// Leaves the running level: the fade starts and no completion, score, hint or
// watched solution is pending.
void EndLevelRun() {
  ResetPlayHelp();
  TSTICKFADE::Start();
  iNewHiscore = 0;
  iLevelCompleted = 0;
  TGAMEOBJECT::RemoveAll();
}

// Out of the pause menu with no key or (when asked) click left over.
void Unpause(bool clearMouse) {
  iPaused = -1;
  FlushKeys();
  if (clearMouse) FlushMouse();
}

// R or "RESTART LEVEL": the level as it was loaded, the info box stays shut.
void RestartLevel(bool clearMouse) {
  Unpause(clearMouse);
  EndLevelRun();
  if (TestPlayActive()) {
    RebuildTestPlayLevel();
    return;
  }
  TMAPEDITORSTATE::LoadMapFromFile(strCurrentLevelFile);
  TMAPEDITORSTATE::PlayCurrentMap();
}

// "QUIT TO MENU" leads back to the level selection, or to the editor from
// its test-play.
void QuitToLevelSelection() {
  Unpause(true);
  EndLevelRun();
  if (TestPlayActive()) {
    EndTestPlay(false, 0, 0, 0);
    return;
  }
  strActiveState = "LEVELSELECTION";
}

// Esc, "MENU" or "RETURN TO GAME".
void TogglePause() {
  iPaused = -iPaused;
  ResetPointer();
  FlushMouse();
  FlushKeys();
}

// What the keys do around play, shown in the pause menu.
const char* const kHelpLine = "Esc: menu \xB7 Backspace: undo \xB7 Y: redo \xB7 H: hint \xB7 R: restart";
constexpr float kHelpLineY = 480.0f;

// Buttons beyond the classic ones, at free places of their screens.
constexpr int kHintSlot = 4;
constexpr float kHintButtonY = 300.0f;
constexpr int kPauseWatchSlot = 5;
constexpr float kPauseWatchY = 400.0f;
constexpr int kCompletedWatchSlot = 6;
constexpr float kCompletedWatchY = 450.0f;

int CloudWidth(int& height) {
  height = 0;
  const TSPRITE* cloud = SpriteBank.GetSprite("CLOUD2");
  if (cloud == nullptr) return 0;
  height = ImageHeight(cloud->Image);
  return ImageWidth(cloud->Image);
}

const std::string& CurrentLevelName() {
  static const std::string none;
  return iCurrentLevel >= 0 && iCurrentLevel < kListEntries ? strLevelFiles[iCurrentLevel] : none;
}

void CheckCompletion() {
  if (iKeysCollected < iKeysTotal) return;
  FlushKeys();
  iLevelCompleted = 1;
  ResetPointer();
  // A test-play from the editor is no level of the list: no par, no best.
  completionPar = TestPlayActive() ? 0 : ReadPar(strCurrentPack, CurrentLevelName());
  completionBest = TestPlayActive() ? 0 : ReadHiscore(strCurrentPack, CurrentLevelName());
  // A solution the game played is the game's, not the player's best.
  if (iCrystalsCollected >= iCrystalsTotal && iWatchedRun == 0 && !TestPlayActive()) {
    if (iMovesMade < completionBest || completionBest == 0) iNewHiscore = 1;
  }
}

// Why a completed run is not a new best; "" when it is one.
std::string NotABestReason() {
  if (iNewHiscore == 1) return "";
  if (iWatchedRun != 0) return "a watched solution is not a best";
  if (iCrystalsCollected < iCrystalsTotal) return "collect every crystal for a best";
  return "your best is " + std::to_string(completionBest);
}

// The level from the start, played by the game.
void WatchSolution() {
  RestartLevel(true);
  StartWatching();
}

// Out of the pause menu with a hint on its way.
void HintFromPause() {
  TogglePause();
  RequestHint();
}

void LaunchFireworks() {
  ++iFireworkTimer;
  if (iFireworkTimer < iFireworkDelay) return;
  iFireworkTimer = 0;
  const int width = GraphicsWidth();
  const int height = GraphicsHeight();
  for (const char* colour : {"YELLOW", "WHITE"}) {
    strStarColor = colour;
    const int y = Rand(0, height);
    const int x = Rand(0, width + 50);
    TSTARDUST::Emit(static_cast<float>(x), static_cast<float>(y), 0);
  }
}

// A new best is stored when the player goes on from the completion screen.
// One that cannot be written stays for this run, and the player is told.
void StoreNewBest() {
  if (iNewHiscore != 1) return;
  std::string why;
  if (WriteHiscore(strCurrentPack, CurrentLevelName(), iMovesMade, &why) == 0) {
    Notify("Could not save your best score: " + why);
    FlushKeys();
    FlushMouse();
  }
  TLEVELSELECTION::LoadHiscores();
}

void ContinueAfterCompletion() {
  if (TestPlayActive()) {
    const int moves = iMovesMade;
    const int crystals = iCrystalsCollected;
    const int crystalsTotal = iCrystalsTotal;
    EndLevelRun();
    EndTestPlay(true, moves, crystals, crystalsTotal);
    return;
  }
  StoreNewBest();
  EndLevelRun();
  if (iLevelsUnlocked - 1 == iCurrentLevel) ++iLevelsUnlocked;
  strActiveState = "LEVELSELECTION";
}

void DrawBlackVeil(float x, float y, float width, float height, float alpha) {
  SetColor(0, 0, 0);
  SetAlpha(alpha);
  DrawRect(x, y, width, height);
  SetAlpha(1.0f);
  SetColor(255, 255, 255);
}

}  // namespace

void ResetTestStateGlobals() {
  ResetPlayHelp();
  completionPar = 0;
  completionBest = 0;
  iPaused = -1;
  iLevelCompleted = 0;
  iNewHiscore = 0;
  iShowInfo = 0;
  strInfoLines.fill("");
  fCloudOffset = 0.0f;
  iFireworkDelay = 20;
  iFireworkTimer = iFireworkDelay;
}

int TTESTSTATE::Create() {
  RegisterAppState(std::make_unique<TTESTSTATE>(), "TESTSTATE");
  return 0;
}

int TTESTSTATE::OnUpdate() {
  const float centreX = static_cast<float>(GraphicsWidth() / 2);
  // Keys move a focus over the buttons of the pause menu, the info box and the
  // completion screen; in play the arrows walk.
  if (iPaused >= 1) {
    MenuButton.BeginFrame("PAUSED", true, 3);
  } else if (iLevelCompleted != 0 || iShowInfo != 0) {
    MenuButton.BeginFrame(iLevelCompleted != 0 ? "COMPLETED" : "INFO", true, 0);
  } else {
    MenuButton.BeginFrame("PLAY", false);
  }
  if (iPaused >= 1) {
    // Updated top to bottom, the order the focus moves in.
    if (MenuButton.Update(centreX, 200.0f, 1) == 2) RestartLevel(true);
    if (MenuButton.Update(centreX, 250.0f, 2) == 2) QuitToLevelSelection();
    if (MenuButton.Update(centreX, kHintButtonY, kHintSlot) == 2) HintFromPause();
    if (MenuButton.Update(centreX, 350.0f, 3) == 2 || KeyHit(vk::PadB) != 0) TogglePause();
    if (iPaused >= 1 && MenuButton.Update(centreX, kPauseWatchY, kPauseWatchSlot) == 2) WatchSolution();
  } else {
    int cloudHeight = 0;
    fCloudOffset += 1.0f;
    if (fCloudOffset >= static_cast<float>(CloudWidth(cloudHeight))) fCloudOffset = 0.0f;

    if (iLevelCompleted == 0) {
      if (iShowInfo == 0) {
        if (iWatching == 0 && (KeyHit(kHintKey) != 0 || KeyHit(vk::PadX) != 0)) RequestHint();
        UpdatePlayHelp();
        PlayWorldFrame();
      }
      CheckCompletion();
    } else {
      LaunchFireworks();
      const bool watch = MenuButton.Update(centreX, kCompletedWatchY, kCompletedWatchSlot) == 2;
      const bool goOn = !watch && (KeyHit(vk::Enter) != 0 || KeyHit(vk::Space) != 0 ||
                                   MenuButton.Update(centreX, 525.0f, 0) == 2);
      if (watch) {
        // Watching from the completion screen keeps the run's new best.
        StoreNewBest();
        WatchSolution();
      }
      if (goOn) ContinueAfterCompletion();
    }
    if (KeyHit('R') != 0) RestartLevel(false);
  }

  if (KeyHit(vk::Escape) != 0 && iLevelCompleted == 0 && iShowInfo == 0) {
    // Esc from a test-play goes straight back to the editor.
    if (TestPlayActive() && iPaused < 1) {
      QuitToLevelSelection();
    } else {
      TogglePause();
    }
  }

  SetScale(0.8f, 0.8f);
  if (MenuButton.Update(650.0f, 585.0f, 15) == 2 && iLevelCompleted == 0 && iShowInfo == 0) TogglePause();
  SetScale(1.0f, 1.0f);

  if (!MouseDown(kMouseLeft) && !MouseDown(kMouseRight)) FlushMouse();

  TSTICKFADE::Update();
  TPARTICLEEMITTER::UpdateAll();
  return 1;
}

int TTESTSTATE::OnRender() {
  const int width = GraphicsWidth();
  const int height = GraphicsHeight();
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);

  int cloudHeight = 0;
  const int cloudWidth = CloudWidth(cloudHeight);
  if (cloudWidth > 0 && cloudHeight > 0) {
    for (int i = 0; i <= width / cloudWidth; ++i) {
      for (int j = 0; j <= height / cloudHeight; ++j) {
        SpriteBank.QDraw("CLOUD2", static_cast<float>(i * cloudWidth), static_cast<float>(j * cloudHeight),
                         0);
      }
    }
    SetAlpha(0.5f);
    for (int i = -1; i <= width / cloudWidth + 1; ++i) {
      for (int j = 0; j <= height / cloudHeight; ++j) {
        SpriteBank.QDraw("CLOUD1", static_cast<float>(i * cloudWidth) + fCloudOffset,
                         static_cast<float>(j * cloudHeight), 0);
      }
    }
  }
  SetAlpha(1.0f);
  SetColor(255, 255, 255);

  TGAMEOBJECT::RenderAll();
  TPARTICLEEMITTER::RenderAll();
  if (iLevelCompleted == 0) RenderPlayHelp();

  // Status bar.
  DrawLine(0.0f, h - 33.0f, w, h - 33.0f);
  DrawBlackVeil(0.0f, h - 32.0f, w, 32.0f, 0.5f);
  const std::string crystals = std::to_string(iCrystalsCollected) + " of " + std::to_string(iCrystalsTotal);
  const std::string keys = std::to_string(iKeysCollected) + " of " + std::to_string(iKeysTotal);
  SetScale(1.0f, 1.0f);
  DrawText(crystals, 198.0f, h - 30.0f);
  DrawText(keys, 398.0f, h - 30.0f);
  SetScale(0.7f, 0.7f);
  SpriteBank.QDraw("CRYSTAL", static_cast<float>(TextWidth(crystals) + 215), h - 16.0f, 0);
  SpriteBank.QDraw("KEY", static_cast<float>(TextWidth(keys) + 415), h - 16.0f, 0);
  SetScale(1.0f, 1.0f);
  DrawText("Moves: " + std::to_string(iMovesMade), 10.0f, h - 30.0f);
  SetScale(0.8f, 0.8f);
  MenuButton.Render("MENU", 650.0f, 585.0f, 15);
  SetScale(1.0f, 1.0f);

  if (iLevelCompleted == 1) {
    DrawBlackVeil(40.0f, 40.0f, w - 80.0f, h - 80.0f, 0.5f);
    SpriteBank.QDraw("LEVELCOMPLETED", static_cast<float>(width / 2), 95.0f, 0);
    DrawText("Crystals Collected. . . . . . . . . . . ." + crystals, 50.0f, 150.0f);
    DrawText("Moves Made. . . . . . . . . . . . . . . ." + std::to_string(iMovesMade), 50.0f, 200.0f);
    if (iNewHiscore == 1) {
      DrawText("NEW HISCORE!", 50.0f, 250.0f);
    } else {
      DrawText(NotABestReason(), 50.0f, 250.0f);
    }
    if (completionPar > 0)
      DrawText("Par. . . . . . . . . . . . . . . . . . . . . . . ." + std::to_string(completionPar), 50.0f,
               300.0f);
    MenuButton.Render("WATCH SOLUTION", static_cast<float>(width / 2), kCompletedWatchY, kCompletedWatchSlot);
    MenuButton.Render("CONTINUE", static_cast<float>(width / 2), 525.0f, 0);
  }

  if (iPaused == 1) {
    DrawBlackVeil(0.0f, 0.0f, w, h, 0.3f);
    const std::string paused = "-Game Paused-";
    DrawText(paused, static_cast<float>(width / 2 - TextWidth(paused) / 2), 50.0f);
    MenuButton.Render("RESTART LEVEL", static_cast<float>(width / 2), 200.0f, 1);
    MenuButton.Render("QUIT TO MENU", static_cast<float>(width / 2), 250.0f, 2);
    MenuButton.Render("HINT", static_cast<float>(width / 2), kHintButtonY, kHintSlot);
    MenuButton.Render("RETURN TO GAME", static_cast<float>(width / 2), 350.0f, 3);
    MenuButton.Render("WATCH SOLUTION", static_cast<float>(width / 2), kPauseWatchY, kPauseWatchSlot);
    SetScale(0.8f, 0.8f);
    DrawText(kHelpLine, static_cast<float>(width / 2) - 0.8f * static_cast<float>(TextWidth(kHelpLine) / 2),
             kHelpLineY);
    SetScale(1.0f, 1.0f);
  }

  UpdateInfo();
  TSTICKFADE::Render();
  return 0;
}

int TTESTSTATE::ShowInfo(const std::string& text) {
  PlayWorldFrame();
  iShowInfo = 1;
  strInfoLines.fill("|");
  std::string rest = text;
  for (int line = 0; line < kInfoLines; ++line) {
    const std::size_t bar = rest.substr(0, kInfoLineSearch).find('|');
    if (bar == std::string::npos) continue;
    strInfoLines[line] = rest.substr(0, bar + 1);
    rest.erase(0, bar + 1);
  }
  return 0;
}

int TTESTSTATE::UpdateInfo() {
  if (iShowInfo == 0) return 0;
  const int width = GraphicsWidth();
  const int height = GraphicsHeight();
  SetColor(0, 0, 0);
  SetAlpha(0.65f);
  DrawRect(40.0f, 40.0f, static_cast<float>(width - 80), static_cast<float>(height - 80));
  SetAlpha(1.0f);
  for (int i = 0; i < kInfoLines; ++i) {
    if (i == 0) {
      SetColor(255, 255, 100);
    } else {
      SetColor(255, 255, 255);
    }
    // A line keeps its closing "|" as a separator; only the text is drawn.
    std::string line = strInfoLines[i];
    if (!line.empty() && line.back() == '|') line.pop_back();
    if (line.empty()) continue;
    DrawText(line, static_cast<float>(width / 2 - TextWidth(line) / 2), static_cast<float>(50 + 30 * i));
  }
  const float centreX = static_cast<float>(width / 2);
  if (MenuButton.Update(centreX, 525.0f, 0) == 2) {
    iShowInfo = 0;
  } else if (KeyHit(vk::Enter) != 0) {
    iShowInfo = 0;
    SoundBank.PlaySoundFX("BUTTON_SELECT");
  }
  MenuButton.Render("CONTINUE", centreX, 525.0f, 0);
  return 0;
}
