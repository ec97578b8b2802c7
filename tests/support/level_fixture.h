// Test support for the puzzle world: levels drawn as text, built as the game
// builds them, and frames stepped as level play steps them (scripted keys on
// the headless backend become the world's commands).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "game/game_states.h"
#include "levels/level_text.h"
#include "media/star_dust.h"
#include "screens/map_editor_state.h"
#include "screens/play_input.h"
#include "support/headless_fixture.h"
#include "world/boulder.h"
#include "world/crate.h"
#include "world/crystal.h"
#include "world/game_object.h"
#include "world/player.h"
#include "world/target_tile.h"
#include "world/tiles.h"

// Parses a level text; a raw string's first line break is not a row. Fails
// the test on a parse error.
inline LevelData ParseTestLevel(const std::string& text) {
  std::string body = text;
  if (!body.empty() && body.front() == '\n') body.erase(0, 1);
  LevelTextError error;
  auto level = ParseLevelText(body, &error);
  if (!level) {
    ADD_FAILURE() << "level text, line " << error.line << ": " << error.message;
    return LevelData{};
  }
  return *level;
}

// The objects of the level that is built now.
struct TestLevel {
  TPLAYER* player = nullptr;

  // Every object with this type word, in list order.
  std::vector<TGAMEOBJECT*> All(const std::string& id) const {
    std::vector<TGAMEOBJECT*> found;
    for (const auto& object : liGameObjects)
      if (object->strID == id) found.push_back(object.get());
    return found;
  }
  // The first object with this type word (nullptr when there is none).
  TGAMEOBJECT* First(const std::string& id) const {
    const auto found = All(id);
    return found.empty() ? nullptr : found.front();
  }
  template <class T>
  T* First(const std::string& id) const {
    return dynamic_cast<T*>(First(id));
  }
};

// Builds a level as the level selection does: RemoveAll, the grid, PlayCurrentMap.
inline TestLevel LevelFromText(const std::string& text) {
  const LevelData level = ParseTestLevel(text);
  TGAMEOBJECT::RemoveAll();
  LevelDataToGrid(level);
  TMAPEDITORSTATE::PlayCurrentMap();
  TestLevel built;
  built.player = dynamic_cast<TPLAYER*>(liGameObjects.back().get());
  return built;
}

// Pixel position of a cell.
constexpr float Px(int cell) { return static_cast<float>(cell * iTileSize); }

// A fresh headless backend and an empty world, grid and star dust.
class WorldFixture : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    ResetGameGlobals();
  }
  void TearDown() override {
    ResetGameGlobals();
    HeadlessFixture::TearDown();
  }

  // One frame of play: the keys are held during this frame's update only.
  void Frame(std::initializer_list<int> held = {}) {
    for (const int k : held) backend().SetKeyHeld(k, true);
    PlayWorldFrame();
    ++frame_;
    for (const int k : held) backend().SetKeyHeld(k, false);
  }
  // n frames with nothing held.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // n frames with the keys held throughout.
  void HoldFrames(int n, std::initializer_list<int> held) {
    for (int i = 0; i < n; ++i) Frame(held);
  }
  // One frame in which Backspace is hit (and held).
  void UndoFrame() {
    backend().PressKey(vk::Backspace);
    PlayWorldFrame();
    ++frame_;
    backend().ReleaseKey(vk::Backspace);
  }
  // Frames until the level is at rest (every object still, every queue
  // empty), at most limit; returns the frames stepped.
  int SettleFrames(int limit = 10000) {
    int n = 0;
    while (n < limit && !AtRest()) {
      Frame();
      ++n;
    }
    return n;
  }
  static bool AtRest() {
    for (const auto& object : liGameObjects)
      if (object->iState != 0 || !object->liMoveQue.empty()) return false;
    return true;
  }

  // Every image and sound the world uses, as virtual files named after their
  // identifiers ("/virtual/CRATE.png"), with sound effects switched on.
  void LoadWorldMedia() {
    for (const char* id : {"PLAYER", "CRATE", "STONE", "BOULDER", "CRYSTAL", "KEY", "TARGETTILE_RED", "DOOR",
                           "WALL", "ICE", "GRASS", "STAR_BROWN", "STAR_WHITE", "STAR_YELLOW"}) {
      const std::string path = std::string("/virtual/") + id + ".png";
      backend().AddVirtualImage(path, 40, 40);
      SpriteBank.LoadSprite(id, path, kImageDefaultFlags);
    }
    for (const char* id : {"PICKUP", "CRATEPLOSION"}) {
      const std::string path = std::string("/virtual/") + id + ".wav";
      backend().AddVirtualSound(path, 100);
      SoundBank.LoadSoundFX(id, path, 0);
    }
    SoundBank.iSoundsOn = 1;
  }
  // The sound effects started so far, by identifier.
  std::vector<std::string> SoundsPlayed() {
    std::vector<std::string> ids;
    for (const auto& [channel, sound] : backend().SoundsStarted()) {
      std::string path = backend().SoundPath(sound);
      path = path.substr(path.rfind('/') + 1);
      ids.push_back(path.substr(0, path.size() - 4));
    }
    return ids;
  }
  // The images drawn since the draw log was last cleared, by identifier.
  std::vector<DrawCall> ImageDraws() {
    std::vector<DrawCall> draws;
    for (const auto& call : backend().DrawLog())
      if (call.kind == DrawCall::Kind::Image) draws.push_back(call);
    return draws;
  }
  static std::string IdOf(const DrawCall& call) {
    std::string path = call.imagePath.substr(call.imagePath.rfind('/') + 1);
    return path.substr(0, path.size() - 4);
  }

  int frame_ = 0;  // frames stepped since the test began
};

// Whether an object stands at a position in pixels.
inline ::testing::AssertionResult IsAt(const TGAMEOBJECT* object, float x, float y) {
  if (object == nullptr) return ::testing::AssertionFailure() << "no object";
  if (object->fXPos == x && object->fYPos == y) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << object->strID << " at (" << object->fXPos << ", " << object->fYPos
                                       << "), expected (" << x << ", " << y << ")";
}
#define EXPECT_AT(object, x, y) EXPECT_TRUE(IsAt((object), static_cast<float>(x), static_cast<float>(y)))
