// The pack and level lists at scale: a pack of 10,000 level files (with a
// best for every other one) and a Levels folder of 1,000 packs (each with an
// INFO.txt of a megabyte), listed as the level and pack selections list them
// on each visit. Reports the time per listing and, as counters, the memory
// the listing holds afterwards beyond what the process held before.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "files/data_paths.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "screens/level_pack_selection.h"
#include "screens/level_selection.h"

namespace {

namespace fs = std::filesystem;

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
  }
  return 0;
}

// Made once: a checkout-like folder in the system's temporary folder.
const std::string& Folder() {
  static const std::string root = [] {
    std::string pattern = (fs::temp_directory_path() / "glenrow-list-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    const fs::path media = fs::path(pattern) / "Media";
    fs::create_directories(media / "Levels/Big");
    fs::create_directories(media / "Hiscores");
    const std::string level(2250, '\x01');
    std::ofstream bests(media / "Hiscores/Big.dat", std::ios::binary);
    for (int i = 0; i < 10000; ++i) {
      const std::string name = "Level " + std::to_string(100000 + i);
      std::ofstream(media / "Levels/Big" / name, std::ios::binary) << level;
      if (i % 2 == 0) bests << name << "=" << (20 + i % 50) << "\r\n";
    }
    const std::string info = "AUTHOR=Someone\r\n" + std::string(1u << 20, '#');
    for (int i = 0; i < 1000; ++i) {
      const fs::path pack = media / "Levels" / ("Pack " + std::to_string(1000 + i));
      fs::create_directories(pack);
      std::ofstream(pack / "INFO.txt", std::ios::binary) << info;
    }
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(Folder(), ec);
    });
    return pattern;
  }();
  return root;
}

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  SetPlatformBackend(std::make_unique<HeadlessBackend>());
  EnableDebugLog(false);
  PathInputs checkout;
  checkout.mediaInWorkingFolder = true;
  DataPaths paths = ResolveDataPaths(checkout);
  paths.shipped = paths.userData = Folder() + "/Media/";
  paths.config = Folder() + "/";
  OverrideDataPaths(paths);
}

void BM_LevelListOf10000(benchmark::State& state) {
  Setup();
  strCurrentPack = "Big";
  const long before = ResidentKilobytes();
  for (auto _ : state) {
    TLEVELSELECTION::LoadLevelPack();
    TLEVELSELECTION::LoadHiscores();
    benchmark::DoNotOptimize(iLevelCount);
  }
  state.counters["levels"] = iLevelCount;
  state.counters["held_kB"] = static_cast<double>(ResidentKilobytes() - before);
}
BENCHMARK(BM_LevelListOf10000)->Unit(benchmark::kMillisecond);

void BM_PackListOf1000(benchmark::State& state) {
  Setup();
  const long before = ResidentKilobytes();
  for (auto _ : state) {
    TLEVELPACKSELECTION::LoadLevelPack();
    TLEVELPACKSELECTION::LoadHiscores();
    // The panel reads the author of the pack under the pointer.
    benchmark::DoNotOptimize(PackAuthor(0));
  }
  state.counters["packs"] = iPackCount;
  state.counters["held_kB"] = static_cast<double>(ResidentKilobytes() - before);
}
BENCHMARK(BM_PackListOf1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
