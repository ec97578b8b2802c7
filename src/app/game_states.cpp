#include "app/game_states.h"

#include "frontend/level_pack_selection.h"
#include "frontend/level_selection.h"
#include "frontend/menu_button.h"
#include "frontend/menu_state.h"
#include "frontend/star_dust.h"
#include "levels/level_grid.h"
#include "levels/map_editor_state.h"
#include "levels/test_state.h"
#include "media/stick_fade.h"
#include "world/game_object.h"

void CreateGameGlobals() {
  // Each subsystem resets its globals here, in this order: liGameObjects,
  // liGlobalBackUps, liDoors; iFireworkTimer; strInfoLines; iMapGrid;
  // strPaletteIDs; strLevelFiles, strLevelHiscores, strPackNames,
  // strPackAuthors; liEmitters, liStarDust.
  TGAMEOBJECT::RemoveAll();
  ResetTestStateGlobals();
  ResetLevelGrid();
  ResetMapEditor();
  ResetLevelSelectionGlobals();
  ResetLevelPackSelectionGlobals();
  ResetStarDust();
  ResetMenuGlobals();
  ResetStickFade();
}

void CreateGameStates() {
  TTESTSTATE::Create();
  TMAPEDITORSTATE::Create();
  TMENUSTATE::Create();
  TLEVELSELECTION::Create();
  TLEVELPACKSELECTION::Create();
}

void CreateStarDustEmitter() { TSTARDUST::Create(); }

void CreateMenuButton() {
  MenuButton = TBUTTON::Create("BUTTON_IDLE", "BUTTON_HOOVER", "BUTTON_HOOVER", "BUTTON_SELECT");
}
