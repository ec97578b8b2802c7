// The one button widget of the game. It holds no position or label: every
// frame a screen calls Update(x, y, slot) for each visible button in its
// update step and Render(label, x, y, slot) in its render step. The state of
// each slot is remembered between frames, which is what lets the widget play
// the hover sound once on entry and report a click exactly once.
#pragma once

#include <array>
#include <string>

class TBUTTON {
 public:
  static constexpr int kSlots = 50;

  // Idle image, hover image, hover sound, click sound (in that order).
  static TBUTTON Create(const std::string& idleImage, const std::string& hooverImage,
                        const std::string& hooverSound, const std::string& downSound);
  // Hit test of slot index centred at (x, y): 0 idle, 1 hovered, 2 clicked now.
  int Update(float x, float y, int index);
  // Draws slot index centred at (x, y) with its label.
  int Render(const std::string& text, float x, float y, int index);

  std::string strImage_Idle;
  std::string strImage_Hoover;
  std::string strImage_Down;  // never set, never drawn
  std::string strSound_Down;
  std::string strSound_Hoover;
  std::array<int, kSlots> iState{};
  std::array<int, kSlots> iLastState{};
};

extern TBUTTON MenuButton;
