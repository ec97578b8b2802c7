#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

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

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::error_code ec;
  // A folder opens as a stream on Linux but cannot be read: treat it as missing.
  if (path.empty() || fs::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  if (path.empty()) return false;
  fs::path target(path);
  // Write through a link to its file rather than replacing the link.
  if (fs::is_symlink(target, ec)) {
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) target = resolved;
  }
  if (fs::is_directory(target, ec)) return false;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string temporary = (folder / ("." + target.filename().string() + ".saving-XXXXXX")).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  bool ok = (fchmod(fd, NewFileMode(target)) == 0 || errno == EPERM) &&
            WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok) ok = std::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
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
    names.push_back(std::move(name));
  }
  return names;
}
