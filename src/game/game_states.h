// Where the game's own pieces meet the shell at program start: the globals of
// the other subsystems, the five states, and the two objects the start-up
// creates after the media are loaded.
#pragma once

// Puts the globals of the game that are objects or arrays back to their start
// values (program start, step two), before the states are created.
void CreateGameGlobals();
// Creates and registers the five states in their fixed order.
void CreateGameStates();
// Start-up, after the font: the star dust emitter, then the shared menu button.
void CreateStarDustEmitter();
void CreateMenuButton();
