// UNDO, RESTART and HINT for mouse and touch players: three small buttons in
// the status bar's free space between the crystal and key counters (the
// counters and MENU keep their places). Each shows its name and key above
// the bar while the pointer is on it.
#pragma once

enum class BarButton { None, Undo, Restart, Hint };

// Hit tests the buttons (from the play state's update, in play only); the
// button clicked this frame.
BarButton UpdateBarButtons();
// Draws the buttons over the status bar, and the name of the one under the pointer.
void RenderBarButtons();
// The centre of a button on the screen as it is laid out now.
void BarButtonCentre(BarButton button, int& x, int& y);
// No button stays lit: the pointer left the window or the level ended.
void ResetBarButtons();
