#include "app/game_states.h"

#include "frontend/menu_button.h"

void CreateGameGlobals() {
  // Each subsystem resets its globals here, in this order: liGameObjects,
  // liGlobalBackUps, liDoors; iFireworkTimer; strInfoLines; iMapGrid;
  // strPaletteIDs; strLevelFiles, strLevelHiscores, strPackNames,
  // strPackAuthors; liEmitters, liStarDust.
}

void CreateGameStates() {
  // The states register here, in this order: TTESTSTATE, TMAPEDITORSTATE,
  // MENUSTATE, LEVELSELECTION, LEVELPACKSELECTION.
}

void CreateStarDustEmitter() {
  // TSTARDUST::Create() goes here.
}

void CreateMenuButton() {
  MenuButton = TBUTTON::Create("BUTTON_IDLE", "BUTTON_HOOVER", "BUTTON_HOOVER", "BUTTON_SELECT");
}
