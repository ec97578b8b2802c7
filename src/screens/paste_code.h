// PASTE CODE in the level list: the level of a share code on the clipboard
// joins the player's "Shared Levels" pack, its solution (when it carries
// one) proven by playing it through the rules model and then kept as the
// level's par and known solution, so that hints and pars work on it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "levels/share_code.h"

inline constexpr const char* kSharedPack = "Shared Levels";

struct PasteResult {
  bool added = false;
  std::string name;                // the level's file name in the pack
  std::vector<std::string> lines;  // what the player is told
};

// Adds the level of a code to the Shared Levels pack. A level of the same
// name and content is there already; another level of the same name gets a
// number after its name.
PasteResult AddSharedLevel(const std::string& code);
