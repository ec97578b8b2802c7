// Walking by clicks in level play: a click on a cell Tibbit can reach without
// pushing anything walks him there by the shortest way, one counted move per
// cell as the keys make them; a click on a cell next to him steps that way,
// pushing what lies there as holding the button does.
#pragma once

#include <optional>
#include <string>

// The directions (U R D L) of the shortest walk from the player's cell to the
// cell (x, y) over cells he can enter without pushing; "" when he stands
// there, nullopt when no such walk exists.
std::optional<std::string> WalkTo(float x, float y);
// The level cell under a screen point (the camera taken into account).
void CellAtScreen(int sx, int sy, float& x, float& y);

// Each frame of play, before the objects move: takes a click on the level and
// hands the walk's moves to the player one at a time, each at his next rest.
void UpdatePointerWalk();
// Drops a walk under way (restart, leaving the level, a key of the player's).
void CancelPointerWalk();
// Whether a walk is under way.
bool PointerWalking();
