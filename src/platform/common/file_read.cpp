#include "platform/common/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

std::optional<std::string> Refuse(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return std::nullopt;
}

}  // namespace

namespace {

// Reads up to maxBytes; a longer file is refused, or cut when cut is set.
std::optional<std::string> ReadRegular(const std::string& path, std::size_t maxBytes, bool cut,
                                       std::string* error) {
  if (path.empty()) return Refuse(error, "no file name");
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Refuse(error, std::strerror(errno));
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return Refuse(error, "not a regular file");
  }
  if (!cut && info.st_size > 0 && static_cast<std::size_t>(info.st_size) > maxBytes) {
    close(fd);
    return Refuse(error, "larger than " + std::to_string(maxBytes) + " bytes");
  }
  std::string bytes;
  bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), maxBytes + 1));
  // The size may change while we read; never take in more than one byte past
  // the limit, which is enough to tell that the file is too large.
  char buffer[16384];
  while (bytes.size() <= maxBytes) {
    const std::size_t want = std::min(sizeof buffer, maxBytes + 1 - bytes.size());
    const ssize_t got = read(fd, buffer, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      close(fd);
      return Refuse(error, std::strerror(saved));
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  if (bytes.size() > maxBytes) {
    if (!cut) return Refuse(error, "larger than " + std::to_string(maxBytes) + " bytes");
    bytes.resize(maxBytes);
  }
  return bytes;
}

}  // namespace

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes,
                                           std::string* error) {
  return ReadRegular(path, maxBytes, false, error);
}

std::optional<std::string> ReadRegularFileStart(const std::string& path, std::size_t maxBytes,
                                                std::string* error) {
  return ReadRegular(path, maxBytes, true, error);
}
