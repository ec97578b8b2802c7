// `glenrow analyse`: the figures a level designer judges a level by. For
// each level: par and the fewest moves without the crystals, the positions
// the par search took, the share of reachable positions from which the level
// can no longer be finished, the trap steps on the par solution (a step from
// which one wrong command leaves the level unfinishable), what the par
// solution pushes, rolls and smashes, blocks that never move nor stop
// anything, the mechanics it uses, and its largest room overlap with any
// other shipped level.
#pragma once

#include <string>
#include <vector>

#include "levels/level_text.h"

// The overlap of two rooms: open cells (not wall, not void) that agree in
// their ground, target tile, door and key at the best shift of one over the
// other, as a share of the larger room's open cells (0 to 1).
double RoomOverlap(const LevelData& a, const LevelData& b);

int RunAnalyseCommand(const std::vector<std::string>& args);
