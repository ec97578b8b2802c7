/*
 * Holds images in a list looked up by ID and draws them by name, either at plain coordinates
 * (QDraw) or shifted by the camera (QDraw2). Each sprite keeps the arguments it was loaded with,
 * so ReloadAll can repeat the load inside the same object and pointers from GetSprite stay valid.
 * A name that is not found is logged and draws nothing.
 */
#include "media/sprite_bank.h"

TSPRITEBANK SpriteBank;

int TSPRITE::Load(const std::string& id, const std::string& url, int flags) {
  Frame = 0;
  ID = id;
  Url = url;
  Flags = flags;
  // Zero cells mark a single image: ReloadAll looks at CellCount to choose between Load and
  // LoadAnim.
  CellWidth = CellHeight = FirstCell = CellCount = 0;
  if (Image != 0) FreeImage(Image);
  Image = LoadImage(url, flags);
  if (Image == 0) {
    DebugLog("Failed to load image from: " + url);
    return 0;
  }
  return 1;
}

int TSPRITE::LoadAnim(const std::string& id, const std::string& url, int cellWidth, int cellHeight,
                      int firstCell, int cellCount, int flags) {
  Frame = 0;
  ID = id;
  Url = url;
  Flags = flags;
  // The layout is stored before the load is known to succeed, so a strip that fails can still be
  // tried again as a strip.
  CellWidth = cellWidth;
  CellHeight = cellHeight;
  FirstCell = firstCell;
  CellCount = cellCount;
  if (Image != 0) FreeImage(Image);
  Image = LoadAnimImage(url, cellWidth, cellHeight, firstCell, cellCount, flags);
  if (Image == 0) {
    DebugLog("Failed to load image from: " + url);
    return 0;
  }
  return 1;
}

int TSPRITE::Draw(float x, float y, int frame) {
  DrawImage(Image, x, y, frame);
  return 0;
}

std::unique_ptr<TSPRITEBANK> TSPRITEBANK::Create() {
  auto bank = std::make_unique<TSPRITEBANK>();
  // Masking is applied while a picture loads, so the colour has to be set before the sprites that
  // rely on it.
  SetMaskColor(255, 0, 255);
  return bank;
}

int TSPRITEBANK::Clear() {
  SpriteList.clear();
  return 0;
}

int TSPRITEBANK::PositionCamera(int x, int y) {
  CamX = x;
  CamY = y;
  return 0;
}

int TSPRITEBANK::MoveCamera(int dx, int dy) {
  CamX += dx;
  CamY += dy;
  return 0;
}

int TSPRITEBANK::QDraw(const std::string& id, float x, float y, int frame) {
  if (TSPRITE* sprite = GetSprite(id)) sprite->Draw(x, y, frame);
  return 0;
}

// The offset is added: with CamX at 100, an x of 20 is drawn at 120.
int TSPRITEBANK::QDraw2(const std::string& id, float x, float y, int frame) {
  if (TSPRITE* sprite = GetSprite(id))
    sprite->Draw(x + static_cast<float>(CamX), y + static_cast<float>(CamY), frame);
  return 0;
}

int TSPRITEBANK::ReloadAll() {
  int all = 1;
  for (auto& sprite : SpriteList) {
    // Copies, because Load assigns the very fields it is given.
    const std::string id = sprite->ID;
    const std::string url = sprite->Url;
    const int loaded = sprite->CellCount > 0
                           ? sprite->LoadAnim(id, url, sprite->CellWidth, sprite->CellHeight,
                                              sprite->FirstCell, sprite->CellCount, sprite->Flags)
                           : sprite->Load(id, url, sprite->Flags);
    if (loaded == 0) all = 0;
  }
  return all;
}

// The first match wins, so the earlier of two sprites with one ID hides the later. The bank owns
// the result, which is gone after Clear.
TSPRITE* TSPRITEBANK::GetSprite(const std::string& id) {
  for (auto& sprite : SpriteList) {
    if (sprite->ID == id) return sprite.get();
  }
  DebugLog("Couldnt find requierd ID from SpriteList: " + id);
  return nullptr;
}

int TSPRITEBANK::LoadSprite(const std::string& id, const std::string& url, int flags) {
  auto sprite = std::make_unique<TSPRITE>();
  if (sprite->Load(id, url, flags) == 0) return 0;
  SpriteList.push_back(std::move(sprite));
  return 1;
}

int TSPRITEBANK::LoadAnimSprite(const std::string& id, const std::string& url, int cellWidth, int cellHeight,
                                int firstCell, int cellCount, int flags) {
  auto sprite = std::make_unique<TSPRITE>();
  if (sprite->LoadAnim(id, url, cellWidth, cellHeight, firstCell, cellCount, flags) == 0) return 0;
  SpriteList.push_back(std::move(sprite));
  return 1;
}
