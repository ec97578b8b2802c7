/*
 * Moves and draws the clouds and logo shared by several screens. The caller owns the animation
 * values: the update changes them by reference and the drawing only reads them, so each screen
 * keeps its own phase.
 */
#include "screens/sky_backdrop.h"

#include "media/sprite_bank.h"
#include "platform/platform.h"
#include "screens/frame_caches.h"
#include "screens/game_options.h"

namespace {

constexpr float kLogoPulseStep = 0.002f;
constexpr float kLogoFaintest = 0.2f;

// Pixel size of the back cloud image, which sets the tiling of both layers.
void CloudCell(int& width, int& height) {
  width = 0;
  height = 0;
  if (const TSPRITE* cloud = SpriteBank.GetSprite("CLOUD2")) {
    width = ImageWidth(cloud->Image);
    height = ImageHeight(cloud->Image);
  }
}

}  // namespace

void UpdateSkyBackdrop(float& cloudX, float& logoAlpha, int& logoRising) {
  // The screens under the sky play the chosen pack's music.
  UpdatePackMusic();
  int cloudWidth = 0;
  int cloudHeight = 0;
  CloudCell(cloudWidth, cloudHeight);
  cloudX += 1.0f;
  // Wraps after one image width, where the tiling repeats. Without the cloud sprite the width is 0
  // and the offset stays at 0.
  if (cloudX >= static_cast<float>(cloudWidth)) cloudX = 0.0f;

  // From 0.2 to 1.0 in steps of 0.002, each direction takes about 400 updates.
  if (logoRising == 1) {
    logoAlpha += kLogoPulseStep;
    if (logoAlpha >= 1.0f) logoRising = 0;
  } else {
    logoAlpha -= kLogoPulseStep;
    if (logoAlpha <= kLogoFaintest) logoRising = 1;
  }
}

void RenderSkyBackdrop(float cloudX, float logoAlpha) {
  const int width = GraphicsWidth();
  RenderClouds(cloudX);
  SetAlpha(1.0f);
  SpriteBank.QDraw("BACKGROUND_HILLS", static_cast<float>(width / 2), 480.0f, 0);
  SetAlpha(logoAlpha);
  SpriteBank.QDraw("LOGO", static_cast<float>(width / 2), 55.0f, 0);
  SetAlpha(1.0f);
}
