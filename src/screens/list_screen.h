// What the two list screens (level selection, pack selection) share: the
// folder scan into a fixed list of 999 names in listing order, the end of the
// program when the level folder cannot be read, and the info panel's layout.
#pragma once

#include <array>
#include <string>

inline constexpr int kListEntries = 999;
using NameList = std::array<std::string, kListEntries>;

// Fills names with the entries of folder (the rest ""), leaving out ".",
// "..", "INFO.txt" and names holding a line break or NUL; prints every name
// taken. Returns the count, or -1 when the folder cannot be listed.
int ScanFolderNames(const std::string& folder, NameList& names);

// Tells the player "Failed to read level directory!" and ends the program
// with status 1.
[[noreturn]] void FailedToReadLevelDirectory();

// Left edge of the value beside a panel label drawn at x 445: x 545, or just
// after the label when the font makes the label wider than 100 pixels.
float PanelValueX(const std::string& label);
