// The names the screens are registered under, in one place: every switch
// between screens names one of these.
#pragma once

namespace screen {
inline constexpr const char* kMenu = "MENUSTATE";
inline constexpr const char* kPlay = "TESTSTATE";
inline constexpr const char* kEditor = "MAPEDITORSTATE";
inline constexpr const char* kLevels = "LEVELSELECTION";
inline constexpr const char* kPacks = "LEVELPACKSELECTION";
}  // namespace screen
