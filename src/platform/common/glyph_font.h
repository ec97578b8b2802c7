// A TrueType font rasterised with FreeType at one pixel size. Glyphs are
// rendered once, on first use, and kept: drawing the same text again never
// rasterises anything. Text is 8-bit, one character per byte (Latin-1).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GlyphBitmap {
  bool loaded = false;
  int width = 0;
  int height = 0;
  int left = 0;                        // from the pen position to the bitmap's left edge
  int top = 0;                         // from the baseline up to the bitmap's top edge
  int advance = 0;                     // whole pixels the pen moves on
  std::vector<std::uint8_t> coverage;  // width * height, 0 to 255
};

class GlyphFont {
 public:
  ~GlyphFont();
  GlyphFont(const GlyphFont&) = delete;
  GlyphFont& operator=(const GlyphFont&) = delete;

  // nullptr when the file is missing, not a regular file or not a font
  // FreeType can read.
  // smooth: anti-aliased coverage; otherwise one bit per pixel (0 or 255).
  static std::unique_ptr<GlyphFont> Load(const std::string& path, int pixelSize, bool smooth);

  int PixelSize() const { return pixelSize_; }
  int Ascent() const { return ascent_; }  // baseline below the top of a line
  int LineHeight() const { return lineHeight_; }

  // Unscaled whole pixels: the sum of the advances, and the line height.
  int TextWidth(const std::string& text);
  int TextHeight(const std::string& text) const;

  const GlyphBitmap& Glyph(unsigned char character);
  // How many glyphs have been rasterised so far (each at most once).
  int RasterisedCount() const { return rasterised_; }

 private:
  GlyphFont() = default;

  struct Library;
  static std::shared_ptr<Library> SharedLibrary();
  std::shared_ptr<Library> library_;
  std::string fileBytes_;  // the face reads from these for its whole life
  void* face_ = nullptr;   // FT_Face, kept opaque so users need no FreeType headers
  int pixelSize_ = 0;
  int ascent_ = 0;
  int lineHeight_ = 0;
  bool smooth_ = true;
  int rasterised_ = 0;
  std::array<GlyphBitmap, 256> glyphs_;
};

// Fallback metrics used when no font is loaded: a fixed advance per character.
int FallbackTextWidth(const std::string& text);
int FallbackTextHeight();
