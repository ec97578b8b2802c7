/*
 * Loads a font file into memory, opens a FreeType face over those bytes and keeps rendered glyphs
 * for reuse. Load sets the face's size and takes the line metrics from it; Glyph renders a
 * character on first request and returns the stored bitmap afterwards. Text width adds up advances
 * from that same cache, so measuring a new text also renders it. Without a font, the fallback
 * functions answer with fixed sizes.
 */
#include "platform/common/glyph_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/common/file_read.h"

struct GlyphFont::Library {
  FT_Library handle = nullptr;
  ~Library() {
    if (handle != nullptr) FT_Done_FreeType(handle);
  }
};

namespace {

constexpr int kFallbackAdvance = 13;
constexpr int kFallbackHeight = 30;

}  // namespace

// One FreeType library for every font, made on first use and freed with the
// last font that holds it.
std::shared_ptr<GlyphFont::Library> GlyphFont::SharedLibrary() {
  // Weak, so this static does not keep FreeType alive: once the last font is gone, lock() gives
  // null and the next load starts a new library.
  static std::weak_ptr<Library> shared;
  auto library = shared.lock();
  if (library) return library;
  library = std::make_shared<Library>();
  if (FT_Init_FreeType(&library->handle) != 0) {
    library->handle = nullptr;
    return nullptr;
  }
  shared = library;
  return library;
}

GlyphFont::~GlyphFont() {
  // This runs before the members are destroyed, so the face closes while library_ and fileBytes_,
  // which it depends on, still exist.
  if (face_ != nullptr) FT_Done_Face(static_cast<FT_Face>(face_));
}

std::unique_ptr<GlyphFont> GlyphFont::Load(const std::string& path, int pixelSize, bool smooth) {
  if (pixelSize <= 0) return nullptr;
  auto library = SharedLibrary();
  if (!library) return nullptr;
  // Read through the one checked reader: FreeType's own open would block on a FIFO.
  auto bytes = ReadRegularFile(path, kMaxMediaFileBytes);
  if (!bytes || bytes->empty()) return nullptr;
  std::unique_ptr<GlyphFont> font(new GlyphFont());
  font->fileBytes_ = std::move(*bytes);
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library->handle, reinterpret_cast<const FT_Byte*>(font->fileBytes_.data()),
                         static_cast<FT_Long>(font->fileBytes_.size()), 0, &face) != 0)
    return nullptr;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
    // The font does not hold the face yet, so its destructor would not close it.
    FT_Done_Face(face);
    return nullptr;
  }
  font->library_ = std::move(library);
  font->face_ = face;
  font->pixelSize_ = pixelSize;
  font->smooth_ = smooth;
  const FT_Size_Metrics& metrics = face->size->metrics;
  // Metrics are in 1/64 pixel, and adding 63 before the shift rounds up: 1165 (about 18.2 pixels)
  // gives 19. The descender is negative below the baseline, so its sign is turned first.
  font->ascent_ = static_cast<int>((metrics.ascender + 63) >> 6);
  const int descent = static_cast<int>((-metrics.descender + 63) >> 6);
  font->lineHeight_ = font->ascent_ + descent;
  return font;
}

const GlyphBitmap& GlyphFont::Glyph(unsigned char character) {
  GlyphBitmap& glyph = glyphs_[character];
  if (glyph.loaded) return glyph;
  // Set before loading, so a glyph that fails is not tried again and stays empty with advance 0.
  glyph.loaded = true;
  ++rasterised_;
  auto face = static_cast<FT_Face>(face_);
  // Latin-1 bytes are their own Unicode code points.
  const FT_UInt index = FT_Get_Char_Index(face, character);
  const FT_Int32 loadFlags = FT_LOAD_RENDER | (smooth_ ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
  if (FT_Load_Glyph(face, index, loadFlags) != 0) return glyph;
  const FT_GlyphSlot slot = face->glyph;
  glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  const FT_Bitmap& bitmap = slot->bitmap;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.height = static_cast<int>(bitmap.rows);
  glyph.coverage.assign(static_cast<std::size_t>(glyph.width) * glyph.height, 0);
  for (int y = 0; y < glyph.height; ++y) {
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    for (int x = 0; x < glyph.width; ++x) {
      std::uint8_t value;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        // Eight pixels share a byte, leftmost in the highest bit: x = 10 tests byte 1 with mask
        // 0x20.
        value = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      } else {
        value = row[x];
      }
      glyph.coverage[static_cast<std::size_t>(y) * glyph.width + x] = value;
    }
  }
  return glyph;
}

int GlyphFont::TextWidth(const std::string& text) {
  int width = 0;
  for (const char c : text) width += Glyph(static_cast<unsigned char>(c)).advance;
  return width;
}

int GlyphFont::TextHeight(const std::string&) const { return lineHeight_; }

int FallbackTextWidth(const std::string& text) { return kFallbackAdvance * static_cast<int>(text.size()); }
int FallbackTextHeight() { return kFallbackHeight; }
