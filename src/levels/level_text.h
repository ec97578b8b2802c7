// Levels as text: one character per cell for the common combinations, a
// legend for rare ones, and an optional StartText line. Converts to the
// binary level file and back without loss (see docs/levels.md).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "levels/level_grid.h"
#include "platform/common/outcome.h"

// A level as the game sees it: the grid and the info-box text.
struct LevelData {
  // [layer][column][row], codes 0..255.
  std::array<std::array<std::array<std::uint8_t, iMapHeight>, iMapWidth>, iMapLayers> cells{};
  std::string startText;  // "" when the level has none

  bool operator==(const LevelData&) const = default;
};

struct LevelTextError {
  int line = 0;  // 1-based line of the text, 0 when it concerns the whole text
  std::string message;
};

// Parses the text form. On failure returns nullopt and fills *error.
std::optional<LevelData> ParseLevelText(const std::string& text, LevelTextError* error = nullptr);
// The text form, canonical: rows from row 0 down to the last row that is not
// void, trailing void cut from each row, a legend line per rare combination.
std::string FormatLevelText(const LevelData& level);

// The bytes of the binary level file: a "StartText=" line when the level has
// a start text, then the 2250 grid bytes.
std::string LevelFileBytes(const LevelData& level);
// Whether the start text can be stored in a level file and read back
// unchanged (no line breaks, NUL bytes or "StartText=" in it).
bool StartTextStorable(const std::string& text, std::string* why = nullptr);

// The level in iMapGrid (codes clipped to 0..255) with the given start text.
LevelData LevelDataFromGrid(const std::string& startText = "");
// Copies the cells into iMapGrid.
void LevelDataToGrid(const LevelData& level);

enum class LevelFileKind { Text, Binary };
// Text when the name ends in ".txt", else binary.
LevelFileKind LevelFileKindOf(const std::string& path);

// Reads a level file of the given form. A binary file is read through
// LoadMapFromFile, so iMapGrid and strCurrentMap change. A failure with a
// message when it cannot be read or parsed (Malformed).
Outcome<LevelData> ReadLevelFile(const std::string& path, LevelFileKind kind);
// Writes a level file of the given form; the old file is replaced only once
// the new one is complete. A failure with a message when it cannot be written.
Outcome<void> WriteLevelFile(const std::string& path, const LevelData& level, LevelFileKind kind);
