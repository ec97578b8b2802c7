/*
 * Plays small text levels through key taps and compares the names of the sound files with an
 * expected list, order and repeats included. The fixture turns sounds on before each test, and its
 * helpers load a level, then tap keys and gather what was heard. Reading the sound log also
 * empties it, so each check sees just the sounds since the last read.
 */
#include "screens/play_sounds.h"

#include <gtest/gtest.h>

#include "media/sound_bank.h"
#include "screens/game_options.h"
#include "support/screen_fixture.h"

namespace {

class PlaySoundsTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    CreateStates();
    SoundBank.iSoundsOn = 1;
    // These small rooms keep their keys out of reach: no dead-end notice here.
    iDeadEndNotice = 0;
  }
  void TearDown() override {
    ResetGameOptions();
    ScreenFixture::TearDown();
  }

  // Plays a level of the text form from the level selection, nothing heard yet.
  void Play(const std::string& level) {
    PlayFromList(level);
    // Read for its side effect: this drops whatever loading the level played, so that a later
    // check starts from an empty log.
    SoundsPlayed();
  }

  // The sound files a run of taps played (each tap given time to finish).
  std::vector<std::string> SoundsOf(const std::vector<int>& keys) {
    for (const int key : keys) {
      Tap(key);
      Frames(60);
    }
    std::vector<std::string> names;
    // Cuts after the last slash, so "Media/Sounds/Push.wav" becomes "Push.wav". A path without a
    // slash stays whole, because npos + 1 wraps to 0.
    for (const auto& path : SoundsPlayed()) names.push_back(path.substr(path.rfind('/') + 1));
    return names;
  }
};

struct SoundCase {
  const char* name;
  const char* level;
  std::vector<int> keys;
  std::vector<std::string> heard;
};

using Heard = std::vector<std::string>;

TEST_F(PlaySoundsTest, EachThingThatHappensIsHeardOnce) {
  // The door case needs two pushes: the crate starts in column 2, reaches the floor in column 3
  // with the first and the target in column 4 with the second, so the cover and door sounds follow
  // the second Push.wav.
  const SoundCase cases[] = {
      {"a step", "#####\n#P..#\n#####\n#K#\n", {vk::Right}, Heard{"Step.wav"}},
      {"a refused step", "###\n#P#\n###\n#K#\n", {vk::Right}, Heard{}},
      {"a push", "######\n#PC..#\n######\n#K#\n", {vk::Right}, Heard{"Push.wav"}},
      {"a slide on ice",
       "######\n#P~~.#\n######\n#K#\n",
       {vk::Right},
       Heard{"Step.wav", "Ice_Slide.wav", "Ice_Slide.wav"}},
      {"a crate sent over ice",
       "#######\n#Pc~.#\n#######\n#K#\n",
       {vk::Right},
       Heard{"Push.wav", "Ice_Slide.wav"}},
      {"a boulder set rolling",
       "#######\n#PB...#\n#######\n#K#\n",
       {vk::Right},
       Heard{"Step.wav", "Boulder_Roll.wav"}},
      {"a target covered opens the door",
       "#######\n#PC.oD#\n#######\n#K#\n",
       {vk::Right, vk::Right},
       Heard{"Push.wav", "Push.wav", "Target_Covered.wav", "Door_Open.wav"}},
      {"an undo", "#####\n#P..#\n#####\n#K#\n", {vk::Right, vk::Backspace}, Heard{"Step.wav", "Undo.wav"}},
      {"an undo off a target is not a new cover",
       "#######\n#PC.oD#\n#######\n#K#\n",
       {vk::Right, vk::Right, vk::Backspace},
       Heard{"Push.wav", "Push.wav", "Target_Covered.wav", "Door_Open.wav", "Undo.wav"}},
      {"the level completed",
       "####\n#PK#\n####\n",
       {vk::Right},
       Heard{"Pickup.wav", "Step.wav", "Level_Completed.wav"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Loads a level afresh for each case, so no crate or door state carries over.
    Play(c.level);
    EXPECT_EQ(SoundsOf(c.keys), c.heard);
  }
}

TEST_F(PlaySoundsTest, AtVolumeZeroNothingIsHeard) {
  SoundBank.SetSoundVolume(0);
  Play("#######\n#PC.oD#\n#######\n#K#\n");
  EXPECT_EQ(SoundsOf({vk::Right, vk::Right, vk::Backspace}), Heard{});
  SoundBank.SetSoundVolume(kDefaultVolume);
  // The undo took the crate back off the target: pushed on again, all is heard.
  EXPECT_EQ(SoundsOf({vk::Right}), (Heard{"Push.wav", "Target_Covered.wav", "Door_Open.wav"}))
      << "heard again at once";
}

TEST_F(PlaySoundsTest, ALevelThatStartsCoveredIsQuiet) {
  Play("#####\n#P&D#\n#####\n#K#\n");
  // Time for the tiles to check their crates; a cover sound wrongly played then would land in the
  // log after Play emptied it.
  Frames(30);
  EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{});
}

}  // namespace
