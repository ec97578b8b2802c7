#include "media/typed_text.h"

#include <array>

#include "platform/platform.h"

namespace {

// The keys in the order they are tested: A to V, then X, Y, Z, W, then the
// digits and the blank. The first one hit wins.
constexpr std::array<int, 37> kTypedKeys = {
    65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83,
    84, 85, 86, 88, 89, 90, 87, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 32,
};

}  // namespace

std::string GetTypedText(const std::string& text, int maxLength) {
  std::string result = text;
  if (static_cast<int>(result.size()) < maxLength) {
    for (const int key : kTypedKeys) {
      if (KeyHit(key) == 0) continue;
      // The virtual-key code of a letter, digit or blank is its character.
      result.push_back(static_cast<char>(key));
      FlushKeys();
      break;
    }
  }
  if (KeyHit(vk::Backspace) != 0) {
    if (!result.empty()) result.pop_back();
    FlushKeys();
  }
  return result;
}
