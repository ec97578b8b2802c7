#include "screens/play_view.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "media/sprite_bank.h"
#include "screens/game_options.h"
#include "support/screen_fixture.h"

namespace {

constexpr float kPlayHeight = 600.0f - kStatusBarHeight;

// A level of 30 x 25 cells (larger than the screen both ways): walls round a
// floor, the key shut in at the top left, the player at (column, row).
std::string LargeLevel(int column, int row) {
  std::string text;
  for (int y = 0; y < 25; ++y) {
    std::string line(30, '.');
    line.front() = line.back() = '#';
    if (y == 0 || y == 24) line.assign(30, '#');
    if (y == 1) line[1] = 'K', line[2] = '#';
    if (y == 2) line[1] = '#';
    if (y == row) line[column] = 'P';
    text += line + "\n";
  }
  return text;
}

const char* const kSmallLevel = "########\n#P.C..o#\n#......#\n###K####\n";

class PlayViewTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    CreateStates();
  }
  void TearDown() override {
    ResetGameOptions();
    ScreenFixture::TearDown();
  }

  void Step(int key) {
    Tap(key);
    Frames(20);
  }

  // Where the last frame drew every piece of the level that does not move
  // (the key is left out: the status bar shows one too).
  std::vector<std::pair<float, float>> StillPieces() {
    std::vector<std::pair<float, float>> at;
    for (const char* file :
         {"Media/Graphics/Grass.png", "Media/Graphics/Wall.png", "Media/Graphics/TargetTiles/Red.png"})
      for (const auto& call : ImageDraws(file)) at.emplace_back(call.x, call.y);
    return at;
  }

  // The drawn extent of the walls and floor: left, top, right, bottom edges.
  std::array<float, 4> DrawnLevel() {
    std::array<float, 4> box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const auto& [x, y] : StillPieces()) {
      box[0] = std::min(box[0], x - 20.0f);
      box[1] = std::min(box[1], y - 20.0f);
      box[2] = std::max(box[2], x + 20.0f);
      box[3] = std::max(box[3], y + 20.0f);
    }
    return box;
  }
};

TEST_F(PlayViewTest, WholeLevelStandsStillCentredAboveTheStatusBar) {
  eViewMode = ViewMode::WholeLevel;
  PlayFromList(kSmallLevel);
  Frame();
  const auto before = StillPieces();
  ASSERT_FALSE(before.empty());
  const auto box = DrawnLevel();
  EXPECT_FLOAT_EQ((box[0] + box[2]) / 2.0f, 400.0f);
  EXPECT_NEAR((box[1] + box[3]) / 2.0f, kPlayHeight / 2.0f, 0.5f);

  const float playerBefore = liGameObjects.back()->fXPos;
  for (const int key : {vk::Right, vk::Right, vk::Down, vk::Left}) {
    Step(key);
    EXPECT_EQ(StillPieces(), before) << "the level stands still while Tibbit walks";
  }
  EXPECT_NE(liGameObjects.back()->fXPos, playerBefore) << "Tibbit did walk";
  // Mid-step too.
  backend().PressKey(vk::Up);
  Frames(7);
  backend().ReleaseKey(vk::Up);
  EXPECT_EQ(StillPieces(), before);
}

TEST_F(PlayViewTest, FollowingTibbitMovesTheLevelAsEver) {
  PlayFromList(kSmallLevel);
  Frame();
  const auto before = StillPieces();
  Step(vk::Right);
  Frame();
  EXPECT_NE(StillPieces(), before);
  EXPECT_EQ(SpriteBank.CamX, 400 - static_cast<int>(liGameObjects.back()->fXPos));
}

TEST_F(PlayViewTest, LargeLevelFollowsButNeverShowsSkyWhereLevelCouldBe) {
  eViewMode = ViewMode::WholeLevel;
  struct Start {
    int column;
    int row;
  };
  for (const Start start : {Start{3, 3}, Start{28, 23}, Start{15, 12}, Start{28, 3}, Start{3, 23}}) {
    SCOPED_TRACE(std::to_string(start.column) + "," + std::to_string(start.row));
    PlayFromList(LargeLevel(start.column, start.row));
    for (const int key : {vk::Up, vk::Left, vk::Down, vk::Right}) {
      Step(key);
      const auto box = DrawnLevel();
      EXPECT_LE(box[0], 0.0f);
      EXPECT_LE(box[1], 0.0f);
      EXPECT_GE(box[2], 800.0f);
      EXPECT_GE(box[3], kPlayHeight);
    }
    // Tibbit stays on the screen.
    const float px = liGameObjects.back()->fXPos + static_cast<float>(SpriteBank.CamX);
    const float py = liGameObjects.back()->fYPos + static_cast<float>(SpriteBank.CamY);
    EXPECT_GT(px, 0.0f);
    EXPECT_LT(px, 800.0f);
    EXPECT_GT(py, 0.0f);
    EXPECT_LT(py, kPlayHeight);
  }
}

TEST_F(PlayViewTest, LookingAroundStopsOneScreenPastTheLevel) {
  for (const ViewMode mode : {ViewMode::Follow, ViewMode::WholeLevel}) {
    SCOPED_TRACE(mode == ViewMode::Follow ? "follow" : "whole level");
    eViewMode = mode;
    PlayFromList(kSmallLevel);
    for (const int key : {vk::Left, vk::Right, vk::Up, vk::Down}) {
      backend().PressKey(vk::RightShift);
      backend().PressKey(key);
      Frames(400);  // 2000 pixels of scrolling asked for
      const auto box = DrawnLevel();
      // Some of the level is always within reach: its far edge at most at the screen's edge.
      EXPECT_GE(box[2], 0.0f);
      EXPECT_LE(box[0], 800.0f);
      EXPECT_GE(box[3], 0.0f);
      EXPECT_LE(box[1], kPlayHeight);
      const bool horizontal = key == vk::Left || key == vk::Right;
      const float reached =
          horizontal ? (key == vk::Left ? box[0] : box[2]) : (key == vk::Up ? box[1] : box[3]);
      const float limit =
          horizontal ? (key == vk::Left ? 800.0f : 0.0f) : (key == vk::Up ? kPlayHeight : 0.0f);
      EXPECT_FLOAT_EQ(reached, limit) << "scrolled as far as allowed";
      backend().ReleaseKey(key);
      backend().ReleaseKey(vk::RightShift);
      Frames(2);
    }
  }
}

}  // namespace
