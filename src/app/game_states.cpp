#include "app/game_states.h"

#include "frontend/menu_button.h"
#include "frontend/star_dust.h"
#include "levels/level_grid.h"
#include "levels/map_editor_state.h"
#include "world/game_object.h"

void CreateGameGlobals() {
  // Each subsystem resets its globals here, in this order: liGameObjects,
  // liGlobalBackUps, liDoors; iFireworkTimer; strInfoLines; iMapGrid;
  // strPaletteIDs; strLevelFiles, strLevelHiscores, strPackNames,
  // strPackAuthors; liEmitters, liStarDust.
  TGAMEOBJECT::RemoveAll();
  ResetLevelGrid();
  ResetMapEditor();
  ResetStarDust();
}

void CreateGameStates() {
  // The states register here, in this order: TTESTSTATE, TMAPEDITORSTATE,
  // MENUSTATE, LEVELSELECTION, LEVELPACKSELECTION.
  TMAPEDITORSTATE::Create();
}

void CreateStarDustEmitter() { TSTARDUST::Create(); }

void CreateMenuButton() {
  MenuButton = TBUTTON::Create("BUTTON_IDLE", "BUTTON_HOOVER", "BUTTON_HOOVER", "BUTTON_SELECT");
}
