// The sky backdrop of the main menu and the two selection screens: tiled
// clouds, a half-transparent cloud layer drifting right, the hills and the
// pulsing logo. Each screen keeps its own three animation values.
#pragma once

// One frame of the drift and of the logo's pulse.
void UpdateSkyBackdrop(float& cloudX, float& logoAlpha, int& logoRising);
// Draws the backdrop over the whole screen.
void RenderSkyBackdrop(float cloudX, float logoAlpha);
