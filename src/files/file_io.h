// Reading and writing whole files. Every file the game or the tool reads or
// writes (settings, best scores, levels, level sources) goes through here, so
// there is one rule for what counts as readable and one way to replace a file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/outcome.h"

// The whole content of a file; a failure when it is missing, not a regular
// file (a folder, FIFO or device: refused without blocking), larger than
// maxBytes or cannot be read, saying why in a few words.
Outcome<std::string> ReadWholeFile(const std::string& path, std::size_t maxBytes = 64u * 1024u * 1024u);

// The first maxBytes bytes of a file (all of a shorter one); the same
// refusals as ReadWholeFile otherwise.
Outcome<std::string> ReadFileStart(const std::string& path, std::size_t maxBytes);

// Replaces the file's content: the bytes go to a temporary file in the same
// folder, are synced, and the temporary file is renamed over the target, so
// an interrupted or failed write leaves the old file whole. A link is written
// through to its file, unless the path lies in the player's folders (settings,
// best scores, the player's packs) and the link leads out of them: such a
// write is refused (LeavesFolder: "it is a link leading outside the game's folders"), so a
// link in a downloaded pack never overwrites a file elsewhere. The old
// file's permissions are kept, a new file gets
// the usual ones. A failure when any step fails (the old file is then
// untouched), saying why ("Permission denied", "No space left on device"). Temporary files that an
// interrupted save left in the folder are removed, and the folder is synced after the rename so that a
// finished save survives a power cut; then the platform is told (FilesWritten), so a store of its own keeps
// the file too.
Outcome<void> WriteFileAtomically(const std::string& path, const std::string& bytes);

// Serialises the read, change and replacement of a file among processes
// (two games, or the game and the tool, storing bests at the same moment):
// an exclusive lock on the folder the file is written into, held for the
// object's life. Waits up to about three seconds for another holder.
class FileUpdateLock {
 public:
  explicit FileUpdateLock(const std::string& path);
  ~FileUpdateLock();
  FileUpdateLock(const FileUpdateLock&) = delete;
  FileUpdateLock& operator=(const FileUpdateLock&) = delete;

 private:
  int fd_ = -1;
};

// Which entries of a folder a list keeps.
enum class ListedEntries {
  Any,          // every entry
  Levels,       // the levels of a pack: files and folders of the pack itself
                // (not links leading out of it, special or empty files)
  FoldersOnly,  // only folders, links to folders included (the packs)
};

// Whether path is a link whose file lies outside folder (a pack's INFO.txt
// that leads to a system file, say).
bool LeadsOutOfFolder(const std::string& folder, const std::string& path);

// A folder as the game lists it, in ReadDir's order: without ".", "..",
// "INFO.txt", names holding a line break or NUL (names are keys of the
// key=value files, where those would split or end a line) and, for
// FoldersOnly, anything that is not a folder, for Levels, what holds no
// level. Each name left out gets a
// debug line. nullopt when the folder cannot be read. The game's pack and
// level lists and the tool all list folders through here, so the tool checks
// exactly the entries the game shows.
std::optional<std::vector<std::string>> ListFolder(const std::string& folder, ListedEntries which);
