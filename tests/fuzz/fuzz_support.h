// What the fuzz targets share: a headless backend installed once, a scratch
// folder for the files a target writes, and a failure that libFuzzer reports
// with the input that caused it.
#pragma once

#include <stdlib.h>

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

// A folder of this process's own, made on first use and removed at exit: in
// memory (/dev/shm) where there is one, as every save syncs to the disk.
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
