/*
 * Checks reading and writing PNG files, cutting a sheet into cells, and turning the mask colour
 * transparent on load. The first tests work on PixelImage directly, which stores four bytes per
 * pixel, red, green, blue and alpha, row by row from the top. The MaskedImageTest cases load the
 * same small picture through SpriteBank or LoadImage and read the stored pixels back from the
 * backend.
 */
#include "platform/common/pixel_image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/headless_fixture.h"

namespace {

// A 3 x 2 picture: magenta, half-transparent red, opaque green / blue,
// near-magenta, transparent magenta.
PixelImage SmallPicture() {
  PixelImage image;
  image.width = 3;
  image.height = 2;
  // Each pixel covers one case of the masking rule. The near-magenta one differs by a single step
  // of red, and the last is transparent before any masking.
  image.rgba = {255, 0, 255, 255, 255, 0, 0,   128, 0,   255, 0,   255,  //
                0,   0, 255, 255, 254, 0, 255, 255, 255, 0,   255, 0};
  return image;
}

TEST(PixelImageTest, PngRoundTripKeepsEveryChannel) {
  TempDir dir;
  const std::string path = dir.File("small.png");
  ASSERT_TRUE(EncodePngFile(path, SmallPicture()));
  const auto decoded = DecodePngFile(path);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->width, 3);
  EXPECT_EQ(decoded->height, 2);
  // All bytes are compared, so even the colour of the fully transparent pixel has to survive.
  EXPECT_EQ(decoded->rgba, SmallPicture().rgba);
}

TEST(PixelImageTest, BrokenOrMissingFilesDoNotDecode) {
  TempDir dir;
  EXPECT_FALSE(DecodePngFile(dir.File("absent.png")).has_value());
  WriteWholeFile(dir.File("text.png"), "not a picture at all");
  EXPECT_FALSE(DecodePngFile(dir.File("text.png")).has_value());
  // A real header cut short.
  ASSERT_TRUE(EncodePngFile(dir.File("whole.png"), SmallPicture()));
  const std::string whole = ReadFileText(dir.File("whole.png"));
  // Half the file still starts like a proper PNG, so this shows that incomplete data gives no
  // picture at all and not a partial one.
  WriteWholeFile(dir.File("cut.png"), whole.substr(0, whole.size() / 2));
  EXPECT_FALSE(DecodePngFile(dir.File("cut.png")).has_value());
}

// A picture's size is judged from its header, before anything is allocated:
// no side over 4096 pixels, no more than 2048 x 2048 pixels in all.
TEST(PixelImageTest, PicturesOverTheSizeLimitAreRefused) {
  TempDir dir;
  const struct {
    int width;
    int height;
    bool decodes;
  } cases[] = {{4096, 1, true}, {4097, 1, false}, {1, 4097, false}, {2048, 2048, true}, {2049, 2048, false}};
  // The cases sit on and just over each limit. 2049 x 2048 is within the side limit but has 2048
  // pixels too many in all.
  for (const auto& c : cases) {
    PixelImage image;
    image.width = c.width;
    image.height = c.height;
    // The cast comes first so that the whole product is computed as size_t.
    image.rgba.assign(static_cast<std::size_t>(c.width) * c.height * 4, 7);
    const std::string path = dir.File("big.png");
    // The encoder has to accept the oversized pictures too, or there would be no file for the
    // decoder to refuse.
    ASSERT_TRUE(EncodePngFile(path, image));
    EXPECT_EQ(DecodePngFile(path).has_value(), c.decodes) << c.width << " x " << c.height;
  }
}

// Special files are refused at once instead of read (a FIFO would block).
TEST(PixelImageTest, OnlyRegularFilesAreDecoded) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("fifo.png").c_str(), 0644), 0);
  std::filesystem::create_directory(dir.File("folder.png"));
  // The link itself is harmless; its target is a device that never ends, so the file type must be
  // judged after following the link.
  std::filesystem::create_symlink("/dev/zero", dir.File("zero.png"));
  for (const char* name : {"fifo.png", "folder.png", "zero.png"})
    EXPECT_FALSE(DecodePngFile(dir.File(name)).has_value()) << name;
}

TEST(PixelImageTest, CellsAreCutRowByRow) {
  PixelImage strip;
  strip.width = 4;
  strip.height = 4;
  strip.rgba.resize(4 * 4 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) strip.Pixel(x, y)[0] = static_cast<std::uint8_t>((y / 2) * 2 + x / 2);
  // The red value of each pixel is the number of its 2 x 2 cell: 0 and 1 above, 2 and 3 below.
  // Starting at cell 1 with count 3 therefore gives 1, 2 and 3.
  const auto cells = CutCells(strip, 2, 2, 1, 3);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].Pixel(0, 0)[0], 1);
  EXPECT_EQ(cells[1].Pixel(1, 1)[0], 2);
  EXPECT_EQ(cells[2].Pixel(0, 1)[0], 3);
  // Cells 2 to 4 are asked for but only 0 to 3 exist; the result is empty and not a shorter list.
  EXPECT_TRUE(CutCells(strip, 2, 2, 2, 3).empty());
  // A cell width of 0 is refused before it can be used to divide the picture.
  EXPECT_TRUE(CutCells(strip, 0, 2, 0, 1).empty());
}

class MaskedImageTest : public HeadlessFixture {};

TEST_F(MaskedImageTest, MagentaBecomesTransparentAndAlphaIsKept) {
  TempDir dir;
  const std::string path = dir.File("masked.png");
  ASSERT_TRUE(EncodePngFile(path, SmallPicture()));
  // The default flags include masking, and the mask colour is the one set when the fixture made
  // the bank.
  ASSERT_EQ(SpriteBank.LoadSprite("SMALL", path, kImageDefaultFlags), 1);
  const ImageHandle image = SpriteBank.GetSprite("SMALL")->Image;
  EXPECT_EQ(ImageWidth(image), 3);
  EXPECT_EQ(ImageHeight(image), 2);
  const PixelImage* pixels = backend().ImagePixels(image, 0);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->Pixel(0, 0)[3], 0) << "magenta is fully transparent";
  EXPECT_EQ(pixels->Pixel(1, 0)[3], 128) << "own alpha kept";
  EXPECT_EQ(pixels->Pixel(2, 0)[3], 255);
  EXPECT_EQ(pixels->Pixel(1, 1)[3], 255) << "only the exact mask colour is masked";
  EXPECT_EQ(pixels->Pixel(2, 1)[3], 0);
}

TEST_F(MaskedImageTest, UnmaskedLoadKeepsMagenta) {
  TempDir dir;
  const std::string path = dir.File("plain.png");
  ASSERT_TRUE(EncodePngFile(path, SmallPicture()));
  // Only filtering is asked for here, so the mask colour is ignored and magenta keeps its alpha of
  // 255.
  const ImageHandle image = LoadImage(path, kImageFiltered);
  ASSERT_NE(image, 0);
  EXPECT_EQ(backend().ImagePixels(image, 0)->Pixel(0, 0)[3], 255);
}

}  // namespace
