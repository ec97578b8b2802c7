#include "files/file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool Fail(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return false;
}

}  // namespace

bool RemoveFile(const std::string& path, std::string* error) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return Fail(error, std::strerror(errno));
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return Fail(error, "not a file");
  if (unlink(path.c_str()) != 0) return Fail(error, std::strerror(errno));
  return true;
}

bool RenameFileKeepingOthers(const std::string& from, const std::string& to, std::string* error) {
  struct stat info {};
  if (lstat(from.c_str(), &info) != 0) return Fail(error, std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return Fail(error, "not a file");
  // A hard link fails when the new name is taken, so nothing is replaced;
  // the old name goes only once the new one holds the file.
  if (link(from.c_str(), to.c_str()) != 0) {
    return Fail(error, errno == EEXIST ? "a file of that name exists" : std::strerror(errno));
  }
  if (unlink(from.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    unlink(to.c_str());
    return Fail(error, why);
  }
  return true;
}
