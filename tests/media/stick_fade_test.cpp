/*
 * Checks a screen transition in which black bars grow over the last picture, pause once, then
 * shrink away. Start grabs the last presented frame into FadeImage, Update moves the bars, and
 * Render draws the current state without advancing it. The phase is held in globals: iFadeClosing
 * is 1 while the bars grow, and iFadeActive stays 1 until they have shrunk to nothing. Because
 * that state outlives a test, the fixture resets it before and after each one.
 */
#include "media/stick_fade.h"

#include <gtest/gtest.h>

#include "support/headless_fixture.h"

namespace {

class StickFadeTest : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    ResetStickFade();
  }
  void TearDown() override {
    // The fade is reset first, while the backend that holds its picture is still set up.
    ResetStickFade();
    HeadlessFixture::TearDown();
  }
  void Open(int width, int height) {
    // A failed ASSERT here returns from Open only; the calling test would go on.
    ASSERT_TRUE(OpenGraphics(width, height, 0, 60));
    Cls();
    Flip(kFlipNoSync);  // a frame to take the picture from
  }
  // Rectangles drawn by one Render call.
  std::vector<DrawCall> RenderedRects() {
    // Clearing first limits the result to one Render, but it also empties the log a caller may
    // still be reading.
    backend().ClearDrawLog();
    TSTICKFADE::Render();
    std::vector<DrawCall> rects;
    for (const auto& call : backend().DrawLog())
      if (call.kind == DrawCall::Kind::Rect) rects.push_back(call);
    return rects;
  }
};

struct FadeCase {
  int width;
  int height;
  // Updates from Start until the bars stop growing; shrinking takes the same number.
  int growFrames;
  // One bar starts at every 20 pixels from 0 up to and including the height: 600 / 20 + 1 = 31,
  // and 768 / 20 rounded down + 1 = 39.
  int bars;
};

class StickFadeTiming : public StickFadeTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(StickFadeTiming, GrowsPausesAndShrinksInTheRightNumberOfFrames) {
  const FadeCase c = GetParam();
  Open(c.width, c.height);
  TSTICKFADE::Start();
  EXPECT_EQ(iFadeActive, 1);
  EXPECT_EQ(iFadeClosing, 1);
  ASSERT_NE(FadeImage, 0);
  EXPECT_EQ(ImageWidth(FadeImage), c.width);
  EXPECT_EQ(ImageHeight(FadeImage), c.height);

  // The total is cumulative, so only the difference from here on belongs to the fade.
  const long long delayedBefore = backend().TotalDelayed();
  int frames = 0;
  // The cap turns a fade that never changes phase into a failed count instead of an endless loop.
  while (iFadeClosing == 1 && frames < 1000) {
    TSTICKFADE::Update();
    ++frames;
    // The update that ends the growth also switches the phase, so its height is checked after the
    // loop.
    if (iFadeClosing == 1) {
      EXPECT_EQ(fFadeBarHeight, static_cast<float>(frames));
    }
  }
  EXPECT_EQ(frames, c.growFrames);
  EXPECT_EQ(fFadeBarHeight, static_cast<float>(c.growFrames));
  EXPECT_EQ(backend().TotalDelayed() - delayedBefore, 100) << "one pause with the screen covered";

  int shrink = 0;
  while (iFadeActive == 1 && shrink < 1000) {
    TSTICKFADE::Update();
    ++shrink;
  }
  EXPECT_EQ(shrink, c.growFrames);
  EXPECT_EQ(fFadeBarHeight, 0.0f);
  EXPECT_EQ(backend().TotalDelayed() - delayedBefore, 100);
}

TEST_P(StickFadeTiming, DrawsTheOldScreenAndEvenlySpacedBlackBars) {
  const FadeCase c = GetParam();
  Open(c.width, c.height);
  SetColor(12, 34, 56);
  TSTICKFADE::Start();
  // Five updates give bars 5 pixels high, well before the growth ends, so the old picture is still
  // drawn.
  for (int i = 0; i < 5; ++i) TSTICKFADE::Update();

  backend().ClearDrawLog();
  TSTICKFADE::Render();
  // These entries must be checked before RenderedRects runs, as that clears and refills the draw
  // log.
  const auto& log = backend().DrawLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].kind, DrawCall::Kind::Image) << "the picture of the old screen comes first";
  EXPECT_EQ(log[0].image, FadeImage);
  EXPECT_EQ(log[0].x, static_cast<float>(c.width / 2));
  EXPECT_EQ(log[0].y, static_cast<float>(c.height / 2));

  const auto rects = RenderedRects();
  ASSERT_EQ(static_cast<int>(rects.size()), c.bars);
  for (int i = 0; i < c.bars; ++i) {
    EXPECT_EQ(rects[i].x, 0.0f);
    EXPECT_EQ(rects[i].y, 20.0f * static_cast<float>(i));
    EXPECT_EQ(rects[i].width, static_cast<float>(c.width));
    EXPECT_EQ(rects[i].height, 5.0f);
    EXPECT_EQ(rects[i].color.r, 0);
    EXPECT_EQ(rects[i].color.g, 0);
    EXPECT_EQ(rects[i].color.b, 0);
  }
  // Render draws its bars in black but has to put the caller's colour back.
  const Rgb after = GetColor();
  EXPECT_EQ(after.r, 12);
  EXPECT_EQ(after.g, 34);
  EXPECT_EQ(after.b, 56);

  // While shrinking the old picture is no longer drawn.
  while (iFadeClosing == 1) TSTICKFADE::Update();
  backend().ClearDrawLog();
  TSTICKFADE::Render();
  for (const auto& call : backend().DrawLog()) EXPECT_NE(call.kind, DrawCall::Kind::Image);
}

INSTANTIATE_TEST_SUITE_P(ScreenHeights, StickFadeTiming,
                         ::testing::Values(FadeCase{800, 600, 23, 31}, FadeCase{640, 480, 24, 25},
                                           FadeCase{1024, 768, 23, 39}));

TEST_F(StickFadeTest, IdleUpdateOnlyCountsTicksAndRenderDrawsNothing) {
  Open(800, 600);
  for (int i = 0; i < 3; ++i) TSTICKFADE::Update();
  EXPECT_EQ(iFadeTick, 3);
  EXPECT_EQ(iFadeActive, 0);
  EXPECT_EQ(fFadeBarHeight, 0.0f);
  backend().ClearDrawLog();
  TSTICKFADE::Render();
  EXPECT_TRUE(backend().DrawLog().empty());
}

TEST_F(StickFadeTest, SecondStartRestartsWithANewPicture) {
  Open(800, 600);
  TSTICKFADE::Start();
  const ImageHandle first = FadeImage;
  // At this size growth ends after 23 updates, so 30 updates are 7 into the shrink.
  for (int i = 0; i < 30; ++i) TSTICKFADE::Update();  // now shrinking
  ASSERT_EQ(iFadeClosing, 0);
  Flip(kFlipNoSync);
  TSTICKFADE::Start();
  EXPECT_NE(FadeImage, first);
  EXPECT_EQ(ImageWidth(first), 0) << "the old picture is released";
  // Measuring the freed picture above answers 0 and is itself reported as a fault; this takes that
  // one expected report.
  const auto faults = backend().TakeHandleFaults();
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].fault, HandleFault::FreedImage);
  EXPECT_EQ(iFadeClosing, 1);
  EXPECT_EQ(fFadeBarHeight, 0.0f);
  // The tick counter starts at the full step, so the very first Update already moves the bars.
  EXPECT_EQ(iFadeTick, iFadeStepTicks);
  int frames = 0;
  while (iFadeActive == 1 && frames < 1000) {
    TSTICKFADE::Update();
    ++frames;
  }
  // A restart runs the whole fade again: 23 updates to grow and 23 to shrink.
  EXPECT_EQ(frames, 46);
}

TEST_F(StickFadeTest, BarsCoverTheScreenFromHeightTwenty) {
  Open(800, 600);
  TSTICKFADE::Start();
  for (int i = 0; i < 20; ++i) TSTICKFADE::Update();
  const auto rects = RenderedRects();
  ASSERT_EQ(rects.size(), 31u);
  // Bars start 20 pixels apart, so at height 20 each one just meets the next. The last starts at
  // 600 and ends at 620, past the bottom edge.
  for (std::size_t i = 0; i + 1 < rects.size(); ++i) EXPECT_GE(rects[i].y + rects[i].height, rects[i + 1].y);
  EXPECT_GE(rects.back().y + rects.back().height, 600.0f);
}

}  // namespace
