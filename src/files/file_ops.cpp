#include "files/file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

Failure SystemFailure(int error) {
  return Failure{error == ENOENT ? FailReason::Missing : FailReason::Unwritable, std::strerror(error)};
}

}  // namespace

Outcome<void> RemoveFile(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return SystemFailure(errno);
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return Failure{FailReason::NotAFile, "not a file"};
  if (unlink(path.c_str()) != 0) return SystemFailure(errno);
  return {};
}

Outcome<void> RenameFileKeepingOthers(const std::string& from, const std::string& to) {
  struct stat info {};
  if (lstat(from.c_str(), &info) != 0) return SystemFailure(errno);
  if (!S_ISREG(info.st_mode)) return Failure{FailReason::NotAFile, "not a file"};
  // A hard link fails when the new name is taken, so nothing is replaced;
  // the old name goes only once the new one holds the file.
  if (link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return Failure{FailReason::Exists, "a file of that name exists"};
    return SystemFailure(errno);
  }
  if (unlink(from.c_str()) != 0) {
    const Failure failure = SystemFailure(errno);
    unlink(to.c_str());
    return failure;
  }
  return {};
}
