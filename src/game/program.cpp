/*
 * Resets the shell's and the game's globals, creates the states, opens the menu and runs the game.
 * The globals come first, because the states are created on top of them.
 */
#include "game/program.h"

#include <string>

#include "app/app.h"
#include "files/data_paths.h"
#include "game/game.h"
#include "game/game_states.h"
#include "media/pointer.h"
#include "media/sound_bank.h"
#include "media/sprite_bank.h"
#include "platform/platform.h"
#include "screens/screen_names.h"

int ProgramMain(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--debug") EnableDebugLog(true);
  }

  // The shell's globals.
  ResetAppGlobals();
  ResetPointer();
  SpriteBank = std::move(*TSPRITEBANK::Create());
  SoundBank = std::move(*TSOUNDBANK::Create());
  iSliceStart = Millisecs();

  CreateGameGlobals();

  Game = TGAME();
  Game.strSettingsFile = SettingsFilePath();
  GameFont = 0;

  try {
    CreateGameStates();

    SetWindowTitle("Tibbit Glenrow 2");
    SwitchState(screen::kMenu);
    Game.Execute();
  } catch (const ProgramExit& exit) {
    // A ProgramExit thrown inside the try block ends the program with its own status instead of 0.
    return exit.status;
  }
  return 0;
}
