// The CONTROLS page of the options: one button per action showing its key;
// choosing one waits for a key to put on it (Esc or a click cancels, a key
// another action has is swapped), RESET TO DEFAULTS, walking speed and BACK.
#pragma once

// The page's frame. False when the player leaves the page (BACK).
bool UpdateControlsPage();
void RenderControlsPage();
// True while the page waits for a key (the menu then leaves the keys alone).
bool ControlsWaitingForKey();
// Back to the list, nothing waiting.
void ResetControlsPage();
