/*
 * Swaps the editor's level for a playable one and back again. StartTestPlay keeps a snapshot,
 * RebuildTestPlayLevel refills the grid from it, and EndTestPlay restores it. The snapshot is
 * overwritten by the next start.
 */
#include "screens/editor_test_play.h"

#include "media/stick_fade.h"
#include "screens/editor_history.h"
#include "screens/map_editor_state.h"
#include "screens/screen_names.h"
#include "screens/test_state.h"
#include "world/game_object.h"

namespace {

bool active = false;
// The editor's level, name and selection when the test-play began.
EditorSnapshot kept;
int keptLayer = 0;
int keptCode = 1;

}  // namespace

bool TestPlayActive() { return active; }

void StartTestPlay() {
  kept = CurrentEditorSnapshot();
  keptLayer = iSelectedLayer;
  keptCode = iSelectedCode;
  active = true;
  TGAMEOBJECT::RemoveAll();
  TMAPEDITORSTATE::PlayCurrentMap();
  iPaused = -1;
  iLevelCompleted = 0;
  iNewHiscore = 0;
  iShowInfo = 0;
  if (!kept.level.startText.empty()) TTESTSTATE::ShowInfo(kept.level.startText);
  FadeToState(screen::kPlay);
}

void RebuildTestPlayLevel() {
  // Refilled from the snapshot before the map is built, since the grid may no longer match it;
  // StartTestPlay skips this because it starts from the editor's own level.
  LevelDataToGrid(kept.level);
  TMAPEDITORSTATE::PlayCurrentMap();
}

void EndTestPlay(bool finished, int moves, int crystals, int crystalsTotal) {
  active = false;
  RestoreEditorSnapshot(kept);
  // Set after the restore, so the kept layer and code have the last word.
  iSelectedLayer = keptLayer;
  iSelectedCode = keptCode;
  SwitchState(screen::kEditor);
  if (finished) {
    SetEditorMessage({"Test play finished in " + std::to_string(moves) + (moves == 1 ? " move" : " moves") +
                      ", crystals " + std::to_string(crystals) + " of " + std::to_string(crystalsTotal)});
  } else {
    SetEditorMessage({"Back from test play"});
  }
}
