// Images as plain RGBA pixels, decoded from and encoded to PNG with libpng.
// Both backends load pictures through these; the SDL backend turns them into
// textures, the headless backend keeps them for their sizes and for tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, row by row

  std::uint8_t* Pixel(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const std::uint8_t* Pixel(int x, int y) const {
    return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  }
};

// The largest picture accepted: no side over 4096 pixels and at most four
// million pixels (16 MiB of RGBA). The game's largest is 800 x 600.
inline constexpr std::uint32_t kMaxImageSide = 4096;
inline constexpr std::uint64_t kMaxImagePixels = 2048u * 2048u;

// Decodes any PNG (palette, grey, 16-bit, interlaced) into 8-bit RGBA.
// nullopt when the file is missing, not a regular file, not a readable PNG or
// larger than the limits above.
std::optional<PixelImage> DecodePngFile(const std::string& path);
std::optional<PixelImage> DecodePngBytes(const std::vector<std::uint8_t>& bytes);

// Writes 8-bit RGBA as PNG; false when the file cannot be written.
bool EncodePngFile(const std::string& path, const PixelImage& image);

// Makes every pixel of exactly the mask colour fully transparent. Other
// pixels keep their own alpha.
void ApplyMaskColor(PixelImage& image, int r, int g, int b);

// Cuts an image into cells of cellWidth x cellHeight, counted row by row from
// the top left, and returns cellCount of them starting with firstCell. Empty
// when the cell size is not positive or the image holds too few cells.
std::vector<PixelImage> CutCells(const PixelImage& image, int cellWidth, int cellHeight, int firstCell,
                                 int cellCount);

// A copy of the rectangle (x, y, width, height); parts outside the source are
// transparent black.
PixelImage CropImage(const PixelImage& image, int x, int y, int width, int height);
