// Reading and writing whole files. Every file the game or the tool reads or
// writes (settings, best scores, levels, level sources) goes through here, so
// there is one rule for what counts as readable and one way to replace a file.
#pragma once

#include <optional>
#include <string>

// The whole content of a file; nullopt when it is missing, a folder or cannot
// be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Replaces the file's content: the bytes go to a temporary file in the same
// folder, are synced, and the temporary file is renamed over the target, so
// an interrupted or failed write leaves the old file whole. A link is written
// through to its file; the old file's permissions are kept, a new file gets
// the usual ones. false when any step fails (the old file is then untouched).
bool WriteFileAtomically(const std::string& path, const std::string& bytes);
