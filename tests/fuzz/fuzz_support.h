// What the fuzz targets share: a headless backend installed once, a scratch
// folder for the files a target writes, and a failure that libFuzzer reports
// with the input that caused it.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/headless/headless_backend.h"
#include "platform/platform.h"

namespace fuzz {

inline HeadlessBackend& Backend() {
  static HeadlessBackend* backend = [] {
    auto owned = std::make_unique<HeadlessBackend>();
    HeadlessBackend* raw = owned.get();
    SetPlatformBackend(std::move(owned));
    EnableDebugLog(false);
    return raw;
  }();
  return *backend;
}

// Removes dir once this process has ended, however it ends (a crash, an
// abort on a broken property, a sanitizer's report, SIGKILL), where atexit
// handlers never run: a shell waits for the end of a pipe whose writing end
// only this process holds. Started before dir is made, so no moment exists
// at which the folder is there and nothing would remove it.
inline bool WatchScratch(const std::string& dir) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
  posix_spawn_file_actions_addclose(&actions, ends[1]);
  char sh[] = "sh";
  char flag[] = "-c";
  char script[] = "cat >/dev/null; rm -rf -- \"$0\"";
  std::string path = dir;
  char* argv[] = {sh, flag, script, path.data(), nullptr};
  pid_t watcher = 0;
  const int spawned = posix_spawnp(&watcher, "sh", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[0]);
  if (spawned != 0) close(ends[1]);
  // Otherwise ends[1] stays open for the life of this process.
  return spawned == 0;
}

// A folder of this process's own, made on first use and removed when the
// process ends: in memory (/dev/shm) where there is one, as every save syncs
// to the disk. Its name holds this process's id, which no live process
// shares, so the watcher can be told the name before the folder exists.
inline const std::string& ScratchDir() {
  static const std::string dir = [] {
    const char* base = std::getenv("GLENROW_FUZZ_SCRATCH");
    std::error_code ec;
    const std::string root = base != nullptr                                 ? base
                             : std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm"
                                                                             : "/tmp";
    const std::string path = root + "/glenrow-fuzz-" + std::to_string(getpid());
    // A folder of that name can only be left by a process long gone.
    std::filesystem::remove_all(path, ec);
    WatchScratch(path);
    if (!std::filesystem::create_directory(path, ec)) std::abort();
    static const std::string made = path;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    return path;
  }();
  return dir;
}

inline std::string ScratchFile(const std::string& name) { return ScratchDir() + "/" + name; }

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A broken property: say which, then abort so that libFuzzer keeps the input.
[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz property broken: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz
