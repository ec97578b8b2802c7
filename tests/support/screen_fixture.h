// Test support for the screens: a headless 800 x 600 game with every image
// and sound of the catalogue registered (virtual files of the real sizes),
// the shared button, the five states' globals at their start values, a
// temporary runtime folder as working directory, and frame stepping.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "game/game.h"
#include "game/game_states.h"
#include "levels/hiscore.h"
#include "levels/level_grid.h"
#include "levels/level_text.h"
#include "media/star_dust.h"
#include "media/stick_fade.h"
#include "screens/level_pack_selection.h"
#include "screens/level_selection.h"
#include "screens/menu_button.h"
#include "screens/menu_state.h"
#include "screens/test_state.h"
#include "support/headless_fixture.h"
#include "world/game_object.h"

// A state that only counts its calls (stands in for the level editor).
class CountingState : public TAPPSTATE {
 public:
  int OnUpdate() override {
    ++updates;
    return 1;
  }
  int OnRender() override {
    ++renders;
    return 0;
  }
  int updates = 0;
  int renders = 0;
};

class ScreenFixture : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    cwd_ = std::make_unique<ScopedWorkingDir>(dir.path());
    std::filesystem::create_directories("Media/Levels/Tibbit Glenrow 2");
    ASSERT_TRUE(OpenGraphics(800, 600, 0, 60));
    iGraphicsWidth = 800;
    iGraphicsHeight = 600;
    iRefreshRate = 60;
    ASSERT_TRUE(OpenAudio());
    SoundBank = std::move(*TSOUNDBANK::Create());
    const std::map<std::string, std::pair<int, int>> sizes = {
        {"BUTTON_IDLE", {320, 40}}, {"BUTTON_HOOVER", {320, 40}},  {"CLOUD1", {256, 256}},
        {"CLOUD2", {256, 256}},     {"LOGO", {600, 100}},          {"BACKGROUND_HILLS", {1600, 480}},
        {"CURSOR", {48, 48}},       {"LEVELCOMPLETED", {500, 90}}, {"FENWOLDLOGO", {520, 200}},
    };
    for (const auto& entry : ImageCatalogue()) {
      const auto found = sizes.find(entry.id);
      const auto [w, h] = found != sizes.end() ? found->second : std::pair<int, int>{40, 40};
      backend().AddVirtualImage(entry.file, w, h);
      ASSERT_EQ(SpriteBank.LoadSprite(entry.id, entry.file, kImageDefaultFlags), 1) << entry.id;
    }
    for (const auto& entry : SoundCatalogue()) {
      backend().AddVirtualSound(entry.file, 10);
      ASSERT_EQ(SoundBank.LoadSoundFX(entry.id, entry.file, 0), 1) << entry.id;
    }
    MenuButton = TBUTTON::Create("BUTTON_IDLE", "BUTTON_HOOVER", "BUTTON_HOOVER", "BUTTON_SELECT");
    ResetGameGlobals();
    TSTARDUST::Create();
    Flip(kFlipNoSync);  // a first frame for the fade to take its picture from
  }

  void TearDown() override {
    ResetGameGlobals();
    cwd_.reset();
    HeadlessFixture::TearDown();
  }

  // Registers the five states in their order; the editor is a stand-in.
  void CreateStates() {
    TTESTSTATE::Create();
    editor =
        static_cast<CountingState*>(RegisterAppState(std::make_unique<CountingState>(), "MAPEDITORSTATE"));
    TMENUSTATE::Create();
    TLEVELSELECTION::Create();
    TLEVELPACKSELECTION::Create();
  }

  // One frame of the main loop: update, render, present. Returns the update's result.
  int Frame() {
    const int result = Game.TAPP::OnUpdate();
    if (result == 0) return 0;
    backend().ClearDrawLog();
    Game.TAPP::OnRender();
    Flip(kFlipVSync);
    return result;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // Lets a running transition end.
  void SettleFade() {
    for (int i = 0; i < 200 && iFadeActive == 1; ++i) Frame();
  }

  // A click at (x, y) in the next frame (the pointer stays there).
  int ClickAt(int x, int y) {
    backend().MoveMouse(x, y);
    backend().Click(kMouseLeft);
    return Frame();
  }
  void Hover(int x, int y) {
    backend().MoveMouse(x, y);
    Frame();
  }
  void Tap(int key) {
    backend().TapKey(key);
    Frame();
  }

  // Writes a level of the text form as a binary level file into a pack.
  void WriteLevel(const std::string& pack, const std::string& name, const std::string& text) {
    LevelTextError error;
    const auto level = ParseLevelText(text, &error);
    ASSERT_TRUE(level.has_value()) << error.message;
    std::filesystem::create_directories("Media/Levels/" + pack);
    WriteWholeFile("Media/Levels/" + pack + "/" + name, LevelFileBytes(*level));
  }

  // Plays a level of the text form as the only level of the default pack,
  // started from the level list: the play state is on, its fade has ended and
  // the pointer rests off the walk zones and every button.
  void PlayFromList(const std::string& level) {
    TGAMEOBJECT::RemoveAll();
    WriteLevel("Tibbit Glenrow 2", "01 Level", level);
    TLEVELSELECTION::LoadLevelPack();
    strActiveState = "LEVELSELECTION";
    iLevelCompleted = 0;
    Frame();
    ClickAt(200, 160);
    ASSERT_EQ(strActiveState, "TESTSTATE");
    backend().MoveMouse(780, 20);
    SettleFade();
  }

  // Texts drawn in the last rendered frame, in order.
  std::vector<DrawCall> Texts() {
    std::vector<DrawCall> texts;
    for (const auto& call : backend().DrawLog())
      if (call.kind == DrawCall::Kind::Text) texts.push_back(call);
    return texts;
  }
  const DrawCall* FindText(const std::string& text) {
    for (const auto& call : backend().DrawLog())
      if (call.kind == DrawCall::Kind::Text && call.text == text) return &call;
    return nullptr;
  }
  bool Drawn(const std::string& text) { return FindText(text) != nullptr; }
  // Image draws of a file in the last rendered frame.
  std::vector<DrawCall> ImageDraws(const std::string& path) {
    std::vector<DrawCall> draws;
    for (const auto& call : backend().DrawLog())
      if (call.kind == DrawCall::Kind::Image && call.imagePath == path) draws.push_back(call);
    return draws;
  }
  // Paths of the sounds started since the last call.
  std::vector<std::string> SoundsPlayed() {
    std::vector<std::string> paths;
    const auto& started = backend().SoundsStarted();
    for (std::size_t i = soundsSeen_; i < started.size(); ++i)
      paths.push_back(backend().SoundPath(started[i].second));
    soundsSeen_ = started.size();
    backend().FinishAllSounds();
    return paths;
  }

  TempDir dir;
  CountingState* editor = nullptr;

 private:
  std::unique_ptr<ScopedWorkingDir> cwd_;
  std::size_t soundsSeen_ = 0;
};
