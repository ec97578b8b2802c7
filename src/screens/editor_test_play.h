// Test-play from the editor: level play runs the editor's level as it stands
// (its info box first) and hands back to the editor with the level exactly
// as it was, telling how a finished run went. Level play asks here where to
// go and what to rebuild while a test-play runs.
#pragma once

#include <string>

bool TestPlayActive();
// From the editor: builds the level, shows its info box and switches to play.
void StartTestPlay();
// R or RESTART LEVEL in a test-play: the editor's level again.
void RebuildTestPlayLevel();
// Back to the editor with its level as it was; a finished run's moves and
// crystals are shown there.
void EndTestPlay(bool finished, int moves, int crystals, int crystalsTotal);
