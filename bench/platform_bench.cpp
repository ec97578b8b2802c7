// Costs of the platform pieces the game uses every frame or every screen:
// measuring text with the cached glyphs, reading a setting, decoding a tile.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/settings.h"
#include "platform/common/glyph_font.h"
#include "platform/common/pixel_image.h"
#include "platform/headless/headless_backend.h"

namespace {

// Both text benchmarks load this absolute path; where the font is absent they report an error and
// the settings and tile benchmarks still run.
const char* kFont = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";

void BM_TextWidthCached(benchmark::State& state) {
  auto font = GlyphFont::Load(kFont, 26, true);
  if (!font) {
    state.SkipWithError("fonts-comfortaa is not installed");
    return;
  }
  // Measures the same string once, untimed, so its glyphs are already cached; otherwise the first
  // timed pass would include drawing them.
  font->TextWidth("SELECT LEVELPACK");
  for (auto _ : state) benchmark::DoNotOptimize(font->TextWidth("SELECT LEVELPACK"));
}
BENCHMARK(BM_TextWidthCached);

void BM_FirstRasterisation(benchmark::State& state) {
  for (auto _ : state) {
    // Loaded inside the loop because a font kept between iterations would already hold its glyphs
    // after the first; the time therefore includes loading the font.
    auto font = GlyphFont::Load(kFont, 26, true);
    if (!font) {
      state.SkipWithError("fonts-comfortaa is not installed");
      return;
    }
    benchmark::DoNotOptimize(font->TextWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
  }
}
BENCHMARK(BM_FirstRasterisation)->Unit(benchmark::kMillisecond);

void BM_ReadSettingInt(benchmark::State& state) {
  const auto path = (std::filesystem::temp_directory_path() / "glenrow-bench-settings.ini").string();
  {
    // The enclosing block closes the stream, which flushes the settings to disk before the first
    // timed read.
    std::ofstream out(path, std::ios::binary);
    out << "GRAPHICSWIDTH=1024\r\nGRAPHICSHEIGHT=768\r\nFULLSCREEN=0\r\nREFRESHRATE=60\r\nSOUNDS=1\r\nMUSIC="
           "0\r\n";
  }
  SetPlatformBackend(std::make_unique<HeadlessBackend>());
  for (auto _ : state) benchmark::DoNotOptimize(ReadSettingInt(path, "MUSIC"));
  // The library may call this function several times while choosing an iteration count, so each
  // call installs and clears its own backend and writes and removes its own file.
  SetPlatformBackend(nullptr);
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadSettingInt)->Unit(benchmark::kMicrosecond);

void BM_DecodeTile(benchmark::State& state) {
  const char* tile = "Media/Graphics/Crate.png";
  // Checked before the loop, so a wrong working folder gives an error instead of a time for failed
  // decodes.
  if (!std::filesystem::exists(tile)) {
    state.SkipWithError("run from the repository folder");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(DecodePngFile(tile));
}
BENCHMARK(BM_DecodeTile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
