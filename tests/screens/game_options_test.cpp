/*
 * Loads small settings files written to a temporary folder and compares the globals they leave
 * behind: the sound bank's switches and volumes, the view, the walking speed and the contrast. A
 * refused setting is recognised by its debug line, so the fixture turns the debug log on, and it
 * resets the options afterwards because they would otherwise carry over into the next test. A last
 * test compares the music chosen for several pack names.
 */
#include "screens/game_options.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "media/sound_bank.h"
#include "support/headless_fixture.h"

namespace {

class GameOptionsTest : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    EnableDebugLog(true);
  }
  void TearDown() override {
    ResetGameOptions();
    HeadlessFixture::TearDown();
  }
  bool Logged(const std::string& part) {
    const auto& lines = backend().DebugLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
  }
  TempDir dir;
};

struct OptionsCase {
  const char* name;
  const char* content;  // nullptr: no Settings.ini at all
  int soundsOn;
  int musicOn;
  int soundVolume;
  int musicVolume;
  ViewMode view;
  int fastWalk;
  int highContrast;
  const char* ignored;  // the debug line's setting when one is ignored, else nullptr
};

TEST_F(GameOptionsTest, SettingsFileGivesEveryChoiceAndIgnoresWhatItCannotRead) {
  // A refused or absent value gives the same as no file: SOUNDVOLUME=11 ends at 8, and VIEW=level
  // is refused for its lower case. The rows share the globals, so the row after "stored choices"
  // also shows that a load puts WholeLevel back to Follow.
  const OptionsCase cases[] = {
      {"no file: the first start", nullptr, 1, 0, 8, 8, ViewMode::Follow, 0, 0, nullptr},
      {"empty SOUNDS counts as on", "SOUNDS=\r\n", 1, 0, 8, 8, ViewMode::Follow, 0, 0, nullptr},
      {"stored choices",
       "SOUNDS=0\r\nMUSIC=1\r\nSOUNDVOLUME=3\r\nMUSICVOLUME=10\r\nVIEW=LEVEL\r\n"
       "WALKSPEED=FAST\r\nHIGHCONTRAST=1\r\n",
       0, 1, 3, 10, ViewMode::WholeLevel, 1, 1, nullptr},
      {"silent volumes", "SOUNDVOLUME=0\r\nMUSICVOLUME=0\r\n", 1, 0, 0, 0, ViewMode::Follow, 0, 0, nullptr},
      {"FOLLOW and NORMAL are the defaults", "VIEW=FOLLOW\nWALKSPEED=NORMAL\n", 1, 0, 8, 8, ViewMode::Follow,
       0, 0, nullptr},
      {"volume too loud", "SOUNDVOLUME=11\r\n", 1, 0, 8, 8, ViewMode::Follow, 0, 0, "SOUNDVOLUME=11"},
      {"volume not a number", "MUSICVOLUME=loud\r\n", 1, 0, 8, 8, ViewMode::Follow, 0, 0, "MUSICVOLUME=loud"},
      {"negative volume", "SOUNDVOLUME=-1\r\n", 1, 0, 8, 8, ViewMode::Follow, 0, 0, "SOUNDVOLUME=-1"},
      {"unknown view", "VIEW=level\r\n", 1, 0, 8, 8, ViewMode::Follow, 0, 0, "VIEW=level"},
      {"unknown speed", "WALKSPEED=2\r\n", 1, 0, 8, 8, ViewMode::Follow, 0, 0, "WALKSPEED=2"},
      {"the first of two lines", "VIEW=LEVEL\r\nVIEW=FOLLOW\r\n", 1, 0, 8, 8, ViewMode::WholeLevel, 0, 0,
       nullptr},
      {"binary junk", "\x01\xff=\x02\r\nSOUNDS\r\n=1\r\n", 1, 0, 8, 8, ViewMode::Follow, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row's index, taken from its address, gives each row its own file; c must stay a
    // reference for that. The row without content relies on its file not existing.
    const std::string file = dir.File(std::string("Settings-") + std::to_string(&c - cases) + ".ini");
    if (c.content != nullptr) WriteWholeFile(file, c.content);
    // Music starts at the opposite of what the row expects, 1 for an expected 0, so the load
    // itself has to set it.
    SoundBank.SetMusic(1 - c.musicOn);
    LoadGameOptions(file);
    EXPECT_EQ(SoundBank.iSoundsOn, c.soundsOn);
    EXPECT_EQ(SoundBank.iMusicOn, c.musicOn);
    EXPECT_EQ(SoundBank.iSoundVolume, c.soundVolume);
    EXPECT_EQ(SoundBank.iMusicVolume, c.musicVolume);
    EXPECT_EQ(eViewMode, c.view);
    EXPECT_EQ(iFastWalk, c.fastWalk);
    EXPECT_EQ(iHighContrast, c.highContrast);
    if (c.ignored != nullptr) {
      // Nothing here clears the log between rows, so each refused setting in the table needs a
      // text of its own.
      EXPECT_TRUE(Logged(std::string("Ignoring setting ") + c.ignored));
    }
  }
}

TEST_F(GameOptionsTest, EachShippedPackHasItsOwnMusicAndOthersTheDefaultPacks) {
  const std::string glen = MusicForPack("Tibbit Glenrow 2");
  const std::string frost = MusicForPack("Frost Hollow");
  const std::string ridge = MusicForPack("Tumbledown Ridge");
  EXPECT_NE(glen, frost);
  EXPECT_NE(glen, ridge);
  EXPECT_NE(frost, ridge);
  EXPECT_EQ(MusicForPack("User Levels"), glen);
  EXPECT_EQ(MusicForPack(""), glen);
}

}  // namespace
