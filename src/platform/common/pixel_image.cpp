/*
 * Turns PNG data into plain 8-bit RGBA buffers and back through libpng, and does simple pixel work
 * on those buffers. Decoding a file reads it whole and passes the bytes to the in-memory decoder,
 * which checks signature and size limits, asks libpng to convert the colour format, and only then
 * allocates and reads. In both directions a libpng error jumps back to a setjmp point that frees
 * the libpng structs and reports failure by return value. Masking edits an image in place, while
 * cropping and cell cutting build new ones.
 */
#include "platform/common/pixel_image.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/common/file_read.h"

namespace {

// Read position in a byte vector it does not own; the vector must outlive the decode.
struct ByteReader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t offset;
};

// libpng calls this whenever it wants more input. With 20 bytes in total and the offset at 16, a
// request for 8 gives 24 > 20 and ends the decode; png_error does not return, so the copy is never
// reached.
void ReadFromBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* reader = static_cast<ByteReader*>(png_get_io_ptr(png));
  if (reader->offset + count > reader->bytes->size()) png_error(png, "truncated PNG data");
  std::memcpy(out, reader->bytes->data() + reader->offset, count);
  reader->offset += count;
}

// libpng reports errors by longjmp; keep it quiet and let setjmp catch them.
void SilentError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings do not stop a decode or encode. Passing nullptr instead would select libpng's default
// handler.
void SilentWarning(png_structp, png_const_charp) {}

}  // namespace

std::optional<PixelImage> DecodePngBytes(const std::vector<std::uint8_t>& bytes) {
  // The length test comes first because png_sig_cmp reads eight bytes.
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::nullopt;

  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
  if (png == nullptr) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::nullopt;
  }

  // Starts at 0, not 8: libpng reads the signature again itself, as it has not been told that
  // those bytes were consumed.
  ByteReader reader{&bytes, 0};
  // Everything that must outlive a longjmp is declared before setjmp.
  PixelImage image;
  std::vector<png_bytep> rows;
  // setjmp returns 0 when first called and non-zero when SilentError jumps here, so this branch is
  // the single exit for each libpng error below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  png_set_read_fn(png, &reader, ReadFromBytes);
  png_read_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int colorType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  // The header is checked before anything is allocated: a broken or hostile
  // one could otherwise ask for a gigabyte.
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide ||
      static_cast<std::uint64_t>(width) * height > kMaxImagePixels) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }

  // These requests together bring each accepted format to four 8-bit channels. A 4-bit grey image,
  // for example, is expanded to 8 bits, spread to RGB and then given an opaque alpha byte.
  if (bitDepth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // Grey-alpha and RGBA already carry alpha, so only the other types get the 0xFF filler.
  if (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_GRAY ||
      colorType == PNG_COLOR_TYPE_PALETTE)
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Makes the transformations take effect in the row layout, so it has to follow all the png_set
  // calls and precede the read.
  png_read_update_info(png, info);

  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  rows.resize(height);
  // The rows point straight into image.rgba, which must not be resized until the read is done. At
  // width 100, row 2 starts at byte 800.
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = image.rgba.data() + static_cast<std::size_t>(y) * width * 4;
  png_read_image(png, rows.data());
  // Reads on to the end chunk, so a file cut off after its pixel data is refused too.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

std::optional<PixelImage> DecodePngFile(const std::string& path) {
  const auto content = ReadRegularFile(path, kMaxMediaFileBytes);
  if (!content) return std::nullopt;
  return DecodePngBytes(std::vector<std::uint8_t>(content->begin(), content->end()));
}

bool EncodePngFile(const std::string& path, const PixelImage& image) {
  // Tested before fopen, because "wb" would already have emptied an existing file.
  if (image.width <= 0 || image.height <= 0) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(file);
    return false;
  }
  std::vector<png_bytep> rows(image.height);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The cast only satisfies libpng's signature; writing does not change the pixels.
  for (int y = 0; y < image.height; ++y)
    rows[y] = const_cast<png_bytep>(image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered data, so a write that fails only now still yields false.
  return std::fclose(file) == 0;
}

void ApplyMaskColor(PixelImage& image, int r, int g, int b) {
  // The bound i + 3 keeps an empty buffer out of the loop. A mask component outside 0 to 255
  // matches no pixel.
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    if (image.rgba[i] == r && image.rgba[i + 1] == g && image.rgba[i + 2] == b) {
      // Transparent black, so filtering never bleeds the mask colour into edges.
      image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] = 0;
      image.rgba[i + 3] = 0;
    }
  }
}

PixelImage CropImage(const PixelImage& image, int x, int y, int width, int height) {
  PixelImage out;
  out.width = width > 0 ? width : 0;
  out.height = height > 0 ? height : 0;
  // Zero-filling first lets the loops simply skip whatever lies outside the source. With x = -2
  // and width 5, columns 0 and 1 stay transparent and column 2 receives source column 0.
  out.rgba.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
  for (int row = 0; row < out.height; ++row) {
    const int sy = y + row;
    if (sy < 0 || sy >= image.height) continue;
    for (int col = 0; col < out.width; ++col) {
      const int sx = x + col;
      if (sx < 0 || sx >= image.width) continue;
      std::memcpy(out.Pixel(col, row), image.Pixel(sx, sy), 4);
    }
  }
  return out;
}

std::vector<PixelImage> CutCells(const PixelImage& image, int cellWidth, int cellHeight, int firstCell,
                                 int cellCount) {
  std::vector<PixelImage> cells;
  if (cellWidth <= 0 || cellHeight <= 0 || firstCell < 0 || cellCount <= 0) return cells;
  // Integer division ignores a partial cell at the right or bottom. A 100 x 64 image with 32 x 32
  // cells has 3 columns and 2 rows; cell 4 then starts at (32, 32).
  const int columns = image.width / cellWidth;
  const int rowsOfCells = image.height / cellHeight;
  // All or nothing: of those 6 cells, asking for 3 from cell 4 returns none. The zero test also
  // protects the division by columns below.
  if (columns == 0 || firstCell + cellCount > columns * rowsOfCells) return cells;
  for (int cell = firstCell; cell < firstCell + cellCount; ++cell) {
    cells.push_back(
        CropImage(image, (cell % columns) * cellWidth, (cell / columns) * cellHeight, cellWidth, cellHeight));
  }
  return cells;
}
