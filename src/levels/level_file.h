// Level files and the grid: reading and writing the binary level file,
// building the level's objects from iMapGrid, clearing the grid. These tell
// nobody about a failure; they return it. The editor's class functions
// (TMAPEDITORSTATE::LoadMapFromFile and the others) wrap them with the
// game's notices.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "levels/level_text.h"
#include "platform/common/outcome.h"

// A level file is a start text line and 2250 grid bytes; anything longer
// than this is not a level, and no more of it is read.
inline constexpr std::size_t kMaxLevelFileBytes = 64u * 1024u;

// Reads a binary level file, once: an optional "StartText=" first line, then
// the grid bytes; a file that ends early reads its missing cells as empty.
// A failure with a message naming the file when it cannot be read, is not a
// regular file, is longer than kMaxLevelFileBytes (TooLarge), or has grid
// bytes that spell a "StartText=" line (Malformed: the game would skip a grid
// line for it).
Outcome<LevelData> ReadBinaryLevel(const std::string& path);
// Reads a binary level file into iMapGrid and names the grid after it
// (strCurrentMap is set even when the read fails). Returns the level read, or
// the failure.
Outcome<LevelData> LoadLevelGrid(const std::string& path);
// Writes iMapGrid as a 2250-byte level file, replacing any old file only once
// the new one is complete. A failure saying why ("Permission denied", "it is
// a link leading outside the game's folders") when it could not be written.
Outcome<void> SaveLevelGrid(const std::string& path);
// Builds the game objects of iMapGrid, the player last, at its start cell.
void BuildLevelObjects();
