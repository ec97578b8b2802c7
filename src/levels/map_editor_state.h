// TMAPEDITORSTATE: the level editor screen, and the class functions that
// load, save, build and clear the level grid, which the other screens call
// without an instance.
#pragma once

#include <string>

#include "app/app.h"
#include "levels/level_grid.h"

class TMAPEDITORSTATE : public TAPPSTATE {
 public:
  static int Create();
  int OnUpdate() override;
  int OnRender() override;

  // Reads a level file into iMapGrid; 1 when read, 0 when it cannot be opened.
  static int LoadMapFromFile(const std::string& path);
  // Writes iMapGrid as a 2250-byte level file. Returns 0.
  static int SaveMapToFile(const std::string& path);
  // Builds the game objects of iMapGrid, the player last. Returns 0.
  static int PlayCurrentMap();
  // Clears the grid and names it "UNTITLED". Returns 0.
  static int FlushMap();
};
