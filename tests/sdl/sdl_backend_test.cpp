#include "platform/sdl/sdl_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/platform.h"

// The SDL backend on SDL's own off-screen video driver with its software
// renderer: real textures, a real window surface, no display needed.
namespace {

struct Pixel {
  int r, g, b;
  bool operator==(const Pixel&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Pixel& p) {
  return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto backend = std::make_unique<SdlBackend>();
    backend_ = backend.get();
    SetPlatformBackend(std::move(backend));
  }
  void TearDown() override { SetPlatformBackend(nullptr); }

  // A frame with a left half and a right half of two colours, drawn and
  // (unless told otherwise) presented.
  void DrawHalves(Pixel left, Pixel right, bool present = true) {
    SetClearColor(left.r, left.g, left.b);
    Cls();
    SetColor(right.r, right.g, right.b);
    SetAlpha(1.0f);
    DrawRect(400.0f, 0.0f, 400.0f, 600.0f);
    if (present) Flip(kFlipNoSync);
  }

  Pixel At(ImageHandle image, int x, int y) const {
    const PixelImage* pixels = backend_->ImagePixels(image, 0);
    if (pixels == nullptr || x < 0 || y < 0 || x >= pixels->width || y >= pixels->height) return {-1, -1, -1};
    const std::size_t i = (static_cast<std::size_t>(y) * pixels->width + x) * 4;
    return {pixels->rgba[i], pixels->rgba[i + 1], pixels->rgba[i + 2]};
  }

  SdlBackend* backend_ = nullptr;
};

constexpr Pixel kRed{255, 0, 0};
constexpr Pixel kGreen{0, 255, 0};
constexpr Pixel kBlue{0, 0, 255};
constexpr Pixel kWhite{255, 255, 255};

// A grab is the last frame shown: before the next frame draws, while it is
// half drawn, and after it is shown in turn; in a window of the graphics
// size and scaled up to a full screen.
TEST_F(SdlBackendTest, GrabReturnsTheLastPresentedFrame) {
  for (const int fullScreen : {0, 1}) {
    SCOPED_TRACE(fullScreen ? "full screen" : "window");
    ASSERT_TRUE(OpenGraphics(800, 600, fullScreen ? 32 : 0, 60)) << "no SDL window";
    EXPECT_EQ(GrabLastFrame(0, 0, 800, 600, kImageDynamic), 0) << "nothing shown yet";

    DrawHalves(kRed, kGreen);
    const ImageHandle first = GrabLastFrame(0, 0, 800, 600, kImageDynamic);
    ASSERT_NE(first, 0);
    EXPECT_EQ(ImageWidth(first), 800);
    EXPECT_EQ(At(first, 100, 300), kRed);
    EXPECT_EQ(At(first, 700, 300), kGreen);

    // The next frame has begun but is not shown: the grab still sees the first.
    DrawHalves(kBlue, kWhite, false);
    const ImageHandle during = GrabLastFrame(0, 0, 800, 600, kImageDynamic);
    ASSERT_NE(during, 0);
    EXPECT_EQ(At(during, 100, 300), kRed);
    EXPECT_EQ(At(during, 700, 300), kGreen);

    Flip(kFlipNoSync);
    const ImageHandle second = GrabLastFrame(400, 0, 400, 600, kImageDynamic);
    ASSERT_NE(second, 0);
    EXPECT_EQ(ImageWidth(second), 400);
    EXPECT_EQ(At(second, 10, 300), kWhite) << "cropped at x = 400";

    // Grabs are made only when asked: presenting many frames makes none,
    // and a grab after a drawn but unshown frame keeps to the shown one.
    for (int i = 0; i < 3; ++i) DrawHalves(i % 2 ? kRed : kBlue, kGreen);
    const ImageHandle last = GrabLastFrame(0, 0, 800, 600, kImageDynamic);
    EXPECT_EQ(At(last, 100, 300), kBlue);
    for (const ImageHandle image : {first, during, second, last}) FreeImage(image);
    CloseGraphics();
  }
}

// Images keep their colours through the backend's texture layout: a loaded
// picture drawn and grabbed comes back as it went in.
TEST_F(SdlBackendTest, DrawnColoursSurviveTheTextureLayout) {
  ASSERT_TRUE(OpenGraphics(800, 600, 0, 60));
  const struct {
    Pixel colour;
    float alpha;
    Pixel expected;
  } cases[] = {
      {{10, 200, 30}, 1.0f, {10, 200, 30}},
      {{255, 128, 0}, 1.0f, {255, 128, 0}},
      {{0, 0, 0}, 0.5f, {128, 128, 128}},  // half black over white
  };
  for (const auto& c : cases) {
    SetClearColor(255, 255, 255);
    Cls();
    SetColor(c.colour.r, c.colour.g, c.colour.b);
    SetAlpha(c.alpha);
    SetBlend(BlendMode::Alpha);
    DrawRect(0.0f, 0.0f, 100.0f, 100.0f);
    Flip(kFlipNoSync);
    const ImageHandle grab = GrabLastFrame(0, 0, 800, 600, kImageDynamic);
    const Pixel got = At(grab, 50, 50);
    EXPECT_NEAR(got.r, c.expected.r, 2);
    EXPECT_NEAR(got.g, c.expected.g, 2);
    EXPECT_NEAR(got.b, c.expected.b, 2);
    EXPECT_EQ(At(grab, 500, 500), kWhite);
    FreeImage(grab);
  }
}

// An image drawn into keeps what was drawn: tiles copied into it at half
// strength and the image then drawn whole give the picture that the tiles
// drawn at half strength give (within rounding); the picture is lost with the
// graphics, and grabs take the frame even while drawing goes into an image.
TEST_F(SdlBackendTest, ImagesDrawnIntoComposeLikeTheirTiles) {
  ASSERT_TRUE(OpenGraphics(800, 600, 0, 60));
  const std::string path = ::testing::TempDir() + "/glenrow-target-tile.png";
  PixelImage tile;
  tile.width = tile.height = 40;
  tile.rgba.resize(40 * 40 * 4);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      std::uint8_t* p = tile.Pixel(x, y);
      p[0] = static_cast<std::uint8_t>(x * 6);
      p[1] = static_cast<std::uint8_t>(y * 6);
      p[2] = 200;
      p[3] = static_cast<std::uint8_t>((x + y) * 3);  // see-through to nearly solid
    }
  }
  ASSERT_TRUE(EncodePngFile(path, tile));
  const ImageHandle image = LoadImage(path, 0);
  ASSERT_NE(image, 0);

  const auto frame = [&](bool kept) {
    SetClearColor(30, 120, 90);
    Cls();
    SetColor(255, 255, 255);
    if (kept) {
      const ImageHandle picture = CreateTargetImage(200, 100);
      EXPECT_FALSE(TargetImageReady(picture));
      SetDrawTarget(picture);
      EXPECT_TRUE(TargetImageReady(picture));
      Cls();
      SetBlend(BlendMode::Solid);
      SetAlpha(0.5f);
      for (int i = 0; i < 3; ++i) DrawImage(image, static_cast<float>(i * 40), 10.0f);
      SetDrawTarget(0);
      SetBlend(BlendMode::Alpha);
      SetAlpha(1.0f);
      DrawImage(picture, 100.0f, 200.0f);
      return picture;
    }
    SetBlend(BlendMode::Alpha);
    SetAlpha(0.5f);
    for (int i = 0; i < 3; ++i) DrawImage(image, static_cast<float>(100 + i * 40), 210.0f);
    return 0;
  };
  frame(false);
  Flip(kFlipNoSync);
  const ImageHandle direct = GrabLastFrame(0, 0, 800, 600, kImageDynamic);
  const ImageHandle picture = frame(true);
  // Drawing went into the image and the frame: the grab still shows the last frame.
  const ImageHandle during = GrabLastFrame(0, 0, 800, 600, kImageDynamic);
  Flip(kFlipNoSync);
  const ImageHandle composed = GrabLastFrame(0, 0, 800, 600, kImageDynamic);
  int worst = 0;
  for (int y = 190; y < 320; ++y) {
    for (int x = 90; x < 320; ++x) {
      const Pixel a = At(direct, x, y);
      const Pixel b = At(composed, x, y);
      const Pixel c = At(during, x, y);
      worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      ASSERT_EQ(a, c) << "at " << x << ", " << y;
    }
  }
  EXPECT_LE(worst, 2);
  EXPECT_NE(At(direct, 120, 240), (Pixel{30, 120, 90})) << "the tiles show";

  // New graphics: the picture must be drawn again.
  EXPECT_TRUE(TargetImageReady(picture));
  CloseGraphics();
  ASSERT_TRUE(OpenGraphics(800, 600, 0, 60));
  EXPECT_FALSE(TargetImageReady(picture));
  std::remove(path.c_str());
}

}  // namespace
