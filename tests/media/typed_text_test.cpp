#include "media/typed_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_fixture.h"

namespace {

class TypedTextTest : public HeadlessFixture {
 protected:
  // Presses the keys as hits of one frame, then reads the text once.
  std::string Type(const std::string& text, std::vector<int> keys, int maxLength = 14) {
    backend().FlushKeys();
    for (const int key : keys) backend().TapKey(key);
    return GetTypedText(text, maxLength);
  }
};

struct TypedCase {
  const char* before;
  std::vector<int> keys;
  int maxLength;
  const char* after;
};

TEST_F(TypedTextTest, OneCharacterPerCallInKeyOrder) {
  const std::vector<TypedCase> cases = {
      {"", {'A'}, 14, "A"},
      {"", {'A', 'B'}, 14, "A"},  // only the first key of the order
      {"", {'B', 'A'}, 14, "A"},  // the order is the keys', not the presses'
      {"", {'W', 'X'}, 14, "X"},  // W is tested after X, Y and Z
      {"", {'W', 'Z'}, 14, "Z"},
      {"", {'W'}, 14, "W"},
      {"", {'9', 'V'}, 14, "V"},            // letters before digits
      {"LEVEL", {' ', '0'}, 14, "LEVEL0"},  // digits before the blank
      {"LEVEL", {' '}, 14, "LEVEL "},
      {"AB", {'C', vk::Backspace}, 14, "ABC"},  // appending flushes the Backspace
      {"AB", {vk::Backspace}, 14, "A"},
      {"", {vk::Backspace}, 14, ""},
      {"ABCDEFGHIJKLMN", {'O'}, 14, "ABCDEFGHIJKLMN"},                // at the limit
      {"ABCDEFGHIJKLMN", {'O', vk::Backspace}, 14, "ABCDEFGHIJKLM"},  // Backspace still works
      {"", {'a' - 32 + 200}, 14, ""},                                 // keys outside the set add nothing
      {"", {vk::Enter, vk::Escape}, 14, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Type(c.before, c.keys, c.maxLength), c.after) << "before '" << c.before << "'";
  }
}

TEST_F(TypedTextTest, OtherHitsOfTheFrameAreLost) {
  EXPECT_EQ(Type("", {'A', 'B'}), "A");
  EXPECT_EQ(GetTypedText("A", 14), "A") << "B was flushed with the first character";
  backend().TapKey(vk::Enter);
  backend().TapKey('Q');
  EXPECT_EQ(GetTypedText("", 14), "Q");
  EXPECT_EQ(KeyHit(vk::Enter), 0) << "a typed character flushes every key hit";
}

TEST_F(TypedTextTest, NoTypingLeavesTheTextAndOtherHitsAlone) {
  backend().TapKey(vk::Enter);
  EXPECT_EQ(GetTypedText("NAME", 14), "NAME");
  EXPECT_EQ(KeyHit(vk::Enter), 1);
}

}  // namespace
