#include "screens/play_marks.h"

#include "media/sprite_bank.h"
#include "platform/platform.h"
#include "screens/game_options.h"
#include "world/game_object.h"
#include "world/target_tile.h"

namespace {

// A tick of thick strokes: each stroke drawn as a few parallel lines.
void DrawTick(float x, float y, float size, float width) {
  for (float o = -width / 2.0f; o <= width / 2.0f; o += 0.5f) {
    DrawLine(x - size * 0.5f, y + o, x - size * 0.15f, y + size * 0.35f + o);
    DrawLine(x - size * 0.15f, y + size * 0.35f + o, x + size * 0.55f, y - size * 0.4f + o);
  }
}

}  // namespace

void RenderContrastSky() {
  if (iHighContrast == 0) return;
  SetColor(0, 0, 40);
  SetAlpha(0.6f);
  DrawRect(0.0f, 0.0f, static_cast<float>(GraphicsWidth()), static_cast<float>(GraphicsHeight()));
  SetAlpha(1.0f);
  SetColor(255, 255, 255);
}

void RenderCoveredTargetMarks() {
  const float thick = iHighContrast != 0 ? 4.0f : 3.0f;
  for (const auto& object : liGameObjects) {
    if (object->iVisible == 0 || object->strID != "TARGETTILE") continue;
    if (static_cast<const TTARGETTILE&>(*object).iActive == 0) continue;
    // A dark badge with a white tick in the tile's lower right corner.
    const float x = object->fXPos + static_cast<float>(SpriteBank.CamX) + 10.0f;
    const float y = object->fYPos + static_cast<float>(SpriteBank.CamY) + 10.0f;
    SetColor(20, 20, 20);
    DrawRect(x - 8.0f, y - 8.0f, 16.0f, 16.0f);
    SetColor(255, 255, 255);
    DrawTick(x, y, 10.0f, thick);
  }
  SetColor(255, 255, 255);
}
