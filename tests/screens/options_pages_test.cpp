#include <gtest/gtest.h>

#include "app/key_bindings.h"
#include "app/settings.h"
#include "platform/common/key_names.h"
#include "screens/controls_page.h"
#include "screens/game_options.h"
#include "support/screen_fixture.h"

namespace {

// The option pages beyond the classic ones: music, volumes, the view, high
// contrast and the player's keys, each stored in Settings.ini at once.
class OptionsPagesTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    WriteLevel("Tibbit Glenrow 2", "01 Walk", "#P.K#\n");
    CreateStates();
    strActiveState = "MENUSTATE";
    backend().MoveMouse(10, 10);
    Frame();
    ClickAt(400, 300);  // OPTIONS
    ASSERT_EQ(strMenuPage, "OPTIONS");
  }
  void TearDown() override {
    ResetGameOptions();
    ResetControlsPage();
    ScreenFixture::TearDown();
  }
  std::string Stored(const char* key) { return ReadSettingString("Settings.ini", key); }
  // The centre of an action's button on the CONTROLS page.
  static std::pair<int, int> ActionButton(Action action) {
    const int i = static_cast<int>(action);
    return {i < 5 ? 200 : 600, 150 + 45 * (i % 5)};
  }
  void ChooseAction(Action action) {
    const auto [x, y] = ActionButton(action);
    ClickAt(x, y);
    backend().MoveMouse(10, 10);
    ASSERT_TRUE(ControlsWaitingForKey());
  }
};

TEST_F(OptionsPagesTest, MusicSwitchAndVolumesAreHeardAtOnceAndStored) {
  ClickAt(400, 300);  // MUSIC
  ASSERT_EQ(strMenuPage, "MUSIC");
  ClickAt(400, 200);  // ON
  EXPECT_EQ(SoundBank.iMusicOn, 1);
  EXPECT_EQ(Stored("MUSIC"), "1");
  EXPECT_EQ(strMenuPage, "OPTIONS");
  ClickAt(400, 300);
  for (const int expected : {9, 10, 0, 1}) {
    ClickAt(400, 350);  // MUSIC VOLUME: a step up, round from the loudest to silent
    EXPECT_EQ(SoundBank.iMusicVolume, expected);
    EXPECT_EQ(Stored("MUSICVOLUME"), std::to_string(expected));
    EXPECT_TRUE(Drawn("MUSIC VOLUME " + std::to_string(expected)));
  }
  EXPECT_EQ(strMenuPage, "MUSIC") << "the volume stays on its page";
  // Left and Right turn the volume under the pointer.
  Hover(400, 350);
  Tap(vk::Left);
  EXPECT_EQ(SoundBank.iMusicVolume, 0);
  Tap(vk::Left);
  EXPECT_EQ(SoundBank.iMusicVolume, 0) << "never below silent";
  ClickAt(400, 450);  // BACK
  EXPECT_EQ(strMenuPage, "OPTIONS");

  SoundBank.iSoundsOn = 1;
  ClickAt(400, 200);  // SOUNDS
  SoundsPlayed();
  ClickAt(400, 350);  // SOUND VOLUME 8 -> 9, with a sample at the new loudness
  EXPECT_EQ(SoundBank.iSoundVolume, 9);
  EXPECT_EQ(Stored("SOUNDVOLUME"), "9");
  const auto heard = SoundsPlayed();
  EXPECT_NE(std::find(heard.begin(), heard.end(), "Media/Sounds/Pickup.wav"), heard.end());
  for (const ChannelHandle channel : Chnl_FX) EXPECT_FLOAT_EQ(backend().ChannelVolume(channel), 0.9f);
}

TEST_F(OptionsPagesTest, ViewPageStoresTheViewAndHighContrast) {
  ClickAt(400, 400);  // VIEW
  ASSERT_EQ(strMenuPage, "VIEW");
  ClickAt(400, 250);  // WHOLE LEVEL
  EXPECT_EQ(eViewMode, ViewMode::WholeLevel);
  EXPECT_EQ(Stored("VIEW"), "LEVEL");
  EXPECT_EQ(strMenuPage, "OPTIONS");
  ClickAt(400, 400);
  ClickAt(400, 200);  // FOLLOW TIBBIT
  EXPECT_EQ(eViewMode, ViewMode::Follow);
  EXPECT_EQ(Stored("VIEW"), "FOLLOW");
  ClickAt(400, 400);
  ClickAt(400, 350);  // HIGH CONTRAST
  EXPECT_EQ(iHighContrast, 1);
  EXPECT_EQ(Stored("HIGHCONTRAST"), "1");
  EXPECT_TRUE(Drawn("HIGH CONTRAST ON"));
  Tap(vk::Escape);
  EXPECT_EQ(strMenuPage, "OPTIONS");
}

TEST_F(OptionsPagesTest, ControlsBindSwapCancelAndReset) {
  ClickAt(400, 450);  // CONTROLS
  ASSERT_EQ(strMenuPage, "CONTROLS");
  EXPECT_TRUE(Drawn("WALK UP: Up"));

  struct Case {
    const char* name;
    Action action;
    int key;
    int bound;       // the action's key after
    Action swapped;  // the action given the old key, Count when none
  };
  const Case cases[] = {
      {"a free key", Action::WalkUp, 'W', 'W', Action::Count},
      {"a taken key swaps", Action::Undo, 'R', 'R', Action::Restart},
      {"Esc cancels", Action::Hint, vk::Escape, 'H', Action::Count},
      {"left Ctrl is kept for quitting", Action::Hint, vk::LeftCtrl, 'H', Action::Count},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int old = BoundKey(c.action);
    ChooseAction(c.action);
    EXPECT_TRUE(Drawn(std::string(InfoOf(c.action).label) + ": press a key"));
    Tap(c.key);
    EXPECT_FALSE(ControlsWaitingForKey());
    EXPECT_EQ(strMenuPage, "CONTROLS") << "Esc while waiting leaves the page open";
    EXPECT_EQ(BoundKey(c.action), c.bound);
    if (c.swapped != Action::Count) {
      EXPECT_EQ(BoundKey(c.swapped), old);
      EXPECT_EQ(Stored(InfoOf(c.swapped).settingKey), KeyName(old));
    }
    if (c.bound != old) {
      EXPECT_EQ(Stored(InfoOf(c.action).settingKey), KeyName(c.bound));
    }
  }
  EXPECT_TRUE(Drawn("WALK UP: W"));

  // A click while waiting cancels too.
  ChooseAction(Action::Pause);
  ClickAt(10, 10);
  EXPECT_FALSE(ControlsWaitingForKey());
  EXPECT_EQ(BoundKey(Action::Pause), vk::Escape);

  ClickAt(400, 400);  // WALK SPEED
  EXPECT_EQ(iFastWalk, 1);
  EXPECT_EQ(Stored("WALKSPEED"), "FAST");

  ClickAt(400, 450);  // RESET TO DEFAULTS
  for (int i = 0; i < kActionCount; ++i) {
    EXPECT_EQ(BoundKey(ActionAt(i)), InfoOf(ActionAt(i)).defaultKey);
    EXPECT_EQ(Stored(InfoOf(ActionAt(i)).settingKey), KeyName(InfoOf(ActionAt(i)).defaultKey));
  }
  // What is stored is what the next start reads.
  BindKey(Action::Redo, 'T');
  LoadGameOptions("Settings.ini");
  EXPECT_EQ(BoundKey(Action::Redo), 'Y');
  EXPECT_EQ(iFastWalk, 1);

  ClickAt(400, 500);  // BACK
  EXPECT_EQ(strMenuPage, "OPTIONS");
}

}  // namespace
