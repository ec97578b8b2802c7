// The player's figures over every run of the game: moves made, undos, hints
// asked and time played, kept in one key=value file in the hiscore folder
// beside the best scores. Levels finished and starred are counted from the
// best scores themselves.
#pragma once

#include <string>

#include "platform/common/outcome.h"

struct PlayStatistics {
  long long moves = 0;
  long long undos = 0;
  long long hints = 0;
  long long seconds = 0;  // time played in levels
};

// The hiscore folder + kStatisticsFileName (a pack's bests end in ".dat", so
// no pack's file is ever this one).
std::string StatisticsFile();
inline constexpr const char* kStatisticsFileName = "Statistics.ini";

// The stored figures; a missing file gives zeros, and a value that is not a
// whole number from 0 up reads as 0 with a line in the debug log.
PlayStatistics ReadStatistics();
// Adds to the stored figures under the file lock and replaces the file whole
// or not at all; a failure saying why when nothing was stored.
Outcome<void> AddStatistics(const PlayStatistics& added);
