// Removing and renaming a player's file (the editor's saved levels).
#pragma once

#include <string>

#include "platform/common/outcome.h"

// Removes a regular file; a failure with a few words why.
Outcome<void> RemoveFile(const std::string& path);
// Gives a file a new name in the same file system, never replacing a file
// that has the new name already (Exists); a failure with a few words why.
Outcome<void> RenameFileKeepingOthers(const std::string& from, const std::string& to);
