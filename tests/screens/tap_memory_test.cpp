/*
 * Plays scripts of key events, timed in frames, in a small walled room and checks the move count
 * and where the player ends up. A tap made during a step is kept, carried out when the step is
 * over, and replaced if a later one comes first. The scripts share one level and restart it each
 * time, so the starting place stored by the fixture holds for them all.
 */
#include "screens/tap_memory.h"

#include <gtest/gtest.h>

#include "app/key_bindings.h"
#include "screens/game_options.h"
#include "support/screen_fixture.h"

namespace {

// A corridor: the player at the left end, the key shut away below.
const char* const kCorridor = "##########\n#P.......#\n#........#\n##########\n#K#\n";

class TapMemoryTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    CreateStates();
    PlayFromList(kCorridor);
    // The player is the last object, although the key stands later in the level text.
    startX = liGameObjects.back()->fXPos;
    startY = liGameObjects.back()->fYPos;
  }
  void TearDown() override {
    // Options such as iFastWalk are globals and would otherwise carry over into the next test.
    ResetGameOptions();
    ScreenFixture::TearDown();
  }
  float startX = 0.0f;
  float startY = 0.0f;
};

// One input event of a script: a key tapped, pressed or let go, then frames.
struct Input {
  enum Kind { Tap, Press, Release } kind;
  int key;
  int framesAfter;
};

struct TapCase {
  const char* name;
  bool fast;
  std::vector<Input> script;
  int moves;  // iMovesMade at the end
  int cellsRight;
  int cellsDown;
};

TEST_F(TapMemoryTest, TapsWhileWalkingAreKeptTheLatestOne) {
  // Holding the key for 45 frames gives three steps, or five when fast, so a step lasts about 15
  // frames or more, or 9 when fast. In the three-tap script the taps at frames 5 and 10 thus both
  // fall in the first step, and the later replaces the earlier: two moves, not three.
  const TapCase cases[] = {
      // 120 ms at 60 frames a second is 7 frames: the second tap comes mid-step.
      {"two taps 120 ms apart", false, {{Input::Tap, vk::Right, 7}, {Input::Tap, vk::Right, 60}}, 2, 2, 0},
      {"three quick taps: the last two are one",
       false,
       {{Input::Tap, vk::Right, 5}, {Input::Tap, vk::Right, 5}, {Input::Tap, vk::Right, 60}},
       2,
       2,
       0},
      {"the latest of two taps wins",
       false,
       {{Input::Tap, vk::Right, 4}, {Input::Tap, vk::Down, 4}, {Input::Tap, vk::Right, 60}},
       2,
       2,
       0},
      {"an undo tap mid-step undoes the step",
       false,
       {{Input::Tap, vk::Right, 5}, {Input::Tap, vk::Backspace, 60}},
       0,
       0,
       0},
      {"a walk tap after an undo tap wins",
       false,
       {{Input::Tap, vk::Right, 4}, {Input::Tap, vk::Backspace, 4}, {Input::Tap, vk::Down, 60}},
       2,
       1,
       1},
      {"an undo tap then a redo tap: only the redo",
       false,
       {{Input::Tap, vk::Right, 25},
        {Input::Tap, vk::Right, 4},
        {Input::Tap, vk::Backspace, 3},
        {Input::Tap, 'Y', 60}},
       2,
       2,
       0},
      {"holding walks as ever",
       false,
       {{Input::Press, vk::Right, 45}, {Input::Release, vk::Right, 60}},
       3,
       3,
       0},
      {"looking around remembers nothing",
       false,
       {{Input::Tap, vk::Right, 3},
        {Input::Press, vk::RightShift, 0},
        {Input::Tap, vk::Right, 3},
        {Input::Release, vk::RightShift, 60}},
       1,
       1,
       0},
      {"fast: two taps 120 ms apart",
       true,
       {{Input::Tap, vk::Right, 7}, {Input::Tap, vk::Right, 60}},
       2,
       2,
       0},
      {"fast: a held key walks twice as far",
       true,
       {{Input::Press, vk::Right, 45}, {Input::Release, vk::Right, 60}},
       5,
       5,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    iFastWalk = c.fast ? 1 : 0;
    Tap('R');  // the level from the start
    SettleFade();
    for (const auto& input : c.script) {
      // The events go straight to the backend, because the fixture's Tap runs a frame of its own
      // and would upset the script's timing.
      if (input.kind == Input::Tap) backend().TapKey(input.key);
      if (input.kind == Input::Press) backend().PressKey(input.key);
      if (input.kind == Input::Release) backend().ReleaseKey(input.key);
      Frames(input.framesAfter);
    }
    EXPECT_EQ(iMovesMade, c.moves);
    // A cell is 40 pixels wide, so two cells right end at startX + 80.
    EXPECT_FLOAT_EQ(liGameObjects.back()->fXPos, startX + 40.0f * static_cast<float>(c.cellsRight));
    EXPECT_FLOAT_EQ(liGameObjects.back()->fYPos, startY + 40.0f * static_cast<float>(c.cellsDown));
  }
}

TEST_F(TapMemoryTest, RemappedKeysAreRememberedAndTheOldOnesIgnored) {
  BindKey(Action::WalkRight, 'D');
  backend().TapKey('D');
  Frames(7);
  backend().TapKey('D');
  Frames(7);
  backend().TapKey(vk::Right);
  Frames(60);
  EXPECT_EQ(iMovesMade, 2);
}

TEST_F(TapMemoryTest, PausingForgetsATap) {
  backend().TapKey(vk::Right);
  Frames(5);
  backend().TapKey(vk::Right);
  // This frame lets the game take up the second tap before Escape pauses it. A tap that outlived
  // the pause would make the count 2.
  Frame();
  Tap(vk::Escape);
  ASSERT_EQ(iPaused, 1);
  Tap(vk::Escape);
  Frames(60);
  EXPECT_EQ(iMovesMade, 1);
}

}  // namespace
