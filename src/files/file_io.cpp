#include "files/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "files/data_paths.h"
#include "platform/common/file_read.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// Temporary files are named "." + target name + kSavingMark + six characters.
const char* const kSavingMark = ".saving-";

// Permissions for the new file: those of the file it replaces, else the
// usual ones for a new file.
mode_t NewFileMode(const fs::path& target) {
  struct stat old {};
  if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) return old.st_mode & 07777;
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool IsTemporaryName(const std::string& name) {
  const std::size_t mark = name.rfind(kSavingMark);
  return name.size() > 1 && name[0] == '.' && mark != std::string::npos && mark > 1 &&
         name.size() == mark + std::strlen(kSavingMark) + 6;
}

// A writer holds a lock on its temporary file until it is renamed or
// removed, so a temporary that can be locked was left by a save that died.
void RemoveStaleTemporaries(const fs::path& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsTemporaryName(name)) continue;
    const fs::path path = folder / name;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
      unlink(path.c_str());
    close(fd);
  }
  closedir(dir);
}

// Makes the rename itself durable; file systems that cannot sync a folder
// are left as they are.
void SyncFolder(const fs::path& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Creates and locks a temporary file beside the target. -1 with errno set
// when none can be made.
int CreateLockedTemporary(const fs::path& folder, const fs::path& target, std::string& temporary) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    temporary = (folder / ("." + target.filename().string() + kSavingMark + "XXXXXX")).string();
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return -1;
    // Another writer's cleaning may have taken the file between its creation
    // and the lock; then the name no longer leads to it, and we start again.
    struct stat mine {};
    struct stat named {};
    if (flock(fd, LOCK_EX) == 0 && fstat(fd, &mine) == 0 && stat(temporary.c_str(), &named) == 0 &&
        mine.st_ino == named.st_ino && mine.st_dev == named.st_dev)
      return fd;
    close(fd);
  }
  errno = EAGAIN;
  return -1;
}

// Whether path lies in folder (both absolute and normal).
bool Inside(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the trailing "/" of a folder
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

// The player's folders: where the settings and the player's data live, as
// named and as they lie after every link.
std::vector<fs::path> PlayersFolders() {
  const DataPaths paths = CurrentDataPaths();
  std::vector<fs::path> folders;
  for (const std::string& folder : {paths.config.empty() ? std::string(".") : paths.config, paths.userData}) {
    std::error_code ec;
    const fs::path named = fs::absolute(folder, ec).lexically_normal();
    if (ec) continue;
    folders.push_back(named);
    const fs::path real = fs::weakly_canonical(named, ec);
    if (!ec) folders.push_back(real);
  }
  return folders;
}

// Where a write to path lands: links followed, the last one even when it
// leads nowhere yet. nullopt with *why when it cannot be told.
std::optional<fs::path> WritePlace(const std::string& path, std::string* why) {
  std::error_code ec;
  fs::path place = fs::absolute(path, ec);
  if (ec) {
    *why = ec.message();
    return std::nullopt;
  }
  for (int hops = 0; fs::is_symlink(place, ec); ++hops) {
    if (hops == 40) {
      *why = "too many links";
      return std::nullopt;
    }
    const fs::path to = fs::read_symlink(place, ec);
    if (ec) {
      *why = ec.message();
      return std::nullopt;
    }
    place = to.is_absolute() ? to : place.parent_path() / to;
  }
  const fs::path folder = fs::weakly_canonical(place.parent_path(), ec);
  if (ec) {
    *why = ec.message();
    return std::nullopt;
  }
  return folder / place.filename();
}

// A path named in the player's folders whose write would land outside them
// (through a link in a downloaded pack, say) is refused.
bool LeavesPlayersFolders(const std::string& path, const fs::path& place) {
  std::error_code ec;
  const fs::path named = fs::absolute(path, ec).lexically_normal();
  if (ec) return false;
  const std::vector<fs::path> folders = PlayersFolders();
  bool namedInside = false;
  for (const auto& folder : folders) {
    if (Inside(place, folder)) return false;
    namedInside = namedInside || Inside(named, folder);
  }
  return namedInside;
}

Failure WriteFailure(const std::string& why) { return Failure{FailReason::Unwritable, why}; }

}  // namespace

Outcome<std::string> ReadWholeFile(const std::string& path, std::size_t maxBytes) {
  return ReadRegularFile(path, maxBytes);
}

Outcome<std::string> ReadFileStart(const std::string& path, std::size_t maxBytes) {
  return ReadRegularFileStart(path, maxBytes);
}

Outcome<void> WriteFileAtomically(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  if (path.empty()) return WriteFailure("no file name");
  std::string why;
  const auto place = WritePlace(path, &why);
  if (!place) return WriteFailure(why);
  if (LeavesPlayersFolders(path, *place)) {
    DebugLog("Refused to write through a link leading out of the game's folders: " + path + " -> " +
             place->string());
    return Failure{FailReason::LeavesFolder, "it is a link leading outside the game's folders"};
  }
  // A link within the player's folders is written through to its file.
  const fs::path target = *place;
  if (fs::is_directory(target, ec)) return Failure{FailReason::NotAFile, "it is a folder"};
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  RemoveStaleTemporaries(folder);
  std::string temporary;
  const int fd = CreateLockedTemporary(folder, target, temporary);
  if (fd < 0) return WriteFailure(std::strerror(errno));
  // A second descriptor keeps the lock until the name is settled, while the
  // first is closed before the rename so that a failed close fails the save.
  const int lockFd = dup(fd);
  bool ok = lockFd >= 0 && (fchmod(fd, NewFileMode(target)) == 0 || errno == EPERM) &&
            WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
  int saved = ok ? 0 : errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) unlink(temporary.c_str());
  if (lockFd >= 0) close(lockFd);
  if (!ok) return WriteFailure(std::strerror(saved));
  SyncFolder(folder);
  FilesWritten();
  return {};
}

namespace {

// Whether a level entry of a pack can be a level: a regular file (or a
// folder, which the player is told about when chosen) that lies in the pack
// itself. A link leading out of the pack (to a system file, say) is not
// followed, and special files, empty files and entries that cannot be looked
// at hold no level. why names the reason when not.
bool MayHoldALevel(const std::string& folder, const std::string& path, const char*& why) {
  struct stat own {};
  if (lstat(path.c_str(), &own) != 0) {
    why = "cannot be looked at";
    return false;
  }
  if (S_ISLNK(own.st_mode)) {
    std::error_code ec;
    const fs::path real = fs::canonical(path, ec);
    const fs::path pack = fs::canonical(folder, ec);
    if (ec || !Inside(real, pack)) {
      why = "a link leading out of the pack";
      return false;
    }
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    why = "a link leading nowhere";
    return false;
  }
  if (S_ISDIR(info.st_mode)) return true;
  if (!S_ISREG(info.st_mode)) {
    why = "not a regular file";
    return false;
  }
  if (info.st_size == 0) {
    why = "an empty file";
    return false;
  }
  return true;
}

}  // namespace

bool LeadsOutOfFolder(const std::string& folder, const std::string& path) {
  struct stat own {};
  if (lstat(path.c_str(), &own) != 0 || !S_ISLNK(own.st_mode)) return false;
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(path, ec);
  const fs::path inside = fs::weakly_canonical(folder, ec);
  return ec || !Inside(real, inside);
}

std::optional<std::vector<std::string>> ListFolder(const std::string& folder, ListedEntries which) {
  auto entries = ReadDir(folder);
  if (!entries) return std::nullopt;
  std::vector<std::string> names;
  names.reserve(entries->size());
  const std::string separator = !folder.empty() && folder.back() != '/' ? "/" : "";
  for (auto& name : *entries) {
    if (name == "." || name == ".." || name == "INFO.txt") continue;
    if (name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
      DebugLog("Left out a folder entry whose name holds a line break or NUL in: " + folder);
      continue;
    }
    if (which == ListedEntries::FoldersOnly && FileType(folder + separator + name) != 2) {
      DebugLog("Left out a plain file, only folders are level packs: " + folder + separator + name);
      continue;
    }
    const char* why = "";
    if (which == ListedEntries::Levels && !MayHoldALevel(folder, folder + separator + name, why)) {
      DebugLog(std::string("Left out an entry that holds no level (") + why + "): " + folder + separator +
               name);
      continue;
    }
    names.push_back(std::move(name));
  }
  return names;
}

FileUpdateLock::FileUpdateLock(const std::string& path) {
  std::string why;
  const auto place = WritePlace(path, &why);
  if (!place) return;
  fd_ = open(place->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  // Another save of this folder takes milliseconds; one that holds it far
  // longer is stuck, and waiting for it would freeze the game.
  for (int waited = 0; flock(fd_, LOCK_EX | LOCK_NB) != 0; ++waited) {
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    if (waited == 3000) {
      DebugLog("Saving without the lock another save still holds: " + path);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

FileUpdateLock::~FileUpdateLock() {
  if (fd_ >= 0) close(fd_);
}
