#include "screens/play_marks.h"

#include <gtest/gtest.h>

#include "screens/game_options.h"
#include "support/screen_fixture.h"

namespace {

class PlayMarksTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    CreateStates();
  }
  void TearDown() override {
    ResetGameOptions();
    ScreenFixture::TearDown();
  }
  void Play(const std::string& level) {
    PlayFromList(level);
    Frames(10);  // every tile has checked
  }
  // The dark badges of covered tiles drawn in the last frame, by their centre.
  std::vector<std::pair<float, float>> Badges() {
    std::vector<std::pair<float, float>> at;
    for (const auto& call : backend().DrawLog())
      if (call.kind == DrawCall::Kind::Rect && call.width == 16.0f && call.color.r == 20)
        at.emplace_back(call.x + 8.0f, call.y + 8.0f);
    return at;
  }
  std::pair<float, float> TileCorner(int index) {
    int seen = 0;
    for (const auto& object : liGameObjects)
      if (object->strID == "TARGETTILE" && seen++ == index)
        return {object->fXPos + static_cast<float>(SpriteBank.CamX) + 10.0f,
                object->fYPos + static_cast<float>(SpriteBank.CamY) + 10.0f};
    return {0.0f, 0.0f};
  }
};

TEST_F(PlayMarksTest, ACoveredTargetCarriesATickAndAnOpenOneNone) {
  // Two target tiles: the first covered by a crate, the second open.
  Play("#######\n#P&.o.#\n#######\n#K#\n");
  EXPECT_EQ(Badges(), (std::vector<std::pair<float, float>>{TileCorner(0)}));
  // Pushing the crate off its tile and onto the other moves the tick with it.
  for (int i = 0; i < 2; ++i) {
    Tap(vk::Right);
    Frames(30);
  }
  EXPECT_EQ(Badges(), (std::vector<std::pair<float, float>>{TileCorner(1)}));
}

TEST_F(PlayMarksTest, HighContrastDarkensTheSkyBehindTheLevel) {
  for (const int contrast : {0, 1}) {
    iHighContrast = contrast;
    Play("#####\n#P.o#\n#####\n#K#\n");
    bool veiled = false;
    for (const auto& call : backend().DrawLog())
      veiled = veiled || (call.kind == DrawCall::Kind::Rect && call.width == 800.0f &&
                          call.height == 600.0f && call.alpha > 0.5f && call.color.b == 40);
    EXPECT_EQ(veiled, contrast == 1);
  }
}

}  // namespace
