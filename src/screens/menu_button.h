// The one button widget of the game. It holds no position or label: every
// frame a screen calls Update(x, y, slot) for each visible button in its
// update step and Render(label, x, y, slot) in its render step. The state of
// each slot is remembered between frames, which is what lets the widget play
// the hover sound once on entry and report a click exactly once.
#pragma once

#include <array>
#include <string>
#include <vector>

class TBUTTON {
 public:
  static constexpr int kSlots = 50;

  // Idle image, hover image, hover sound, click sound (in that order).
  static TBUTTON Create(const std::string& idleImage, const std::string& hooverImage,
                        const std::string& hooverSound, const std::string& downSound);
  // Keyboard focus, read at the start of a screen's update against the
  // buttons that screen updated in the frame before: Down or Tab moves it to
  // the next button, Up or Shift+Tab to the previous one, Enter or Space
  // presses the focused button. A moving mouse gives the focus back to the
  // pointer. context names what the screen shows (screen and page): when it
  // changes, a player on the keyboard finds the focus on firstSlot (the first
  // button updated when -1). navigate false drops the focus (arrows walk).
  void BeginFrame(const std::string& context, bool navigate = true, int firstSlot = -1);
  // Hit test of slot index centred at (x, y): 0 idle, 1 hovered or focused,
  // 2 clicked or pressed by key now.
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

  static constexpr int kNoFocus = -1;
  static constexpr int kFocusFirst = -2;  // the first button updated takes the focus
  int iFocus = kNoFocus;
  bool bKeyboard = false;  // the player last moved the focus by key
  bool bActivate = false;  // Enter or Space pressed the focused button this frame
  std::string strContext;
  std::vector<int> liSlotsSeen;  // this frame's buttons in update order
  std::vector<int> liLastSlots;  // the frame before's
  int iLastMouseX = -1;
  int iLastMouseY = -1;
};

extern TBUTTON MenuButton;
