// Test support: a fresh headless backend per test, empty banks and shell
// globals at their start values, and temporary folders.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/app.h"
#include "files/data_paths.h"
#include "media/pointer.h"
#include "media/sound_bank.h"
#include "media/sprite_bank.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"

// A folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "glenrow-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Makes a folder the working directory for the lifetime of the object.
class ScopedWorkingDir {
 public:
  explicit ScopedWorkingDir(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedWorkingDir() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
  }
  ScopedWorkingDir(const ScopedWorkingDir&) = delete;
  ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;

 private:
  std::filesystem::path previous_;
};

inline std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// The repository root (where Media/ is), as the build tells it, else the
// working directory.
inline std::filesystem::path SourceDir() {
  const char* dir = std::getenv("GLENROW_SOURCE_DIR");
  return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::current_path();
}

// Puts the shell and the banks back to their start values on a new headless backend.
inline HeadlessBackend& InstallFreshHeadless() {
  auto owned = std::make_unique<HeadlessBackend>();
  HeadlessBackend& backend = *owned;
  SetPlatformBackend(std::move(owned));
  EnableDebugLog(false);
  ResetAppGlobals();
  ResetPointer();
  SpriteBank = std::move(*TSPRITEBANK::Create());
  SoundBank = std::move(*TSOUNDBANK::Create());
  return backend;
}

// The folders of a checkout (Media/ in the working folder), whatever the
// working folder holds: no test reads or writes the real player's folders
// unless it puts its own in place.
inline void UseCheckoutDataPaths() {
  PathInputs checkout;
  checkout.mediaInWorkingFolder = true;
  OverrideDataPaths(ResolveDataPaths(checkout));
}

class HeadlessFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = &InstallFreshHeadless();
    UseCheckoutDataPaths();
  }
  void TearDown() override {
    // A call the backend's handle rules refused (a freed or unknown image, a
    // frame the image lacks, an unknown font) fails the test that made it;
    // a test that makes one on purpose takes it with TakeHandleFaults.
    if (auto* headless = HasPlatformBackend() ? dynamic_cast<HeadlessBackend*>(&Platform()) : nullptr) {
      for (const HandleFaultReport& fault : headless->HandleFaults())
        ADD_FAILURE() << DescribeHandleFault(fault);
      EXPECT_EQ(headless->HandleFaultCount(), 0) << "calls refused by the handle rules";
    }
    OverrideDataPaths(std::nullopt);
    liAppStates.clear();
    SetPlatformBackend(nullptr);
    backend_ = nullptr;
  }

  HeadlessBackend& backend() { return *backend_; }

 private:
  HeadlessBackend* backend_ = nullptr;
};
