#include "platform/common/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Why an open or read failed, from errno.
Failure SystemFailure(int error) {
  const FailReason reason = error == ENOENT || error == ENOTDIR ? FailReason::Missing
                            : error == EISDIR                   ? FailReason::NotAFile
                                                                : FailReason::Unreadable;
  return Failure{reason, std::strerror(error)};
}

// Reads up to maxBytes; a longer file is refused, or cut when cut is set.
Outcome<std::string> ReadRegular(const std::string& path, std::size_t maxBytes, bool cut) {
  if (path.empty()) return Failure{FailReason::Missing, "no file name"};
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return SystemFailure(errno);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return Failure{FailReason::NotAFile, "not a regular file"};
  }
  if (!cut && info.st_size > 0 && static_cast<std::size_t>(info.st_size) > maxBytes) {
    close(fd);
    return Failure{FailReason::TooLarge, "larger than " + std::to_string(maxBytes) + " bytes"};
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
      return SystemFailure(saved);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  if (bytes.size() > maxBytes) {
    if (!cut) return Failure{FailReason::TooLarge, "larger than " + std::to_string(maxBytes) + " bytes"};
    bytes.resize(maxBytes);
  }
  return bytes;
}

}  // namespace

Outcome<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  return ReadRegular(path, maxBytes, false);
}

Outcome<std::string> ReadRegularFileStart(const std::string& path, std::size_t maxBytes) {
  return ReadRegular(path, maxBytes, true);
}
