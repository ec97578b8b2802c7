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
// only this process holds.
inline void WatchScratch(const std::string& dir) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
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
  posix_spawnp(&watcher, "sh", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[0]);
  // ends[1] stays open for the life of this process.
}

// A folder of this process's own, made on first use and removed when the
// process ends: in memory (/dev/shm) where there is one, as every save syncs
// to the disk.
inline const std::string& ScratchDir() {
  static const std::string dir = [] {
    const char* base = std::getenv("GLENROW_FUZZ_SCRATCH");
    std::error_code ec;
    const std::string root = base != nullptr                                 ? base
                             : std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm"
                                                                             : "/tmp";
    std::string pattern = root + "/glenrow-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    static const std::string made = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    WatchScratch(made);
    return pattern;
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
