/*
 * Checks how key presses become text in an input field. Each GetTypedText call takes at most one
 * pending typing key, oldest first, and returns the text after it; TypedKeysPending tells whether
 * more are waiting. Keys that are not for typing stay available to KeyHit, and a key already taken
 * by KeyHit is no longer typed. Keys are fed either directly with TapKey or through a queued frame
 * that arrives with Flip.
 */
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
    // All table cases share one fixture, so unread keys such as Enter from an earlier case are
    // dropped first.
    backend().FlushKeys();
    for (const int key : keys) backend().TapKey(key);
    return GetTypedText(text, maxLength);
  }
};

struct TypedCase {
  const char* before;
  std::vector<int> keys;
  // At this length letters are taken but not added, while Backspace still removes one.
  int maxLength;
  const char* after;
};

// Every key of the frame is applied, one per call, in the order pressed.
TEST_F(TypedTextTest, KeysArriveInPressOrderOnePerCall) {
  const std::vector<TypedCase> cases = {
      {"", {'A'}, 14, "A"},
      {"", {'A', 'B'}, 14, "AB"},
      {"", {'B', 'A'}, 14, "BA"},
      {"", {'W', 'X'}, 14, "WX"},
      {"", {'9', 'V'}, 14, "9V"},
      {"LEVEL", {' ', '0'}, 14, "LEVEL 0"},
      {"LEVEL", {' '}, 14, "LEVEL "},
      {"AB", {'C', vk::Backspace}, 14, "AB"},
      {"AB", {vk::Backspace, 'C'}, 14, "AC"},
      {"", {'L', 'L', 'O'}, 14, "LLO"},  // a key pressed twice counts twice
      {"", {vk::Backspace}, 14, ""},
      {"ABCDEFGHIJKLMN", {'O'}, 14, "ABCDEFGHIJKLMN"},                // at the limit
      {"ABCDEFGHIJKLMN", {'O', vk::Backspace}, 14, "ABCDEFGHIJKLM"},  // Backspace still works
      {"", {'a' - 32 + 200}, 14, ""},                                 // keys outside the set add nothing
      {"", {vk::Enter, vk::Escape}, 14, ""},
  };
  for (const auto& c : cases) {
    std::string text = Type(c.before, c.keys, c.maxLength);
    // Type has already made the first call, so counting starts at 1 and each key gets one call in
    // total. Calls with nothing to type return the text unchanged.
    for (std::size_t call = 1; call < c.keys.size(); ++call) text = GetTypedText(text, c.maxLength);
    EXPECT_EQ(text, c.after) << "before '" << c.before << "'";
    EXPECT_FALSE(TypedKeysPending());
  }
}

TEST_F(TypedTextTest, SixLettersOfOneFrameAllArriveOnePerFrame) {
  InputFrame frame;
  frame.keysHit = {'M', 'Y', 'T', 'E', 'S', 'T'};
  backend().QueueInput(frame);
  // Queued input arrives only with a Flip; without this one the loop below would find nothing
  // pending and never run.
  Flip(kFlipVSync);
  std::vector<std::string> seen;
  std::string text;
  while (TypedKeysPending()) {
    text = GetTypedText(text, 14);
    seen.push_back(text);
    // No further input is queued, so this Flip shows that unread letters survive a change of
    // frame.
    Flip(kFlipVSync);
  }
  EXPECT_EQ(text, "MYTEST");
  EXPECT_EQ(seen, (std::vector<std::string>{"M", "MY", "MYT", "MYTE", "MYTES", "MYTEST"}));
}

TEST_F(TypedTextTest, OtherKeysStayPendingForTheirOwners) {
  backend().TapKey('Q');
  backend().TapKey(vk::Enter);
  EXPECT_EQ(GetTypedText("", 14), "Q");
  // Enter is still waiting at this point, but it does not count as a typed key.
  EXPECT_FALSE(TypedKeysPending());
  EXPECT_EQ(KeyHit(vk::Enter), 1) << "Enter is the prompt's, not the text's";
}

TEST_F(TypedTextTest, NoTypingLeavesTheTextAndOtherHitsAlone) {
  backend().TapKey(vk::Enter);
  EXPECT_EQ(GetTypedText("NAME", 14), "NAME");
  EXPECT_EQ(KeyHit(vk::Enter), 1);
}

TEST_F(TypedTextTest, AKeyTakenByItsCommandIsNotTyped) {
  backend().TapKey('S');  // the editor's save key opens the prompt
  // KeyHit consumes the press, so it must be asked before the text is read; otherwise the S would
  // end up in the name.
  EXPECT_EQ(KeyHit('S'), 1);
  EXPECT_FALSE(TypedKeysPending());
  EXPECT_EQ(GetTypedText("", 14), "");
}

}  // namespace
