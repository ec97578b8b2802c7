#include "screens/play_view.h"

#include <algorithm>
#include <cmath>

#include "media/sprite_bank.h"
#include "platform/platform.h"
#include "screens/game_options.h"
#include "world/game_object.h"

namespace {

constexpr float kHalfCell = static_cast<float>(iTileSize) / 2.0f;

const TGAMEOBJECT* ThePlayer() {
  for (auto it = liGameObjects.rbegin(); it != liGameObjects.rend(); ++it)
    if ((*it)->strID == "PLAYER") return it->get();
  return nullptr;
}

// The camera offset on one axis for a level spanning [low, high] (cell edges)
// on a screen span of size: centred when it fits, else on the player but
// with no gap at either edge.
int FitAxis(float low, float high, float size, float player) {
  const float span = high - low;
  if (span <= size) return static_cast<int>(std::lround(size / 2.0f - (low + high) / 2.0f));
  const float wanted = std::trunc(size / 2.0f - player);
  return static_cast<int>(std::clamp(wanted, size - high, -low));
}

// Keeps a hand-scrolled offset within the level's extent plus one screen:
// the level's far edge may reach the screen's near edge, no further.
int LimitAxis(int camera, float low, float high, float size) {
  const float lowest = -high;
  const float highest = size - low;
  return static_cast<int>(std::clamp(static_cast<float>(camera), lowest, highest));
}

}  // namespace

LevelExtent CurrentLevelExtent() {
  LevelExtent extent;
  for (const auto& object : liGameObjects) {
    if (extent.empty) {
      extent = {object->fXPos, object->fYPos, object->fXPos, object->fYPos, false};
      continue;
    }
    extent.left = std::min(extent.left, object->fXPos);
    extent.top = std::min(extent.top, object->fYPos);
    extent.right = std::max(extent.right, object->fXPos);
    extent.bottom = std::max(extent.bottom, object->fYPos);
  }
  return extent;
}

void UpdatePlayView(bool lookingAround) {
  const LevelExtent extent = CurrentLevelExtent();
  if (extent.empty) return;
  const float left = extent.left - kHalfCell;
  const float right = extent.right + kHalfCell;
  const float top = extent.top - kHalfCell;
  const float bottom = extent.bottom + kHalfCell;
  const float width = static_cast<float>(GraphicsWidth());
  const float height = static_cast<float>(GraphicsHeight() - kStatusBarHeight);
  if (!lookingAround && eViewMode == ViewMode::WholeLevel) {
    const TGAMEOBJECT* player = ThePlayer();
    const float px = player != nullptr ? player->fXPos : (left + right) / 2.0f;
    const float py = player != nullptr ? player->fYPos : (top + bottom) / 2.0f;
    SpriteBank.PositionCamera(FitAxis(left, right, width, px), FitAxis(top, bottom, height, py));
    return;
  }
  SpriteBank.PositionCamera(LimitAxis(SpriteBank.CamX, left, right, width),
                            LimitAxis(SpriteBank.CamY, top, bottom, height));
}
