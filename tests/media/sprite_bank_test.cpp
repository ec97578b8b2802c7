/*
 * Exercises the global SpriteBank against a headless backend, whose draw log and debug lines are
 * read back in place of a screen. The tests register pictures under an ID, draw them by that ID
 * through QDraw or QDraw2, and compare what was recorded. The bank is shared global state and the
 * expected counts are absolute, so each test relies on the fixture for an empty sprite list and an
 * empty log.
 */
#include "media/sprite_bank.h"

#include <gtest/gtest.h>

#include "platform/common/pixel_image.h"
#include "support/headless_fixture.h"

namespace {

class SpriteBankTest : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    backend().AddVirtualImage("a.png", 40, 40);
    backend().AddVirtualImage("b.png", 20, 10);
  }
  std::vector<DrawCall> Images() const {
    std::vector<DrawCall> out;
    // The cast lets this const helper call backend(); the log is only read, and the image calls
    // are copied out.
    for (const auto& call : const_cast<SpriteBankTest*>(this)->backend().DrawLog())
      if (call.kind == DrawCall::Kind::Image) out.push_back(call);
    return out;
  }
};

TEST_F(SpriteBankTest, FirstRegisteredUnderAnIdWins) {
  ASSERT_EQ(SpriteBank.LoadSprite("TILE", "a.png", -1), 1);
  // A duplicate ID is no error: it answers 1 and is appended as a second entry, but lookups stop
  // at the earlier one, so b.png is never reached by this ID.
  ASSERT_EQ(SpriteBank.LoadSprite("TILE", "b.png", -1), 1);
  EXPECT_EQ(SpriteBank.SpriteList.size(), 2u);
  SpriteBank.QDraw("TILE", 100, 50, 0);
  ASSERT_EQ(Images().size(), 1u);
  EXPECT_EQ(Images()[0].imagePath, "a.png");
  EXPECT_EQ(SpriteBank.GetSprite("TILE")->Url, "a.png");
}

TEST_F(SpriteBankTest, LookupIsCaseSensitiveAndLogsMisses) {
  ASSERT_EQ(SpriteBank.LoadSprite("PLAYER", "a.png", -1), 1);
  EXPECT_EQ(SpriteBank.GetSprite("Player"), nullptr);
  SpriteBank.QDraw("player", 0, 0, 0);
  SpriteBank.QDraw2("player", 0, 0, 0);
  EXPECT_TRUE(Images().empty());
  // GetSprite, QDraw and QDraw2 log one line each on a miss, which makes three; index 1 is the
  // line from QDraw.
  ASSERT_EQ(backend().DebugLines().size(), 3u);
  for (const auto& line : backend().DebugLines())
    EXPECT_EQ(line.substr(0, 41), "Couldnt find requierd ID from SpriteList:");
  EXPECT_EQ(backend().DebugLines()[1], "Couldnt find requierd ID from SpriteList: player");
}

TEST_F(SpriteBankTest, CameraOffsetAppliesOnlyToQDraw2) {
  ASSERT_EQ(SpriteBank.LoadSprite("CRATE", "a.png", -1), 1);
  SpriteBank.PositionCamera(-40, 0);
  SpriteBank.QDraw("CRATE", 100.5f, 60, 0);
  SpriteBank.QDraw2("CRATE", 100.5f, 60, 0);
  ASSERT_EQ(Images().size(), 2u);
  EXPECT_FLOAT_EQ(Images()[0].x, 100.5f);
  // QDraw2 adds the camera to the given position: 100.5 + (-40) = 60.5, with the fraction kept.
  EXPECT_FLOAT_EQ(Images()[1].x, 60.5f);
  EXPECT_FLOAT_EQ(Images()[1].y, 60.0f);

  SpriteBank.PositionCamera(10, 10);
  // PositionCamera replaces the old offset while MoveCamera adds to it: 10 + 3 = 13 and 10 - 2 =
  // 8.
  SpriteBank.MoveCamera(3, -2);
  EXPECT_EQ(SpriteBank.CamX, 13);
  EXPECT_EQ(SpriteBank.CamY, 8);
}

TEST_F(SpriteBankTest, DrawsWithTheCurrentStateAndChangesNone) {
  ASSERT_EQ(SpriteBank.LoadSprite("STAR", "b.png", -1), 1);
  SetColor(10, 20, 30);
  SetAlpha(0.25f);
  SetRotation(90.0f);
  SetScale(0.5f, 2.0f);
  SpriteBank.QDraw("STAR", 5, 6, 0);
  // at() throws when nothing was drawn, so a missing draw fails the test instead of reading past
  // the end.
  const DrawCall call = Images().at(0);
  EXPECT_EQ(call.color.g, 20);
  EXPECT_FLOAT_EQ(call.alpha, 0.25f);
  EXPECT_FLOAT_EQ(call.rotation, 90.0f);
  EXPECT_FLOAT_EQ(call.scaleX, 0.5f);
  EXPECT_FLOAT_EQ(GetAlpha(), 0.25f);
  EXPECT_FLOAT_EQ(GetRotation(), 90.0f);
}

TEST_F(SpriteBankTest, FailedLoadRegistersNothing) {
  EXPECT_EQ(SpriteBank.LoadSprite("GONE", "Media/Graphics/NoSuchFile.png", -1), 0);
  EXPECT_TRUE(SpriteBank.SpriteList.empty());
  ASSERT_EQ(backend().DebugLines().size(), 1u);
  EXPECT_EQ(backend().DebugLines()[0], "Failed to load image from: Media/Graphics/NoSuchFile.png");
}

TEST_F(SpriteBankTest, AnimSpritesHaveFramesAndReloadWithTheirLayout) {
  TempDir dir;
  PixelImage strip;
  strip.width = 80;
  strip.height = 20;
  strip.rgba.assign(80 * 20 * 4, 255);
  const std::string path = dir.File("strip.png");
  ASSERT_TRUE(EncodePngFile(path, strip));
  // The 80 x 20 strip holds four 20 x 20 cells, numbered 0 to 3. First cell 1 with count 3 uses
  // cells 1, 2 and 3; the BAD load starts at 2 and would need a cell 4, so it is refused.
  ASSERT_EQ(SpriteBank.LoadAnimSprite("STRIP", path, 20, 20, 1, 3, -1), 1);
  ASSERT_EQ(SpriteBank.LoadSprite("A", "a.png", -1), 1);
  const ImageHandle image = SpriteBank.GetSprite("STRIP")->Image;
  EXPECT_EQ(ImageFrames(image), 3);
  EXPECT_EQ(ImageWidth(image), 20);
  EXPECT_EQ(SpriteBank.LoadAnimSprite("BAD", path, 20, 20, 2, 3, -1), 0);

  EXPECT_EQ(SpriteBank.ReloadAll(), 1);
  // The sprite is looked up again because a reload may replace the handle held in image.
  EXPECT_EQ(ImageFrames(SpriteBank.GetSprite("STRIP")->Image), 3);
  EXPECT_EQ(SpriteBank.GetSprite("A")->ID, "A");
  std::filesystem::remove(path);
  // With one file gone the reload answers 0, yet both entries stay registered.
  EXPECT_EQ(SpriteBank.ReloadAll(), 0);
  EXPECT_EQ(SpriteBank.SpriteList.size(), 2u);
}

TEST_F(SpriteBankTest, CreateSetsTheMaskColourForLaterLoads) {
  // The fixture made the bank; a magenta picture loaded now is masked.
  TempDir dir;
  PixelImage pixel;
  pixel.width = pixel.height = 1;
  // The file's own alpha is 255, so the 0 read back below can only come from the mask colour.
  pixel.rgba = {255, 0, 255, 255};
  ASSERT_TRUE(EncodePngFile(dir.File("m.png"), pixel));
  ASSERT_EQ(SpriteBank.LoadSprite("M", dir.File("m.png"), -1), 1);
  EXPECT_EQ(backend().ImagePixels(SpriteBank.GetSprite("M")->Image, 0)->Pixel(0, 0)[3], 0);
}

}  // namespace
