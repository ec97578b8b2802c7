// Keyboard, gamepad and mouse state shared by every backend. A backend turns
// its events into the calls of the event side (KeyEvent, ButtonEvent, ...)
// and calls EndOfFrame when a frame is presented; the game side answers the
// platform's input queries. The rules:
//  - a key or button pressed and released between two presents counts as one
//    hit and as held during the frame after;
//  - flushing forgets pending hits and what is held (a key still down reads as
//    up until it is pressed again or the keyboard repeats it);
//  - a gamepad button is its own virtual key and also presses the keyboard
//    key it stands for (d-pad and stick: arrows, A: Enter, Start: Esc,
//    Back: R, shoulders: PageUp/PageDown); B has no keyboard twin, since it
//    undoes in play and goes back in menus.
#pragma once

#include <array>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

class InputCore {
 public:
  static bool ValidKey(int key) { return key > 0 && key < vk::KeyCount; }
  static bool ValidButton(int button) { return button >= 1 && button <= 3; }
  // The keyboard key a gamepad key also presses; 0 when none.
  static int KeyboardTwin(int padKey);

  // --- event side ---
  // A press or release as it arrives. Releasing a key pressed since the last
  // present keeps it held for one frame.
  void KeyEvent(int key, bool down);
  // A key repeat: no new hit, but it brings back a key that a flush forgot.
  void KeyRepeat(int key);
  // Held or not, without a hit (scripted input).
  void SetKeyHeld(int key, bool held);
  void ButtonEvent(int button, bool down);
  void SetButtonHeld(int button, bool held);
  void WheelEvent(int steps) { wheel_ += steps; }
  // Characters typed (UTF-8), as the keyboard layout makes them.
  void TextEvent(const std::string& text);
  void SetMouse(int x, int y) {
    mouseX_ = x;
    mouseY_ = y;
  }
  // The pointer left the window: it is far off every button and cell (and
  // the game's own pointer is drawn off the screen) until it comes back.
  void PointerLeft() { SetMouse(kPointerAway, kPointerAway); }
  static constexpr int kPointerAway = -100000;
  // One frame of scripted input: exactly these keys and buttons held, the hits
  // in order (a hit of a key not held is held for that frame only).
  void ApplyFrame(const std::set<int>& keysHeld, const std::vector<int>& keysHit,
                  const std::set<int>& buttonsHeld, const std::vector<int>& clicks);
  // A frame was presented: taps of the frame shown are up again.
  void EndOfFrame();
  // Focus went away: nothing is held any more (releases will not arrive).
  void ReleaseAll();

  // --- game side ---
  bool KeyDown(int key) const { return ValidKey(key) && keyHeld_[key]; }
  int KeyHit(int key);
  // Pending key hits, oldest first, without taking them.
  std::vector<int> KeyHitsInOrder() const { return {order_.begin(), order_.end()}; }
  // Takes the oldest pending hit of key; false when it has none.
  bool TakeKeyHit(int key);
  void FlushKeys();
  bool MouseDown(int button) const { return ValidButton(button) && buttonHeld_[button]; }
  int MouseHit(int button);
  void FlushMouse();
  int MouseX() const { return mouseX_; }
  int MouseY() const { return mouseY_; }
  // Wheel steps since the last query (positive away from the player); resets it.
  int MouseWheel();
  // Text typed since the last query or flush; takes it.
  std::string TakeText();

 private:
  void OneKeyEvent(int key, bool down);
  void ForgetOrder(int key);

  std::array<bool, vk::KeyCount> keyHeld_{};
  std::array<int, vk::KeyCount> keyHits_{};
  std::array<bool, vk::KeyCount> keyPressedThisFrame_{};
  std::set<int> keysReleasedAtPresent_;
  std::deque<int> order_;  // one entry per pending hit, oldest first
  std::array<bool, 4> buttonHeld_{};
  std::array<int, 4> buttonHits_{};
  std::array<bool, 4> buttonPressedThisFrame_{};
  std::set<int> buttonsReleasedAtPresent_;
  int mouseX_ = 0, mouseY_ = 0;
  int wheel_ = 0;
  std::string text_;
};
