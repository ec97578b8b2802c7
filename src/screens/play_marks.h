// Cues of play that do not rest on colour alone: a tick on every covered
// target tile (drawn over the crate on it), and with HIGH CONTRAST a darker
// sky behind the level.
#pragma once

// After the clouds, before the level.
void RenderContrastSky();
// After the level's objects.
void RenderCoveredTargetMarks();
