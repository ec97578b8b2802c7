// Where the game's own pieces meet the shell at program start: the globals of
// the other subsystems, the five states, and the two objects the start-up
// creates after the media are loaded.
#pragma once

// Puts every global of the game's modules (the world, the grid, the media's
// and each screen's) back to its start values: one struct per module, one
// reset each, called here in one place. Used by start-up and by the tests.
void ResetGameGlobals();
// Program start, step two, before the states are created: ResetGameGlobals.
void CreateGameGlobals();
// Creates and registers the five states in their fixed order.
void CreateGameStates();
// Start-up, after the font: the star dust emitter, then the shared menu button.
void CreateStarDustEmitter();
void CreateMenuButton();
