#include "game/game_states.h"

#include "levels/hiscore.h"
#include "levels/level_grid.h"
#include "media/star_dust.h"
#include "media/stick_fade.h"
#include "screens/controls_page.h"
#include "screens/game_options.h"
#include "screens/level_pack_selection.h"
#include "screens/level_selection.h"
#include "screens/map_editor_state.h"
#include "screens/menu_button.h"
#include "screens/menu_state.h"
#include "screens/play_bar_buttons.h"
#include "screens/play_input.h"
#include "screens/play_sounds.h"
#include "screens/play_statistics.h"
#include "screens/test_state.h"
#include "world/game_object.h"

void ResetGameGlobals() {
  // In this order: liGameObjects, liGlobalBackUps, liDoors; iFireworkTimer;
  // strInfoLines; iMapGrid; strPaletteIDs; strLevelFiles, strLevelHiscores,
  // strPackNames, strPackAuthors; liEmitters, liStarDust; then the rest.
  TGAMEOBJECT::RemoveAll();
  ResetTestStateGlobals();  // with level play's help
  ResetPlayInput();
  ResetLevelGrid();
  ResetUnsavedHiscores();
  ResetMapEditor();
  ResetLevelSelectionGlobals();
  ResetLevelPackSelectionGlobals();
  ResetStarDust();
  ResetMenuGlobals();
  ResetStickFade();
  ResetGameOptions();  // with the key bindings; the settings file is read after this
  ResetControlsPage();
  ResetBarButtons();
  ResetWorldSounds();
  ResetPlayStatistics();
}

void CreateGameGlobals() { ResetGameGlobals(); }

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
