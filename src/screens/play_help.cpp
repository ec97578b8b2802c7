#include "screens/play_help.h"

#include <cmath>
#include <memory>
#include <optional>

#include "app/key_bindings.h"
#include "files/data_paths.h"
#include "levels/pars.h"
#include "media/sound_bank.h"
#include "media/sprite_bank.h"
#include "platform/platform.h"
#include "running/running_level.h"
#include "screens/game_options.h"
#include "screens/level_selection.h"
#include "screens/play_input.h"
#include "screens/play_statistics.h"
#include "world/game_object.h"

PlayHelpGlobals gPlayHelp;

namespace {

// The level being played in the solver's terms, and its known solution.
struct LevelHelp {
  solver::Grid grid;
  std::unique_ptr<solver::Level> level;
  std::optional<solver::KnownSolution> known;
  std::string pack;
  std::string file;
  // Whether the worker was set to learn the level from its start: within a
  // small cap as the level is played, so that most levels are learnt before
  // the first request off the known solution, and in full once such a
  // request is made (on the largest levels that takes seconds and a few
  // hundred MB, which a player who never asks should not pay).
  bool learning = false;
  bool learningFully = false;
};

std::optional<LevelHelp> help;
// What the current request is for; answers to older tickets are dropped.
enum class Asked { Nothing, Hint, Watch, Check };
Asked asked = Asked::Nothing;
bool hintWanted = false;
bool watchWanted = false;
int ticket = 0;
solver::RestState askedFrom;
bool positionShown = false;  // the hint text belongs to shownAt
solver::RestState shownAt;
std::string watchCommands;
std::size_t watchNext = 0;
// The moves watched are the player's own best, not a solution of the game's.
bool watchingOwnBest = false;
int arrowPulse = 0;
// The dead-end check: the position checked last (or being checked), the one
// the notice speaks of, and whether its sound was heard since the level was
// last known to be finishable.
bool positionChecked = false;
solver::RestState checkedAt;
solver::RestState noticeAt;
bool deadEndHeard = false;

const std::string& CurrentLevelFileName() { return ListEntry(strLevelFiles, iCurrentLevel); }

// The level as played now, with its known solution validated in the model
// (the solution file may be older than the level: then it is not used).
LevelHelp& CurrentHelp() {
  const solver::Grid grid = solver::GridOfMap();
  if (!help || help->grid.code != grid.code || help->pack != strCurrentPack ||
      help->file != CurrentLevelFileName()) {
    help.emplace();
    help->grid = grid;
    help->level = std::make_unique<solver::Level>(grid);
    help->pack = strCurrentPack;
    help->file = CurrentLevelFileName();
    const std::string commands = ReadKnownSolution(help->pack, help->file);
    if (!commands.empty()) help->known = solver::KnownSolution::Follow(grid, commands);
  }
  return *help;
}

bool LevelAtRest() {
  for (const auto& object : liGameObjects)
    if (object->iState != 0 || !object->liMoveQue.empty()) return false;
  return true;
}

// Whether two resting states show the same position (facing and the tiles'
// check phase aside).
bool SamePosition(const solver::RestState& a, const solver::RestState& b) {
  if (a.player.x != b.player.x || a.player.y != b.player.y || a.objects.size() != b.objects.size())
    return false;
  for (std::size_t i = 0; i < a.objects.size(); ++i) {
    if (a.objects[i].visible != b.objects[i].visible) return false;
    if (a.objects[i].visible && (a.objects[i].x != b.objects[i].x || a.objects[i].y != b.objects[i].y))
      return false;
  }
  return a.keysCollected == b.keysCollected && a.crystalsCollected == b.crystalsCollected;
}

std::optional<solver::RestState> CurrentPosition() {
  if (liGameObjects.empty()) return std::nullopt;
  return solver::RestStateOfObjects(*CurrentHelp().level);
}

int DirectionOf(char command) {
  for (int d = 0; d < 4; ++d)
    if (solver::kCommandLetters[d] == command) return d;
  return -1;
}

std::string MovesText(int moves) { return std::to_string(moves) + (moves == 1 ? " move" : " moves"); }

void ClearDeadEndNotice() { strDeadEndText.clear(); }

}  // namespace

void NoteUndo() {
  // The player stepped back: a dead end reached again is heard again.
  deadEndHeard = false;
}

namespace {

void ClearHintDisplay() {
  iHintArrowFrames = 0;
  iHintDirection = -1;
  strHintText.clear();
  positionShown = false;
}

void ShowHint(const solver::Hint& hint, const solver::RestState& at) {
  ClearHintDisplay();
  positionShown = true;
  shownAt = at;
  switch (hint.verdict) {
    case solver::Hint::Verdict::Finish:
      iHintDirection = hint.next;
      iHintArrowFrames = hint.next >= 0 ? kHintArrowFrames : 0;
      arrowPulse = 0;
      if (hint.allCrystals) {
        strHintText = MovesText(hint.remaining) + " to go, all crystals";
      } else if (hint.crystalsUnsettled) {
        strHintText = MovesText(hint.remaining) + " to go; a way with every crystal was not found";
      } else {
        strHintText = MovesText(hint.remaining) + " to go, without every crystal";
      }
      break;
    case solver::Hint::Verdict::DeadEnd:
      if (!deadEndHeard) SoundBank.PlaySoundFX("DEAD_END");
      deadEndHeard = true;
      strHintText = "This can no longer be finished: undo (" + ActionKeyName(Action::Undo) +
                    ") or restart (" + ActionKeyName(Action::Restart) + ")";
      break;
    case solver::Hint::Verdict::GaveUp:
      strHintText = "Too many ways from here: the search gave up without an answer";
      break;
    case solver::Hint::Verdict::TooLarge:
      strHintText = "Too large to decide here: the search ran out of memory";
      break;
    case solver::Hint::Verdict::Cancelled:
      break;
  }
}

void ShowCheck(const solver::Hint& hint, const solver::RestState& at);

// Hands a search to the worker, or answers at once from the known solution.
void Ask(Asked what, const solver::RestState& from) {
  LevelHelp& level = CurrentHelp();
  if (level.known) {
    if (const auto hint = level.known->HintAt(from)) {
      if (what == Asked::Hint) ShowHint(*hint, from);
      if (what == Asked::Watch) {
        watchCommands = hint->commands;
        watchNext = 0;
      }
      if (what == Asked::Check) ShowCheck(*hint, from);
      return;
    }
  }
  asked = what;
  askedFrom = from;
  iHintThinking = what == Asked::Hint ? 1 : 0;
  // A check in the background has a small budget: it says nothing when it runs out.
  PlayHintWorker().Ask(level.grid, from, ++ticket,
                       what == Asked::Check ? kDeadEndCheckStates : solver::kHintStateCap);
  // The checks after every move do not start the full learning.
  if (what != Asked::Check && !level.learningFully) {
    level.learningFully = true;
    PlayHintWorker().Prepare(level.grid, level.level->InitialState(), solver::kPrepareStateCap);
  }
}

// What a background check found: a calm notice when the level (or every
// crystal) is out of reach, with the sound once.
void ShowCheck(const solver::Hint& hint, const solver::RestState& at) {
  const std::string undo = ActionKeyName(Action::Undo) + " undoes";
  const bool dead = hint.verdict == solver::Hint::Verdict::DeadEnd;
  const bool crystalsLost = hint.verdict == solver::Hint::Verdict::Finish && !hint.allCrystals &&
                            !hint.crystalsUnsettled &&
                            at.crystalsCollected < static_cast<int>(iCrystalsTotal);
  if (hint.verdict == solver::Hint::Verdict::Finish && hint.allCrystals) deadEndHeard = false;
  if (!dead && !crystalsLost) return;
  noticeAt = at;
  strDeadEndText =
      dead ? "This can no longer be finished: " + undo : "Not every crystal can still be had: " + undo;
  if (dead && !deadEndHeard) SoundBank.PlaySoundFX("DEAD_END");
  if (dead) deadEndHeard = true;
}

// After every move, once the level rests at a position not checked yet.
void CheckPosition() {
  if (iDeadEndNotice == 0 || asked != Asked::Nothing || hintWanted || !LevelAtRest()) return;
  const auto now = CurrentPosition();
  if (!now || (positionChecked && SamePosition(*now, checkedAt))) return;
  const bool first = !positionChecked;
  positionChecked = true;
  checkedAt = *now;
  // The level as it starts is not checked: the player has not moved yet.
  if (first && SamePosition(*now, CurrentHelp().level->InitialState())) return;
  Ask(Asked::Check, *now);
}

void TakeAnswer() {
  if (asked == Asked::Nothing) return;
  int answered = 0;
  const auto hint = PlayHintWorker().Take(&answered);
  if (!hint || answered != ticket) return;
  const Asked what = asked;
  asked = Asked::Nothing;
  iHintThinking = 0;
  const auto now = CurrentPosition();
  // The player has moved on since: the answer is for a position left behind.
  if (!now || !SamePosition(*now, askedFrom)) return;
  if (what == Asked::Hint) {
    ShowHint(*hint, askedFrom);
    // The hint settled this position: no check of it follows.
    positionChecked = true;
    checkedAt = askedFrom;
  }
  if (what == Asked::Check) ShowCheck(*hint, askedFrom);
  if (what == Asked::Watch) {
    if (hint->verdict == solver::Hint::Verdict::Finish) {
      watchCommands = hint->commands;
      watchNext = 0;
    } else {
      iWatching = 0;
      strHintText = "No solution to show from here";
    }
  }
}

// Any key or click hands the level back to the player.
bool PlayerTookOver() {
  bool took = !KeyHitsInOrder().empty();
  for (const int button : {kMouseLeft, kMouseRight, kMouseMiddle}) took = MouseHit(button) != 0 || took;
  if (took) {
    FlushKeys();
    FlushMouse();
  }
  return took;
}

void FeedWatchedSolution() {
  if (PlayerTookOver()) {
    iWatching = 0;
    watchWanted = false;
    if (asked == Asked::Watch) PlayHintWorker().Cancel();
    asked = Asked::Nothing;
    return;
  }
  if (watchWanted || asked == Asked::Watch || !LevelAtRest()) return;
  if (watchNext >= watchCommands.size()) {
    iWatching = 0;
    return;
  }
  // Given at the first frame of rest, as a held key walks: walking speed.
  iScriptedMove = DirectionOf(watchCommands[watchNext++]);
}

const TGAMEOBJECT* ThePlayer() {
  for (auto it = liGameObjects.rbegin(); it != liGameObjects.rend(); ++it)
    if ((*it)->kind == Kind::Player) return it->get();
  return nullptr;
}

// A line of text on a dark band at the top of the screen.
void DrawBanner(const std::string& text) {
  const float width = static_cast<float>(GraphicsWidth());
  SetColor(0, 0, 0);
  SetAlpha(0.55f);
  DrawRect(0.0f, 0.0f, width, 34.0f);
  SetAlpha(1.0f);
  SetColor(255, 255, 160);
  SetScale(0.8f, 0.8f);
  DrawText(text, width / 2.0f - 0.8f * static_cast<float>(TextWidth(text)) / 2.0f, 6.0f);
  SetScale(1.0f, 1.0f);
  SetColor(255, 255, 255);
}

}  // namespace

solver::HintWorker& PlayHintWorker() {
  static solver::HintWorker worker;
  return worker;
}

void RequestHint() {
  if (iWatching != 0) return;
  CountHint();
  ClearHintDisplay();
  hintWanted = true;
}

void StartWatching() {
  ResetPlayHelp();
  iWatching = 1;
  iWatchedRun = 1;
  watchWanted = true;
  watchCommands.clear();
  watchNext = 0;
}

void StartWatchingMoves(const std::string& commands) {
  StartWatching();
  watchWanted = false;
  watchingOwnBest = true;
  watchCommands = commands;
}

void ResetPlayHelp() {
  PlayHintWorker().Cancel();
  watchingOwnBest = false;
  help.reset();  // the level or its solution file may change before the next run
  asked = Asked::Nothing;
  hintWanted = false;
  watchWanted = false;
  gPlayHelp = PlayHelpGlobals{};
  watchCommands.clear();
  watchNext = 0;
  iScriptedMove = -1;
  ClearHintDisplay();
  positionChecked = false;
  deadEndHeard = false;
}

void UpdatePlayHelp() {
  if (!help) CurrentHelp();
  // The worker learns the level in the background from its first frame, so
  // that even the first request off the known solution finds it learnt.
  if (!help->learning) {
    help->learning = true;
    // A level whose learning takes seconds is learnt once: the game ships
    // what its longest levels teach, and keeps on disk what others taught
    // to read it back on the next play.
    PlayHintWorker().ReadLearningFrom(ShippedFile("Media/Hints/"));
    PlayHintWorker().KeepLearningIn(LearntHintsFolder());
    PlayHintWorker().Prepare(help->grid, help->level->InitialState(), solver::kPrepareAtStartStateCap);
  }
  TakeAnswer();
  if (iWatching != 0) {
    if (watchWanted && LevelAtRest()) {
      watchWanted = false;
      if (const auto from = CurrentPosition()) {
        Ask(Asked::Watch, *from);
      } else {
        iWatching = 0;
      }
    }
    if (iWatching != 0) FeedWatchedSolution();
    return;
  }
  if (hintWanted && LevelAtRest()) {
    hintWanted = false;
    // A check of this position gives way to the player's own request.
    if (asked == Asked::Check) asked = Asked::Nothing;
    if (const auto from = CurrentPosition()) {
      Ask(Asked::Hint, *from);
    } else {
      strHintText = "No hint from here";
    }
  }
  if (asked == Asked::Check) {
    // Moved on: the next check replaces this one.
    const auto now = LevelAtRest() ? CurrentPosition() : std::nullopt;
    if (!now || !SamePosition(*now, askedFrom)) asked = Asked::Nothing;
  }
  if (!strDeadEndText.empty()) {
    const auto now = LevelAtRest() ? CurrentPosition() : std::nullopt;
    if (!now || !SamePosition(*now, noticeAt)) ClearDeadEndNotice();
  }
  CheckPosition();
  if (asked == Asked::Hint) {
    // Moved on while the search runs: its answer would be for a position left behind.
    const auto now = LevelAtRest() ? CurrentPosition() : std::nullopt;
    if (!now || !SamePosition(*now, askedFrom)) {
      PlayHintWorker().Cancel();
      asked = Asked::Nothing;
      iHintThinking = 0;
    }
  }
  if (iHintArrowFrames > 0) --iHintArrowFrames;
  ++arrowPulse;
  // A hint belongs to its position: once the player moves on, it goes.
  if (positionShown) {
    const auto now = LevelAtRest() ? CurrentPosition() : std::nullopt;
    if (!now || !SamePosition(*now, shownAt)) ClearHintDisplay();
  }
}

bool RenderPlayHelp() {
  const TGAMEOBJECT* player = ThePlayer();
  if (iHintArrowFrames > 0 && iHintDirection >= 0 && player != nullptr) {
    const float x = player->fXPos + static_cast<float>(iTileSize * solver::kDx[iHintDirection]);
    const float y = player->fYPos + static_cast<float>(iTileSize * solver::kDy[iHintDirection]);
    SetRotation(static_cast<float>(iHintDirection * 90));
    // A dark arrow behind a bright one: an outline that reads on every ground.
    SetAlpha(0.9f);
    SetColor(0, 0, 0);
    SetScale(1.55f, 1.55f);
    SpriteBank.QDraw2("MOVECURSOR", x, y, 0);
    SetAlpha(0.8f + 0.2f * std::sin(static_cast<float>(arrowPulse) * 0.15f));
    SetColor(255, 240, 120);
    SetScale(1.2f, 1.2f);
    SpriteBank.QDraw2("MOVECURSOR", x, y, 0);
    SetScale(1.0f, 1.0f);
    SetRotation(0.0f);
    SetColor(255, 255, 255);
    SetAlpha(1.0f);
  }
  if (!strHintText.empty()) {
    DrawBanner(strHintText);
  } else if (!strDeadEndText.empty() && iWatching == 0) {
    DrawBanner(strDeadEndText);
  } else if (iHintThinking != 0 || (iWatching != 0 && (watchWanted || asked == Asked::Watch))) {
    DrawBanner("thinking...");
  } else if (iWatching != 0) {
    DrawBanner(watchingOwnBest ? "Watching your best: any key takes over"
                               : "Watching the solution: any key takes over");
  } else {
    return false;
  }
  return true;
}
