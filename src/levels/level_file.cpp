// The four level operations on iMapGrid: load, save, build and clear.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "app/settings.h"
#include "levels/level_text.h"
#include "levels/map_editor_state.h"
#include "platform/platform.h"
#include "world/boulder.h"
#include "world/crate.h"
#include "world/crystal.h"
#include "world/player.h"
#include "world/target_tile.h"
#include "world/tiles.h"

int iMapGrid[iMapLayers][iMapWidth][iMapHeight] = {};
std::string strCurrentMap = "UNTITLED";

void ResetLevelGrid() {
  for (auto& layer : iMapGrid)
    for (auto& column : layer)
      for (int& cell : column) cell = 0;
  strCurrentMap = "UNTITLED";
}

namespace {

std::optional<std::string> ReadBytes(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void ForgetInput() {
  FlushKeys();
  FlushMouse();
}

}  // namespace

int TMAPEDITORSTATE::LoadMapFromFile(const std::string& path) {
  strCurrentMap = path;
  const auto bytes = ReadBytes(path);
  if (!bytes) {
    Notify("Couldnt load a level file from: '" + path + "' ");
    ForgetInput();
    return 0;
  }
  std::size_t at = 0;
  if (!ReadSettingString(path, "StartText").empty()) {
    // Skip the first line, up to and including its LF or NUL.
    while (at < bytes->size() && (*bytes)[at] != '\n' && (*bytes)[at] != '\0') ++at;
    if (at < bytes->size()) ++at;
  }
  // A file that ends early reads its missing cells as empty.
  for (int layer = 0; layer < iMapLayers; ++layer)
    for (int x = 0; x < iMapWidth; ++x)
      for (int y = 0; y < iMapHeight; ++y) {
        iMapGrid[layer][x][y] = at < bytes->size() ? static_cast<unsigned char>((*bytes)[at]) : 0;
        ++at;
      }
  return 1;
}

int TMAPEDITORSTATE::SaveMapToFile(const std::string& path) {
  std::string bytes;
  bytes.reserve(iMapLayers * iMapWidth * iMapHeight);
  for (int layer = 0; layer < iMapLayers; ++layer)
    for (int x = 0; x < iMapWidth; ++x)
      for (int y = 0; y < iMapHeight; ++y) bytes.push_back(static_cast<char>(iMapGrid[layer][x][y] & 0xFF));
  if (!ReplaceFileContents(path, bytes)) {
    Notify("Unable to create level file to '" + path + "'");
    ForgetInput();
    return 0;
  }
  return 0;
}

int TMAPEDITORSTATE::FlushMap() {
  ResetLevelGrid();
  return 0;
}

namespace {

template <class T>
void Build(int x, int y) {
  TGAMEOBJECT::New<T>()->Create(static_cast<float>(x * iMapTileSize), static_cast<float>(y * iMapTileSize));
}

}  // namespace

int TMAPEDITORSTATE::PlayCurrentMap() {
  int startX = 0;
  int startY = 0;
  for (int layer = 0; layer < iMapLayers; ++layer)
    for (int x = 0; x < iMapWidth; ++x)
      for (int y = 0; y < iMapHeight; ++y) {
        const int code = iMapGrid[layer][x][y];
        if (layer == 0) {
          if (code == 1) Build<TFLOOR>(x, y);
          if (code == 2) Build<TWALL>(x, y);
          if (code == 3) Build<TICE>(x, y);
        } else if (layer == 1) {
          if (code == 1) Build<TDOOR>(x, y);
          if (code == 2) Build<TCRATE>(x, y);
          if (code == 3) Build<TSTONE>(x, y);
          if (code == 4) Build<TBOULDER>(x, y);
          if (code == 5) Build<TCRYSTAL>(x, y);
          if (code == 6) Build<TKEY>(x, y);
        } else {
          if (code == 1) Build<TTARGETTILE>(x, y);
          if (code == 2) {
            startX = x;
            startY = y;
          }
        }
      }
  Build<TPLAYER>(startX, startY);
  return 0;
}
