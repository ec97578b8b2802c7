#include "levels/level_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "app/settings.h"
#include "files/file_io.h"
#include "levels/level_text.h"
#include "platform/platform.h"
#include "world/grid_codes.h"
#include "world/player.h"

LevelGridGlobals gLevelGrid;

void ResetLevelGrid() { gLevelGrid = LevelGridGlobals{}; }

std::optional<LevelData> ReadBinaryLevel(const std::string& path, std::string* error) {
  auto refuse = [&](const std::string& why) -> std::optional<LevelData> {
    if (error != nullptr) *error = "the file '" + path + "' is not a level: " + why;
    return std::nullopt;
  };
  // One bounded read serves the start text and the grid.
  std::string why;
  const auto bytes = ReadWholeFile(path, kMaxLevelFileBytes, &why);
  if (!bytes) {
    if (why.rfind("larger than", 0) == 0) return refuse(why);
    if (error != nullptr) *error = "cannot read the level file '" + path + "'";
    return std::nullopt;
  }
  LevelData level;
  std::size_t at = 0;
  constexpr std::size_t kGridBytes = static_cast<std::size_t>(iMapLayers) * iMapWidth * iMapHeight;
  if (const auto found = FindSettingLine(*bytes, "StartText"); found && !found->value.empty()) {
    // Only a first line is ever skipped; the key anywhere else is grid bytes
    // that spell it, and so is a first line that leaves less than a grid in
    // a file of a grid's size or more.
    if (found->index != 0) return refuse("its grid bytes spell a \"StartText=\" line");
    while (at < bytes->size() && (*bytes)[at] != '\n' && (*bytes)[at] != '\0') ++at;
    if (at < bytes->size()) ++at;
    if (bytes->size() >= kGridBytes && bytes->size() - at < kGridBytes)
      return refuse("its grid bytes spell a \"StartText=\" line");
    level.startText = found->value;
  }
  for (int layer = 0; layer < iMapLayers; ++layer)
    for (int x = 0; x < iMapWidth; ++x)
      for (int y = 0; y < iMapHeight; ++y) {
        level.cells[layer][x][y] = at < bytes->size() ? static_cast<unsigned char>((*bytes)[at]) : 0;
        ++at;
      }
  return level;
}

std::optional<LevelData> LoadLevelGrid(const std::string& path, std::string* error) {
  strCurrentMap = path;
  auto level = ReadBinaryLevel(path, error);
  if (level) LevelDataToGrid(*level);
  return level;
}

bool SaveLevelGrid(const std::string& path, std::string* error) {
  std::string bytes;
  bytes.reserve(iMapLayers * iMapWidth * iMapHeight);
  for (int layer = 0; layer < iMapLayers; ++layer)
    for (int x = 0; x < iMapWidth; ++x)
      for (int y = 0; y < iMapHeight; ++y) bytes.push_back(static_cast<char>(iMapGrid[layer][x][y] & 0xFF));
  std::string why;
  if (!WriteFileAtomically(path, bytes, &why)) {
    if (error != nullptr) *error = why;
    return false;
  }
  return true;
}

void BuildLevelObjects() {
  int startX = 0;
  int startY = 0;
  for (int layerIndex = 0; layerIndex < iMapLayers; ++layerIndex)
    for (int x = 0; x < iMapWidth; ++x)
      for (int y = 0; y < iMapHeight; ++y) {
        const GridCode* entry = FindGridCode(layerIndex, iMapGrid[layerIndex][x][y]);
        if (entry == nullptr) continue;
        if (entry->build != nullptr) {
          entry->build(static_cast<float>(x * iMapTileSize), static_cast<float>(y * iMapTileSize));
        } else if (layerIndex == layer::Marker && entry->code == code::PlayerStart) {
          startX = x;
          startY = y;
        }
      }
  TGAMEOBJECT::New<TPLAYER>()->Create(static_cast<float>(startX * iMapTileSize),
                                      static_cast<float>(startY * iMapTileSize));
}
