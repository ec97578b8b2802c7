#include "game/game_states.h"

#include "levels/hiscore.h"
#include "levels/level_grid.h"
#include "media/star_dust.h"
#include "media/stick_fade.h"
#include "screens/level_pack_selection.h"
#include "screens/level_selection.h"
#include "screens/map_editor_state.h"
#include "screens/menu_button.h"
#include "screens/menu_state.h"
#include "screens/test_state.h"
#include "world/game_object.h"

void CreateGameGlobals() {
  // Each subsystem resets its globals here, in this order: liGameObjects,
  // liGlobalBackUps, liDoors; iFireworkTimer; strInfoLines; iMapGrid;
  // strPaletteIDs; strLevelFiles, strLevelHiscores, strPackNames,
  // strPackAuthors; liEmitters, liStarDust.
  TGAMEOBJECT::RemoveAll();
  ResetTestStateGlobals();
  ResetLevelGrid();
  ResetUnsavedHiscores();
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
