/*
 * Checks text measuring and glyph rendering with a real TrueType font, first on GlyphFont itself
 * and then through the LoadFont, SetFont and TextWidth calls of the headless backend. LoadGameFont
 * supplies the font for the first part and the reference values for the second. Tests that need it
 * fail at their null check when the font file is not installed.
 */
#include "platform/common/glyph_font.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/headless_fixture.h"

namespace {

const char* kComfortaa = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";

std::unique_ptr<GlyphFont> LoadGameFont(bool smooth = true) {
  // Null is returned instead of failing here, so the calling test can stop with its own message.
  if (!std::filesystem::exists(kComfortaa)) return nullptr;
  return GlyphFont::Load(kComfortaa, 26, smooth);
}

TEST(GlyphFontTest, MeasuresWithTheRealFontAndCachesGlyphs) {
  auto font = LoadGameFont();
  ASSERT_NE(font, nullptr) << "fonts-comfortaa is installed by the set-up script";
  const int width = font->TextWidth("PLAY!");
  EXPECT_GT(width, 40);
  EXPECT_LT(width, 120);
  EXPECT_EQ(font->TextWidth(""), 0);
  // Widths add up character by character, so a pair measures exactly twice the single letter.
  EXPECT_EQ(font->TextWidth("AA"), 2 * font->TextWidth("A"));
  EXPECT_GT(font->TextWidth("W"), font->TextWidth("i"));
  EXPECT_GE(font->TextHeight("x"), 26);
  // The height belongs to the font's line and not to the letters, so descenders change nothing.
  EXPECT_EQ(font->TextHeight("x"), font->TextHeight("Ag"));
  const int rasterised = font->RasterisedCount();
  // The count depends on the calls above: five glyphs from PLAY!, A reused from the cache, then W
  // and i. The height queries added none.
  EXPECT_EQ(rasterised, 7);  // P L A Y ! W i
  font->TextWidth("PLAY!PLAY!");
  EXPECT_EQ(font->RasterisedCount(), rasterised) << "cached glyphs are not rendered again";
}

TEST(GlyphFontTest, SmoothGlyphsAreAntiAliased) {
  auto smooth = LoadGameFont(true);
  auto sharp = LoadGameFont(false);
  ASSERT_NE(smooth, nullptr);
  ASSERT_NE(sharp, nullptr);
  auto greys = [](const GlyphBitmap& glyph) {
    int count = 0;
    // The comparison adds 1 for each partly covered pixel; a sharp glyph holds only 0 and 255.
    for (const auto value : glyph.coverage) count += value > 0 && value < 255;
    return count;
  };
  EXPECT_GT(greys(smooth->Glyph('O')), 0);
  EXPECT_EQ(greys(sharp->Glyph('O')), 0);
  EXPECT_GT(smooth->Glyph('O').width, 10);
}

TEST(GlyphFontTest, MissingOrBrokenFontDoesNotLoad) {
  TempDir dir;
  EXPECT_EQ(GlyphFont::Load(dir.File("none.ttf"), 26, true), nullptr);
  WriteWholeFile(dir.File("bad.ttf"), "not a font");
  EXPECT_EQ(GlyphFont::Load(dir.File("bad.ttf"), 26, true), nullptr);
  // This file is a usable font, so here it is the size of 0 that is refused.
  EXPECT_EQ(GlyphFont::Load(kComfortaa, 0, true), nullptr);
}

class HeadlessTextTest : public HeadlessFixture {};

TEST_F(HeadlessTextTest, UsesTheLoadedFontElseFallbackMetrics) {
  // No font has been set yet, so the backend measures with its fallback metrics.
  EXPECT_EQ(TextWidth("ABC"), FallbackTextWidth("ABC"));
  EXPECT_EQ(LoadFont("Media/Fonts/no-such-font.ttf", 26, true), 0);
  auto reference = LoadGameFont();
  ASSERT_NE(reference, nullptr);
  const FontHandle font = LoadFont(kComfortaa, 26, true);
  ASSERT_NE(font, 0);
  SetFont(font);
  EXPECT_EQ(TextWidth("LEVEL EDITOR"), reference->TextWidth("LEVEL EDITOR"));
  EXPECT_EQ(TextHeight("LEVEL EDITOR"), reference->LineHeight());
  // Scale does not change the measured width.
  SetScale(2.0f, 2.0f);
  EXPECT_EQ(TextWidth("LEVEL EDITOR"), reference->TextWidth("LEVEL EDITOR"));
}

}  // namespace
