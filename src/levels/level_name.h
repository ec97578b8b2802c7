// Names of the player's levels. A name is the level's file name in the User
// Levels (or Shared Levels) folder and the key of its best score, so it must
// stay inside that folder and fit a key=value line. The editor refuses a
// character as it is typed, and a share code's name is checked the same way.
#pragma once

#include <optional>
#include <string>

// Longest name, in characters (printable ASCII only).
inline constexpr int kMaxLevelNameLength = 40;

// Why one character cannot be part of a name; nullopt when it can.
std::optional<std::string> RefusedNameCharacter(char c);
// Why the whole name cannot be a level's file name; nullopt when it can.
std::optional<std::string> RefusedLevelName(const std::string& name);
