// Where the level stands on the screen in play. With the whole-level view a
// level that fits the play area (the screen above the status bar) stands
// still, centred there; a larger one follows Tibbit but never shows sky past
// its own edge where more of it would fit. In either view, looking around
// stays within the level's extent plus one screen.
#pragma once

// Pixel height of the status bar at the foot of the play screen.
inline constexpr int kStatusBarHeight = 33;

// The cells the level uses, in object positions (cell centres).
struct LevelExtent {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  bool empty = true;
};
LevelExtent CurrentLevelExtent();

// Sets the camera for this frame, after the objects moved. lookingAround:
// the player scrolls the view by hand (the camera is then only kept in bounds).
void UpdatePlayView(bool lookingAround);
