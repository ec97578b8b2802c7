// Names of the keys the game reads, as SDL names them ("Up", "Right Shift",
// "Backspace", "A"): what a settings file stores for a key and what the game
// shows the player. One table serves both directions.
#pragma once

#include <string>

// The name of a virtual-key code; "" for a key without one.
std::string KeyName(int key);
// The virtual-key code of a name (exact, as KeyName writes it); 0 when unknown.
int KeyFromName(const std::string& name);
