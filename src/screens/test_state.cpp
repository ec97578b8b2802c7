#include "screens/test_state.h"

#include <optional>
#include <string>

#include "app/app.h"
#include "app/key_bindings.h"
#include "levels/hiscore.h"
#include "levels/pars.h"
#include "media/pointer.h"
#include "media/sound_bank.h"
#include "media/sprite_bank.h"
#include "media/star_dust.h"
#include "media/stick_fade.h"
#include "platform/platform.h"
#include "screens/best_replay.h"
#include "screens/editor_test_play.h"
#include "screens/frame_caches.h"
#include "screens/game_options.h"
#include "screens/level_selection.h"
#include "screens/map_editor_state.h"
#include "screens/menu_button.h"
#include "screens/play_bar_buttons.h"
#include "screens/play_help.h"
#include "screens/play_input.h"
#include "screens/play_marks.h"
#include "screens/play_overlays.h"
#include "screens/play_pointer.h"
#include "screens/play_sounds.h"
#include "screens/play_statistics.h"
#include "screens/play_top_bar.h"
#include "screens/play_view.h"
#include "screens/screen_names.h"
#include "screens/tap_memory.h"
#include "world/game_object.h"

TestStateGlobals gTestState;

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
// The moves of the player's best of this level, checked on its file; "" none.
std::string completionBestMoves;

// WATCH YOUR BEST stands right of the line under the figures (a new best or
// why the run is none), clear of its text and of the buttons below.
constexpr float kWatchBestX = 592.0f;
float CompletionNoteY() { return 150.0f + 50.0f * (completionPar > 0 ? 3.0f : 2.0f); }
float WatchBestY() { return CompletionNoteY() + 14.0f; }

// Leaves the running level: the fade starts and no completion, score, hint or
// watched solution is pending.
void EndLevelRun() {
  StorePlayStatistics();
  ForgetRunMoves();
  ResetBarButtons();
  ResetPlayInput();
  ResetPlayHelp();
  ForgetTaps();
  ResetWorldSounds();
  CancelPointerWalk();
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
  ReturnToLevelSelection();
}

// Esc, "MENU" or "RETURN TO GAME".
void TogglePause() {
  ForgetTaps();
  iPaused = -iPaused;
  ResetPointer();
  FlushMouse();
  FlushKeys();
}

constexpr float kHelpLineY = 480.0f;

int CloudWidth(int& height) {
  height = 0;
  const TSPRITE* cloud = SpriteBank.GetSprite("CLOUD2");
  if (cloud == nullptr) return 0;
  height = ImageHeight(cloud->Image);
  return ImageWidth(cloud->Image);
}

const std::string& CurrentLevelName() { return ListEntry(strLevelFiles, iCurrentLevel); }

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
  // The best to watch: this run when it is the new best, else the one stored.
  std::optional<std::string> bestMoves;
  if (TestPlayActive()) {
    // An editor's level as it stands has no best.
  } else if (iNewHiscore == 1) {
    if (const auto run = RunMoves()) bestMoves = MovesThatFinish(strCurrentLevelFile, *run, iMovesMade);
  } else {
    bestMoves = WatchableBest(strCurrentPack, CurrentLevelName(), strCurrentLevelFile);
  }
  completionBestMoves = bestMoves.value_or("");
}

// One frame of the world: one step, or two when walking fast (each step
// exactly as at the normal speed, so moves, replays and bests are the same).
void PlayWorldSteps() {
  const int steps = iFastWalk != 0 ? 2 : 1;
  for (int step = 0; step < steps && iLevelCompleted == 0; ++step) {
    WatchTaps();
    const int movesBefore = iMovesMade;
    const std::vector<WorldEvent> events = PlayWorldFrame();
    RecordRunMoves(events);
    const int completedBefore = iLevelCompleted;
    CheckCompletion();
    PlayWorldSounds(events, completedBefore == 0 && iLevelCompleted != 0);
    // The player's own figures: the game's moves in a watched solution are not counted.
    if (iWatching == 0) {
      CountMoves(iMovesMade - movesBefore);
      for (const WorldEvent& e : events)
        if (e.type == WorldEventType::Undone && e.dir >= 0) {
          CountUndos(1);
          NoteUndo();
        }
    }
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

// The level from the start, the player's best played again.
void WatchBest(const std::string& moves) {
  RestartLevel(true);
  StartWatchingMoves(moves);
}

// Out of the pause menu with a hint on its way.
void HintFromPause() {
  TogglePause();
  RequestHint();
}

// Two bursts now and then, inside the completion panel.
void LaunchFireworks() {
  ++iFireworkTimer;
  if (iFireworkTimer < iFireworkDelay) return;
  iFireworkTimer = 0;
  const PanelRect panel = OverlayPanel(PlayOverlay::Completed);
  for (const char* colour : {"YELLOW", "WHITE"}) {
    strStarColor = colour;
    float x = 0.0f;
    float y = 0.0f;
    SparklePoint(panel, x, y);
    TSTARDUST::Emit(x, y, 0);
  }
}

// A new best is stored when the player goes on from the completion screen.
// One that cannot be written stays for this run, and the player is told.
void StoreNewBest() {
  if (iNewHiscore != 1) return;
  if (const auto stored = StoreHiscore(strCurrentPack, CurrentLevelName(), iMovesMade); !stored) {
    Notify("Could not save your best score: " + stored.message());
    FlushKeys();
    FlushMouse();
  }
  // Its moves beside it, to be watched again (moves that cannot be written
  // only cost that: the debug log tells).
  if (const auto moves = RunMoves()) (void)StoreBestMoves(strCurrentPack, CurrentLevelName(), *moves);
  TLEVELSELECTION::LoadHiscores();
}

// The run is kept (a new best stored, the next level unlocked) before the
// completion screen is left by either way.
void KeepCompletedRun() {
  StoreNewBest();
  EndLevelRun();
  if (iLevelsUnlocked - 1 == iCurrentLevel) ++iLevelsUnlocked;
}

void ContinueAfterCompletion() {
  if (TestPlayActive()) {
    // A finished test-play goes back to the editor with its figures.
    const int moves = iMovesMade;
    const int crystals = iCrystalsCollected;
    const int crystalsTotal = iCrystalsTotal;
    EndLevelRun();
    EndTestPlay(true, moves, crystals, crystalsTotal);
    return;
  }
  KeepCompletedRun();
  ReturnToLevelSelection();
}

// "NEXT LEVEL" or N: the pack's next level with its info box; after the last
// level (or when the next cannot be opened) the list, as CONTINUE does.
void NextLevel() {
  if (TestPlayActive()) {
    ContinueAfterCompletion();
    return;
  }
  const int next = iCurrentLevel + 1;
  KeepCompletedRun();
  if (next < iLevelCount && next < iLevelsUnlocked && StartLevelOfPack(next)) return;
  ReturnToLevelSelection();
}

// The status bar, drawn opaque so no tile shows through it.
void RenderStatusBar(float w, float h) {
  SetColor(14, 18, 34);
  DrawRect(0.0f, h - 32.0f, w, 32.0f);
  SetColor(255, 255, 255);
  DrawLine(0.0f, h - 33.0f, w, h - 33.0f);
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
  MenuButton.Render("MENU", 650.0f, 585.0f, kMenuSlot);
  SetScale(1.0f, 1.0f);
}

void RenderCompletionScreen() {
  const PanelRect panel = OverlayPanel(PlayOverlay::Completed);
  DrawPanel(panel);
  const float centreX = static_cast<float>(GraphicsWidth() / 2);
  if (iWatchedRun != 0) {
    // The game played this one: no congratulations for the player.
    const std::string shown = "Solution shown";
    SetColor(255, 255, 160);
    SetScale(1.5f, 1.5f);
    DrawText(shown, centreX - 0.75f * static_cast<float>(TextWidth(shown)),
             95.0f - 0.75f * static_cast<float>(TextHeight(shown)));
    SetScale(1.0f, 1.0f);
    SetColor(255, 255, 255);
  } else {
    SpriteBank.QDraw("LEVELCOMPLETED", centreX, 95.0f, 0);
  }
  std::vector<CompletionFigure> figures = {
      {"Crystals Collected. . . . . . . . . . . .",
       std::to_string(iCrystalsCollected) + " of " + std::to_string(iCrystalsTotal)},
      {"Moves Made. . . . . . . . . . . . . . . .", std::to_string(iMovesMade)},
  };
  if (completionPar > 0) figures.push_back({"Par.", std::to_string(completionPar)});
  RenderCompletionFigures(figures, 150.0f, 50.0f);
  const float noteY = CompletionNoteY();
  if (iNewHiscore == 1) {
    SetColor(255, 230, 90);
    DrawText("NEW HISCORE!", 50.0f, noteY);
    SetColor(255, 255, 255);
  } else {
    SetScale(0.85f, 0.85f);
    DrawText(NotABestReason(), 50.0f, noteY);
    SetScale(1.0f, 1.0f);
  }
  RenderOverlayButtons(PlayOverlay::Completed);
  if (!completionBestMoves.empty())
    MenuButton.Render("WATCH YOUR BEST", kWatchBestX, WatchBestY(), kWatchBestSlot);
  RenderStarDustInside(panel);
}

void RenderPauseMenu() {
  DrawPanel(OverlayPanel(PlayOverlay::Paused));
  const int width = GraphicsWidth();
  const std::string paused = "-Game Paused-";
  DrawText(paused, static_cast<float>(width / 2 - TextWidth(paused) / 2), 50.0f);
  RenderOverlayButtons(PlayOverlay::Paused);
  const std::string help = PauseHelpLine();
  SetScale(0.8f, 0.8f);
  DrawText(help, static_cast<float>(width / 2) - 0.8f * static_cast<float>(TextWidth(help) / 2), kHelpLineY);
  SetScale(1.0f, 1.0f);
}

// The info box's button and Enter, in the update step.
void UpdateInfoBox() {
  if (UpdateOverlayButtons(PlayOverlay::Info) == kContinueSlot) {
    iShowInfo = 0;
  } else if (KeyHit(vk::Enter) != 0) {
    iShowInfo = 0;
    SoundBank.PlaySoundFX("BUTTON_SELECT");
  }
}

// The completion screen's keys and buttons: Enter or Space go on, N plays the next level.
void UpdateCompletionScreen() {
  if (KeyHit(vk::Enter) != 0 || KeyHit(vk::Space) != 0) {
    ContinueAfterCompletion();
    return;
  }
  if (KeyHit(kNextLevelKey) != 0) {
    NextLevel();
    return;
  }
  // Above the other buttons, so first in the keyboard's order; its key only
  // while no action of play has been put on it.
  if (!completionBestMoves.empty() &&
      ((ActionOfKey(kWatchBestKey) == Action::Count && KeyHit(kWatchBestKey) != 0) ||
       MenuButton.Update(kWatchBestX, WatchBestY(), kWatchBestSlot) == 2)) {
    const std::string moves = completionBestMoves;
    // A new best is kept before it is watched.
    StoreNewBest();
    WatchBest(moves);
    return;
  }
  switch (UpdateOverlayButtons(PlayOverlay::Completed)) {
    case kNextLevelSlot:
      NextLevel();
      break;
    case kCompletedWatchSlot:
      // Watching from the completion screen keeps the run's new best.
      StoreNewBest();
      WatchSolution();
      break;
    case kContinueSlot:
      ContinueAfterCompletion();
      break;
    default:
      break;
  }
}

void UpdatePauseMenu() {
  const int clicked = UpdateOverlayButtons(PlayOverlay::Paused);
  if (clicked == kRestartSlot) {
    RestartLevel(true);
  } else if (clicked == kQuitSlot) {
    QuitToLevelSelection();
  } else if (clicked == kHintSlot) {
    HintFromPause();
  } else if (clicked == kReturnSlot || KeyHit(vk::PadB) != 0) {
    TogglePause();
  } else if (clicked == kPauseWatchSlot) {
    WatchSolution();
  }
}

}  // namespace

// What the keys do around play, shown in the pause menu: the player's own keys.
std::string PauseHelpLine() {
  const char* const dot = " \xB7 ";
  return ActionKeyName(Action::Pause) + ": menu" + dot + ActionKeyName(Action::Undo) + ": undo" + dot +
         ActionKeyName(Action::Redo) + ": redo" + dot + ActionKeyName(Action::Hint) + ": hint" + dot +
         ActionKeyName(Action::Restart) + ": restart";
}

void ResetTestStateGlobals() {
  ResetPlayHelp();
  completionPar = 0;
  completionBest = 0;
  completionBestMoves.clear();
  ForgetRunMoves();
  gTestState = TestStateGlobals{};
}

int TTESTSTATE::Create() {
  RegisterAppState(std::make_unique<TTESTSTATE>(), screen::kPlay);
  return 0;
}

int TTESTSTATE::OnUpdate() {
  UpdatePackMusic();
  // Keys move a focus over the buttons of the pause menu, the info box and the
  // completion screen; in play the arrows walk.
  const PlayOverlay overlay = ShownOverlay();
  BarButton barClicked = BarButton::None;
  if (overlay == PlayOverlay::Paused) {
    ResetBarButtons();
    UpdatePauseMenu();
  } else {
    int cloudHeight = 0;
    fCloudOffset += 1.0f;
    if (fCloudOffset >= static_cast<float>(CloudWidth(cloudHeight))) fCloudOffset = 0.0f;

    if (iLevelCompleted == 0) {
      if (iShowInfo == 0) {
        CountPlayFrame();
        if (iWatching == 0 && ActionHit(Action::Hint)) RequestHint();
        UpdatePlayHelp();
        barClicked = UpdateBarButtons();
        if (barClicked == BarButton::Undo) {
          CancelPointerWalk();
          iUndoRequested = 1;
        }
        if (barClicked == BarButton::Hint && iWatching == 0) RequestHint();
        if (iWatching == 0) UpdatePointerWalk();
        PlayWorldSteps();
      } else {
        ResetBarButtons();
        UpdateInfoBox();
        CheckCompletion();
      }
      UpdatePlayView(ActionDown(Action::LookAround) || MouseDown(kMouseRight));
    } else {
      ResetBarButtons();
      LaunchFireworks();
      UpdateCompletionScreen();
    }
    if (KeyHit(BoundKey(Action::Restart)) != 0 && strActiveState == screen::kPlay) RestartLevel(false);
    if (barClicked == BarButton::Restart) RestartLevel(true);
  }

  if (KeyHit(BoundKey(Action::Pause)) != 0 && iLevelCompleted == 0 && iShowInfo == 0) {
    // Esc from a test-play goes straight back to the editor.
    if (TestPlayActive() && iPaused < 1) {
      QuitToLevelSelection();
    } else {
      TogglePause();
    }
  }

  SetScale(0.8f, 0.8f);
  if (MenuButton.Update(650.0f, 585.0f, kMenuSlot) == 2 && iLevelCompleted == 0 && iShowInfo == 0)
    TogglePause();
  SetScale(1.0f, 1.0f);

  if (!MouseDown(kMouseLeft) && !MouseDown(kMouseRight)) FlushMouse();

  TPARTICLEEMITTER::UpdateAll();
  return 1;
}

ButtonFrame TTESTSTATE::Buttons() {
  // Keys move a focus over the buttons of the pause menu, the info box and the
  // completion screen; in play the arrows walk.
  switch (ShownOverlay()) {
    case PlayOverlay::Paused:
      return ButtonFrame{"PAUSED", true, kReturnSlot};
    case PlayOverlay::Completed:
      return ButtonFrame{"COMPLETED", true, kContinueSlot};
    case PlayOverlay::Info:
      return ButtonFrame{"INFO", true, kContinueSlot};
    case PlayOverlay::None:
      break;
  }
  return ButtonFrame{"PLAY", false};
}

int TTESTSTATE::OnRender() {
  const int width = GraphicsWidth();
  const int height = GraphicsHeight();
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);

  RenderClouds(fCloudOffset);
  SetAlpha(1.0f);
  SetColor(255, 255, 255);
  RenderContrastSky();

  const PlayOverlay overlay = ShownOverlay();
  TGAMEOBJECT::RenderAll();
  RenderCoveredTargetMarks();
  // On the completion screen the sparkles belong to its panel (drawn below).
  if (iLevelCompleted == 0) TPARTICLEEMITTER::RenderAll();
  if (iLevelCompleted == 0 && !RenderPlayHelp()) RenderTopBar();
  if (overlay != PlayOverlay::None) DimLevel();
  RenderStatusBar(w, h);
  if (overlay == PlayOverlay::None) RenderBarButtons();

  if (iLevelCompleted == 1) RenderCompletionScreen();
  if (iPaused == 1) RenderPauseMenu();
  UpdateInfo();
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
  // Drawing only: the box's button and Enter are handled in OnUpdate.
  if (iShowInfo == 0) return 0;
  DrawPanel(OverlayPanel(PlayOverlay::Info));
  RenderInfoLines();
  RenderOverlayButtons(PlayOverlay::Info);
  return 0;
}
