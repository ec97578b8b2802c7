// The sounds of play: the events of a frame of the world turned into effects,
// each sound at most once a frame.
#pragma once

#include <vector>

#include "world/world_step.h"

// Plays the effects of a frame's events: a step, a push, a slide on ice, a
// boulder starting to roll, a door opening, a target tile covered, an undo,
// and the level completed when completedNow. Target and door sounds keep
// quiet before the first move and while the tiles catch up after an undo:
// they only find then what was already so.
void PlayWorldSounds(const std::vector<WorldEvent>& events, bool completedNow);
// Forgets an undo's quiet frames (a new level).
void ResetWorldSounds();
