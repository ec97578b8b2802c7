// Removing and renaming a player's file (the editor's saved levels).
#pragma once

#include <string>

// Removes a regular file; false with a few words why.
bool RemoveFile(const std::string& path, std::string* error = nullptr);
// Gives a file a new name in the same file system, never replacing a file
// that has the new name already; false with a few words why.
bool RenameFileKeepingOthers(const std::string& from, const std::string& to, std::string* error = nullptr);
