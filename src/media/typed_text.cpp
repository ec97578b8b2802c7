/*
 * Applies the first waiting entry key to a copy of the text and consumes it, leaving later hits
 * queued for the next calls.
 */
#include "media/typed_text.h"

#include "platform/platform.h"

namespace {

// Letters, digits and the blank: their virtual-key code is their character.
bool TypedKey(int key) {
  return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == vk::Space;
}

bool EntryKey(int key) { return TypedKey(key) || key == vk::Backspace; }

}  // namespace

std::string GetTypedText(const std::string& text, int maxLength) {
  std::string result = text;
  for (const int key : KeyHitsInOrder()) {
    if (!EntryKey(key)) continue;
    // Taken even when the text is full or already empty, so a key without effect does not hold up
    // those behind it.
    TakeKeyHit(key);
    if (key == vk::Backspace) {
      if (!result.empty()) result.pop_back();
    } else if (static_cast<int>(result.size()) < maxLength) {
      result.push_back(static_cast<char>(key));
    }
    break;
  }
  return result;
}

bool TypedKeysPending() {
  for (const int key : KeyHitsInOrder())
    if (EntryKey(key)) return true;
  return false;
}
