/*
 * Keeps two views of the input: what is held now, and the hits waiting to be taken. Events set
 * both, and the game's queries take hits without changing what is held. A release that comes in
 * the same frame as its press is put on a list, and EndOfFrame carries it out, so a quick tap is
 * still seen as held. Key hits are also queued in order across keys, and that queue must be kept
 * in step with the counters. Hits outlive EndOfFrame and wait until they are taken or flushed.
 */
#include "platform/common/input_core.h"

#include <algorithm>

namespace {

// Pending hits kept in order; a game that never asks for the order must not
// make the list grow without end.
constexpr std::size_t kMaxOrder = 64;

}  // namespace

// Several pad keys may share a twin. The 0 for "none" is not a valid key, so callers can pass it
// on to a ValidKey check.
int InputCore::KeyboardTwin(int padKey) {
  switch (padKey) {
    case vk::PadDPadUp:
    case vk::PadStickUp:
      return vk::Up;
    case vk::PadDPadDown:
    case vk::PadStickDown:
      return vk::Down;
    case vk::PadDPadLeft:
    case vk::PadStickLeft:
      return vk::Left;
    case vk::PadDPadRight:
    case vk::PadStickRight:
      return vk::Right;
    case vk::PadA:
      return vk::Enter;
    case vk::PadStart:
      return vk::Escape;
    case vk::PadBack:
      return 'R';
    case vk::PadLeftShoulder:
      return vk::PageUp;
    case vk::PadRightShoulder:
      return vk::PageDown;
    default:
      return 0;
  }
}

void InputCore::OneKeyEvent(int key, bool down) {
  if (!ValidKey(key)) return;
  if (down) {
    keyHeld_[key] = true;
    ++keyHits_[key];
    // At the limit the oldest entry goes but its hit stays counted, so keyHits_ can exceed the
    // entries in order_.
    if (order_.size() == kMaxOrder) order_.pop_front();
    order_.push_back(key);
    keyPressedThisFrame_[key] = true;
    // A new press cancels a release still waiting. Down, up, down within one frame gives two hits
    // and leaves the key held.
    keysReleasedAtPresent_.erase(key);
  } else if (keyPressedThisFrame_[key]) {
    // Pressed and released before the game saw it: held for this one frame.
    keysReleasedAtPresent_.insert(key);
  } else {
    keyHeld_[key] = false;
  }
}

void InputCore::KeyEvent(int key, bool down) {
  // The pad key goes first, so pressing PadA queues PadA and then Enter, as two separate hits.
  OneKeyEvent(key, down);
  if (const int twin = KeyboardTwin(key)) OneKeyEvent(twin, down);
}

void InputCore::KeyRepeat(int key) {
  if (ValidKey(key)) keyHeld_[key] = true;
  if (const int twin = KeyboardTwin(key)) keyHeld_[twin] = true;
}

void InputCore::SetKeyHeld(int key, bool held) {
  for (const int k : {key, KeyboardTwin(key)}) {
    if (!ValidKey(k)) continue;
    keyHeld_[k] = held;
    keysReleasedAtPresent_.erase(k);
  }
}

void InputCore::ButtonEvent(int button, bool down) {
  if (!ValidButton(button)) return;
  if (down) {
    buttonHeld_[button] = true;
    ++buttonHits_[button];
    buttonPressedThisFrame_[button] = true;
    buttonsReleasedAtPresent_.erase(button);
  } else if (buttonPressedThisFrame_[button]) {
    buttonsReleasedAtPresent_.insert(button);
  } else {
    buttonHeld_[button] = false;
  }
}

void InputCore::SetButtonHeld(int button, bool held) {
  if (!ValidButton(button)) return;
  buttonHeld_[button] = held;
  buttonsReleasedAtPresent_.erase(button);
}

void InputCore::ApplyFrame(const std::set<int>& keysHeld, const std::vector<int>& keysHit,
                           const std::set<int>& buttonsHeld, const std::vector<int>& clicks) {
  keyHeld_.fill(false);
  for (const int key : keysHeld) {
    if (ValidKey(key)) keyHeld_[key] = true;
    if (const int twin = KeyboardTwin(key)) keyHeld_[twin] = true;
  }
  for (const int key : keysHit) {
    for (const int k : {key, KeyboardTwin(key)}) {
      if (!ValidKey(k)) continue;
      // Read before OneKeyEvent, which marks the key held; read afterwards it would be true even
      // for a key that was just tapped.
      const bool wasHeld = keyHeld_[k];
      OneKeyEvent(k, true);
      if (!wasHeld) keysReleasedAtPresent_.insert(k);
    }
  }
  buttonHeld_.fill(false);
  for (const int button : buttonsHeld)
    if (ValidButton(button)) buttonHeld_[button] = true;
  for (const int button : clicks) {
    if (!ValidButton(button)) continue;
    const bool wasHeld = buttonHeld_[button];
    ButtonEvent(button, true);
    if (!wasHeld) buttonsReleasedAtPresent_.insert(button);
  }
}

void InputCore::EndOfFrame() {
  for (const int key : keysReleasedAtPresent_) keyHeld_[key] = false;
  keysReleasedAtPresent_.clear();
  // Without this reset, a release in a later frame would still look like a quick tap and be put
  // off until the next present.
  keyPressedThisFrame_.fill(false);
  for (const int button : buttonsReleasedAtPresent_) buttonHeld_[button] = false;
  buttonsReleasedAtPresent_.clear();
  buttonPressedThisFrame_.fill(false);
}

// Pending hits, their order and typed text are kept; FlushKeys is the call that drops those.
void InputCore::ReleaseAll() {
  keyHeld_.fill(false);
  buttonHeld_.fill(false);
  keysReleasedAtPresent_.clear();
  buttonsReleasedAtPresent_.clear();
}

void InputCore::ForgetOrder(int key) { std::erase(order_, key); }

int InputCore::KeyHit(int key) {
  if (!ValidKey(key)) return 0;
  const int hits = keyHits_[key];
  keyHits_[key] = 0;
  // An entry in order_ has a counted hit behind it, so with no hits there is nothing to search
  // for.
  if (hits != 0) ForgetOrder(key);
  return hits;
}

bool InputCore::TakeKeyHit(int key) {
  if (!ValidKey(key) || keyHits_[key] == 0) return false;
  --keyHits_[key];
  const auto it = std::find(order_.begin(), order_.end(), key);
  // The entry may be missing when the queue limit pushed it out; the hit still counts.
  if (it != order_.end()) order_.erase(it);
  return true;
}

void InputCore::TextEvent(const std::string& text) {
  // Nobody types this much between two frames; a stuck source cannot grow it.
  constexpr std::size_t kMaxPendingText = 4096;
  // Text that would pass the limit is dropped whole, not cut, so no UTF-8 character is split.
  if (text_.size() + text.size() <= kMaxPendingText) text_ += text;
}

std::string InputCore::TakeText() {
  std::string text;
  text.swap(text_);
  return text;
}

void InputCore::FlushKeys() {
  text_.clear();
  keyHits_.fill(0);
  keyHeld_.fill(false);
  keysReleasedAtPresent_.clear();
  order_.clear();
}

int InputCore::MouseHit(int button) {
  if (!ValidButton(button)) return 0;
  const int hits = buttonHits_[button];
  buttonHits_[button] = 0;
  return hits;
}

// The pointer position is left as it was.
void InputCore::FlushMouse() {
  buttonHits_.fill(0);
  buttonHeld_.fill(false);
  buttonsReleasedAtPresent_.clear();
  wheel_ = 0;
}

int InputCore::MouseWheel() {
  const int steps = wheel_;
  wheel_ = 0;
  return steps;
}
