/*
 * Runs the transition as a small state machine: Start grabs the picture and begins closing, Update
 * changes the bar height, and Render only draws from that state. Closing ends once the bars
 * overshoot, and opening ends the whole transition when their height is back at 0.
 */
#include "media/stick_fade.h"

StickFadeGlobals gStickFade;

namespace {

constexpr float kGrowStep = 1.0f;
constexpr float kShrinkStep = 1.0f;
// The bars stop growing this many pitches beyond the screen height.
constexpr float kOvershootPitches = 4.0f;
constexpr int kCoveredPauseMs = 100;

}  // namespace

void ResetStickFade() {
  if (FadeImage != 0 && HasPlatformBackend()) FreeImage(FadeImage);
  gStickFade = StickFadeGlobals{};
}

int TSTICKFADE::Start() {
  // A full tick count lets the first Update grow the bars at once.
  iFadeTick = iFadeStepTicks;
  iFadeActive = 1;
  fFadeBarHeight = fFadeStartHeight;
  iFadeClosing = 1;
  // Only one picture is ever needed: the previous one goes.
  if (FadeImage != 0) FreeImage(FadeImage);
  FadeImage = GrabLastFrame(0, 0, GraphicsWidth(), GraphicsHeight(), kImageMasked | kImageDynamic);
  return 0;
}

int TSTICKFADE::Update() {
  ++iFadeTick;
  if (iFadeActive == 0) return 0;

  const float height = static_cast<float>(GraphicsHeight());
  if (iFadeClosing == 1) {
    if (iFadeTick >= iFadeStepTicks) {
      fFadeBarHeight += kGrowStep;
      iFadeTick = 0;
    }
    // With a pitch of 20 and a screen height of 600 the test is height * 30 > 680, first met at a
    // bar height of 23, when neighbouring bars already overlap.
    if (fFadeBarHeight * height / fFadeBarPitch > height + fFadeBarPitch * kOvershootPitches) {
      Delay(kCoveredPauseMs);
      iFadeClosing = 0;
    }
  } else {
    if (iFadeTick >= iFadeStepTicks) {
      fFadeBarHeight -= kShrinkStep;
      iFadeTick = 0;
    }
    // The exact test needs a whole-number height, which a start of 0 and steps of 1 give.
    if (fFadeBarHeight == 0.0f) iFadeActive = 0;
  }
  return 0;
}

int TSTICKFADE::Render() {
  if (iFadeActive == 0) return 0;
  const int width = GraphicsWidth();
  const int height = GraphicsHeight();
  if (iFadeClosing == 1 && FadeImage != 0) {
    DrawImage(FadeImage, static_cast<float>(width / 2), static_cast<float>(height / 2), 0);
  }
  const Rgb previous = GetColor();
  SetColor(0, 0, 0);
  const int bars = static_cast<int>(static_cast<float>(height) / fFadeBarPitch);
  // The extra bar from <= covers a partial pitch at the bottom edge.
  for (int i = 0; i <= bars; ++i) {
    DrawRect(0.0f, fFadeBarPitch * static_cast<float>(i), static_cast<float>(width), fFadeBarHeight);
  }
  SetColor(previous.r, previous.g, previous.b);
  return 0;
}
