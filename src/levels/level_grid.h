// The level grid: three layers of small integer codes, indexed
// [layer][column][row]. Layer 0 ground (1 floor, 2 wall, 3 ice), layer 1
// objects (1 door, 2 crate, 3 stone, 4 boulder, 5 crystal, 6 key), layer 2
// markers (1 target tile, 2 player start); 0 is an empty cell.
#pragma once

#include <string>

inline constexpr int iMapLayers = 3;
inline constexpr int iMapWidth = 30;
inline constexpr int iMapHeight = 25;
inline constexpr int iMapTileSize = 40;

// The grid and its name, in one place so that one reset clears both.
struct LevelGridGlobals {
  int iMapGrid[iMapLayers][iMapWidth][iMapHeight] = {};
  // Name or path of the level last loaded, saved or cleared.
  std::string strCurrentMap = "UNTITLED";
};
extern LevelGridGlobals gLevelGrid;

inline auto& iMapGrid = gLevelGrid.iMapGrid;
inline auto& strCurrentMap = gLevelGrid.strCurrentMap;

// Puts the grid and its name back to their start values (program start).
void ResetLevelGrid();
