/*
 * Holds the one installed backend that the header's free functions reach through Platform(), which
 * throws until SetPlatformBackend has been given one. Beside it sit helpers that need no backend:
 * the debug switch, a random generator with a single shared state, and directory queries that
 * report failure by return value. SeedRnd restarts the sequence that Rnd and Rand both advance, so
 * the order of their calls decides the numbers drawn.
 */
#include "platform/platform.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

std::unique_ptr<PlatformBackend>& BackendSlot() {
  static std::unique_ptr<PlatformBackend> backend;
  return backend;
}

bool& DebugFlag() {
  // The environment is read once, at the first call; EnableDebugLog goes through here too, so its
  // value replaces the environment's.
  static bool on = [] {
    const char* env = std::getenv("TIBBIT_DEBUG");
    return env != nullptr && std::string(env) == "1";
  }();
  return on;
}

// xorshift64*: small, fast and the same on every machine.
std::uint64_t g_rngState = 0x9E3779B97F4A7C15ull;

std::uint64_t NextRandom() {
  std::uint64_t x = g_rngState;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  g_rngState = x;
  return x * 0x2545F4914F6CDD1Dull;
}

// Work that runs whole at its first slice.
class WholeWork : public SlicedWork {
 public:
  explicit WholeWork(SlicedWorkBody work) : work_(std::move(work)) {}
  void Resume(int /*milliseconds*/) override {
    if (!work_) return;
    const SlicedWorkBody work = std::move(work_);
    // A moved-from std::function may still test as non-empty, so clearing it is what makes
    // Finished() true and a second Resume do nothing.
    work_ = nullptr;
    work([] {});
  }
  bool Finished() const override { return !work_; }

 private:
  SlicedWorkBody work_;
};

}  // namespace

void PlatformBackend::RunFrames(const std::function<bool()>& frame) {
  while (frame()) {
  }
}

std::unique_ptr<SlicedWork> PlatformBackend::StartSlicedWork(SlicedWorkBody work) {
  return std::make_unique<WholeWork>(std::move(work));
}

namespace {
int backendSerial = 0;
}  // namespace

std::unique_ptr<PlatformBackend> SetPlatformBackend(std::unique_ptr<PlatformBackend> backend) {
  // After the swap the parameter holds the old backend, whose ownership passes to the caller; null
  // on the first install.
  std::swap(BackendSlot(), backend);
  ++backendSerial;
  return backend;
}

int PlatformBackendSerial() { return backendSerial; }

PlatformBackend& Platform() {
  auto& backend = BackendSlot();
  if (!backend) throw std::logic_error("no platform backend installed");
  return *backend;
}

bool HasPlatformBackend() { return static_cast<bool>(BackendSlot()); }

void EnableDebugLog(bool on) { DebugFlag() = on; }
bool DebugLogEnabled() { return DebugFlag(); }

void DebugLog(const std::string& text) {
  // Lines logged before a backend exists are dropped, where Platform() would throw.
  if (!HasPlatformBackend()) return;
  Platform().WriteDebugLine(text);
}

void SeedRnd(int seed) {
  g_rngState = static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) * 0x9E3779B97F4A7C15ull + 1;
  // Zero must not be the state: shifts and xors of zero stay zero, so every later draw would be 0.
  if (g_rngState == 0) g_rngState = 1;
  for (int i = 0; i < 4; ++i) NextRandom();
}

double Rnd(double minValue, double maxValue) {
  // The top 53 bits fill a double's precision; dividing by 2^53 gives a unit from 0 to just below
  // 1.
  const double unit = static_cast<double>(NextRandom() >> 11) * (1.0 / 9007199254740992.0);
  return minValue + (maxValue - minValue) * unit;
}

int Rand(int minValue, int maxValue) {
  if (maxValue < minValue) std::swap(minValue, maxValue);
  // Widened before subtracting, since the full int range spans 2^32. Rand(1, 6) has span 6,
  // remainders 0 to 5, results 1 to 6.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxValue) - minValue) + 1;
  return static_cast<int>(minValue + static_cast<std::int64_t>(NextRandom() % span));
}

void SortNamesAsListed(std::vector<std::string>& names) {
  auto lower = [](const std::string& s) {
    std::string out = s;
    // std::tolower is undefined for negative values, which bytes above 127 can be as plain char.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    const std::string la = lower(a), lb = lower(b);
    if (la != lb) return la < lb;
    return a < b;
  });
}

std::optional<std::vector<std::string>> ReadDir(const std::string& path) {
  std::error_code ec;
  std::filesystem::directory_iterator it(path, ec);
  if (ec) return std::nullopt;
  std::vector<std::string> names;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return std::nullopt;
    names.push_back(it->path().filename().string());
  }
  SortNamesAsListed(names);
  return names;
}

int FileType(const std::string& path) {
  std::error_code ec;
  // Follows symbolic links, so a link to a folder gives 2 and a dangling one 0.
  const auto status = std::filesystem::status(path, ec);
  if (ec) return 0;
  if (std::filesystem::is_directory(status)) return 2;
  if (std::filesystem::exists(status)) return 1;
  return 0;
}

std::string CurrentDir() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  return ec ? std::string() : p.string();
}
