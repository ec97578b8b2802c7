#include "screens/frame_caches.h"

#include <cmath>
#include <vector>

#include "media/sprite_bank.h"
#include "platform/platform.h"

namespace {

// One picture kept between frames, with what it shows.
struct KeptPicture {
  ImageHandle image = 0;
  int serial = -1;  // the backend it was made on
  std::vector<long> shows;
};

KeptPicture backClouds;
KeptPicture frontClouds;

bool Current(KeptPicture& kept, const std::vector<long>& shows) {
  if (kept.serial != PlatformBackendSerial()) kept = KeptPicture{};  // another backend's handle
  return kept.image != 0 && kept.shows == shows && TargetImageReady(kept.image);
}

// Starts drawing the picture anew (cleared, to be drawn solid: what is drawn
// into it replaces what was there, alpha and all); false when no picture of
// that size can be made.
bool BeginPicture(KeptPicture& kept, const std::vector<long>& shows, int width, int height) {
  if (kept.image != 0 && (ImageWidth(kept.image) != width || ImageHeight(kept.image) != height)) {
    FreeImage(kept.image);
    kept.image = 0;
  }
  if (kept.image == 0) kept.image = CreateTargetImage(width, height);
  if (kept.image == 0) return false;
  kept.serial = PlatformBackendSerial();
  kept.shows = shows;
  SetDrawTarget(kept.image);
  Cls();
  SetBlend(BlendMode::Solid);
  return true;
}

// The drawing state a kept picture is drawn and made in; restored after.
struct SavedState {
  SavedState() : color(GetColor()), alpha(GetAlpha()), blend(GetBlend()) {}
  ~SavedState() {
    SetDrawTarget(0);
    SetColor(color.r, color.g, color.b);
    SetAlpha(alpha);
    SetBlend(blend);
  }
  SavedState(const SavedState&) = delete;
  SavedState& operator=(const SavedState&) = delete;
  Rgb color;
  float alpha;
  BlendMode blend;
};

long Fixed(float value) { return std::lround(value * 16.0f); }

void DrawKept(const KeptPicture& kept, float x, float y, const SavedState& state) {
  SetBlend(state.blend);
  SetColor(255, 255, 255);
  SetAlpha(1.0f);
  DrawImage(kept.image, x, y, 0);
}

}  // namespace

void RenderClouds(float cloudX) {
  const TSPRITE* back = SpriteBank.GetSprite("CLOUD2");
  const TSPRITE* front = SpriteBank.GetSprite("CLOUD1");
  if (back == nullptr) return;
  const int cellWidth = ImageWidth(back->Image);
  const int cellHeight = ImageHeight(back->Image);
  if (cellWidth <= 0 || cellHeight <= 0) return;
  const int width = GraphicsWidth();
  const int height = GraphicsHeight();
  const int columns = width / cellWidth;
  const int rows = height / cellHeight;
  const SavedState state;
  const std::vector<long> shows{
      width,         height,        back->Image,   front != nullptr ? front->Image : 0,
      state.color.r, state.color.g, state.color.b, Fixed(state.alpha)};

  // The back layer as the screen shows it.
  if (!Current(backClouds, shows) && BeginPicture(backClouds, shows, width, height)) {
    SetColor(state.color.r, state.color.g, state.color.b);
    SetAlpha(state.alpha);
    for (int i = 0; i <= columns; ++i) {
      for (int j = 0; j <= rows; ++j)
        SpriteBank.QDraw("CLOUD2", static_cast<float>(i * cellWidth), static_cast<float>(j * cellHeight), 0);
    }
    SetDrawTarget(0);
  }
  // The front layer one cloud wider than the screen, at half strength, drawn
  // shifted by the drift.
  if (!Current(frontClouds, shows) && BeginPicture(frontClouds, shows, width + cellWidth, height)) {
    SetColor(state.color.r, state.color.g, state.color.b);
    SetAlpha(0.5f);
    for (int i = -1; i <= columns + 1; ++i) {
      for (int j = 0; j <= rows; ++j)
        SpriteBank.QDraw("CLOUD1", static_cast<float>((i + 1) * cellWidth),
                         static_cast<float>(j * cellHeight), 0);
    }
    SetDrawTarget(0);
  }
  if (backClouds.image != 0) DrawKept(backClouds, 0.0f, 0.0f, state);
  if (frontClouds.image != 0) DrawKept(frontClouds, cloudX - static_cast<float>(cellWidth), 0.0f, state);
}

void ForgetFrameCaches() {
  for (KeptPicture* kept : {&backClouds, &frontClouds}) {
    if (kept->image != 0 && kept->serial == PlatformBackendSerial()) FreeImage(kept->image);
    *kept = KeptPicture{};
  }
}
