/*
 * Moves levels between binary files, the global grid and the game's objects. ReadBinaryLevel
 * checks a file and returns its contents without touching the grid; LoadLevelGrid puts them into
 * iMapGrid, from which SaveLevelGrid writes and BuildLevelObjects creates the objects. Reader and
 * writer must walk the cells in the same order: layer, column, row.
 */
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

// Assigns to the same object, so the references iMapGrid and strCurrentMap stay valid.
void ResetLevelGrid() { gLevelGrid = LevelGridGlobals{}; }

Outcome<LevelData> ReadBinaryLevel(const std::string& path) {
  auto refuse = [&](FailReason reason, const std::string& why) -> Outcome<LevelData> {
    return Failure{reason, "the file '" + path + "' is not a level: " + why};
  };
  // One bounded read serves the start text and the grid.
  const auto bytes = ReadWholeFile(path, kMaxLevelFileBytes);
  if (!bytes) {
    if (bytes.reason() == FailReason::TooLarge) return refuse(FailReason::TooLarge, bytes.message());
    return Failure{bytes.reason(), "cannot read the level file '" + path + "'"};
  }
  LevelData level;
  std::size_t at = 0;
  constexpr std::size_t kGridBytes = static_cast<std::size_t>(iMapLayers) * iMapWidth * iMapHeight;
  if (const auto found = FindSettingLine(*bytes, "StartText"); found && !found->value.empty()) {
    // Only a first line is ever skipped; the key anywhere else is grid bytes
    // that spell it, and so is a first line that leaves less than a grid in
    // a file of a grid's size or more.
    if (found->index != 0) return refuse(FailReason::Malformed, "its grid bytes spell a \"StartText=\" line");
    while (at < bytes->size() && (*bytes)[at] != '\n' && (*bytes)[at] != '\0') ++at;
    if (at < bytes->size()) ++at;
    // "StartText=Hi" with its line end takes 13 bytes, so a file of 2263 bytes leaves a full grid
    // of 2250. A file of 2250 bytes with that line would leave 2237 and is refused.
    if (bytes->size() >= kGridBytes && bytes->size() - at < kGridBytes)
      return refuse(FailReason::Malformed, "its grid bytes spell a \"StartText=\" line");
    level.startText = found->value;
  }
  for (int layer = 0; layer < iMapLayers; ++layer)
    for (int x = 0; x < iMapWidth; ++x)
      for (int y = 0; y < iMapHeight; ++y) {
        // Past the end of the file the cell is 0; the cast keeps bytes above 127 from turning
        // negative.
        level.cells[layer][x][y] = at < bytes->size() ? static_cast<unsigned char>((*bytes)[at]) : 0;
        ++at;
      }
  return level;
}

Outcome<LevelData> LoadLevelGrid(const std::string& path) {
  strCurrentMap = path;
  auto level = ReadBinaryLevel(path);
  // A failed read leaves the old cells in the grid, though its name has changed already.
  if (level) LevelDataToGrid(*level);
  return level;
}

Outcome<void> SaveLevelGrid(const std::string& path) {
  // Only the grid is written, without a start text line.
  std::string bytes;
  bytes.reserve(iMapLayers * iMapWidth * iMapHeight);
  for (int layer = 0; layer < iMapLayers; ++layer)
    for (int x = 0; x < iMapWidth; ++x)
      for (int y = 0; y < iMapHeight; ++y) bytes.push_back(static_cast<char>(iMapGrid[layer][x][y] & 0xFF));
  return WriteFileAtomically(path, bytes);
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
          // The start cell is only noted here: with several the last one found counts, with none
          // it stays 0,0.
          startX = x;
          startY = y;
        }
      }
  // Cells become pixels: a start in column 3, row 5 puts the player at 120, 200.
  TGAMEOBJECT::New<TPLAYER>()->Create(static_cast<float>(startX * iMapTileSize),
                                      static_cast<float>(startY * iMapTileSize));
}
