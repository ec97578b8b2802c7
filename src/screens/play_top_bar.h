// The bar at the top of level play: which pack, which level (its number and
// name), its par and the player's best, so a player always sees what they
// are playing. A hint's text takes its place while one shows.
#pragma once

#include <string>

struct TopBarTexts {
  std::string pack;    // left
  std::string level;   // centre: "Level 3 of 20: Crystals"
  std::string scores;  // right: "Par 12  Best 14"
};

// The name a level file stands for: its file name without a leading number.
std::string LevelDisplayName(const std::string& fileName);
// The texts for the level being played (the level selection's lists).
TopBarTexts CurrentTopBarTexts();
void RenderTopBar();
