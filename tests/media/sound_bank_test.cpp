/*
 * Checks how sounds are registered under a name, looked up and started on eight effect channels
 * and one music channel. A headless backend takes the place of the audio device: it records what
 * was started and logged, and its clock moves only when a test advances it. SoundBank and Chnl_FX
 * are globals shared by the tests. The fixture opens the audio first and then registers two
 * sounds, but leaves effects and music switched off, so a test that wants to hear something must
 * switch them on.
 */
#include "media/sound_bank.h"

#include <gtest/gtest.h>

#include "support/headless_fixture.h"

namespace {

class SoundBankTest : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    ASSERT_TRUE(OpenAudio());
    // The lengths are in the unit of AdvanceClock. The click has to be the shorter one, so that a
    // test can pick a moment when it has ended and the pickup still plays.
    backend().AddVirtualSound("pickup.wav", 250);
    backend().AddVirtualSound("click.wav", 100);
    ASSERT_EQ(SoundBank.LoadSoundFX("PICKUP", "pickup.wav", 0), 1);
    ASSERT_EQ(SoundBank.LoadSoundFX("CLICK", "click.wav", 0), 1);
  }
};

TEST_F(SoundBankTest, CreateProvidesEightEffectChannels) {
  EXPECT_EQ(iFXChannelCount, 8);
  ASSERT_EQ(Chnl_FX.size(), 8u);
  for (const ChannelHandle channel : Chnl_FX) EXPECT_NE(channel, 0);
  EXPECT_EQ(SoundBank.iSoundsOn, 0);
  EXPECT_EQ(SoundBank.iMusicOn, 0);
  // A handle of 0 means no channel: the music gets one only when the first music is played.
  EXPECT_EQ(SoundBank.Chnl_Music, 0);
}

TEST_F(SoundBankTest, EffectsOffPlaysAndLooksUpNothing) {
  SoundBank.iSoundsOn = 0;
  SoundBank.PlaySoundFX("PICKUP");
  // A failed lookup would leave a debug line. The empty log therefore shows that the switch is
  // tested before the name is searched.
  SoundBank.PlaySoundFX("NOT_THERE");
  EXPECT_TRUE(backend().SoundsStarted().empty());
  EXPECT_TRUE(backend().DebugLines().empty());
}

TEST_F(SoundBankTest, NinthEffectInAFrameIsDroppedWithoutLookup) {
  SoundBank.iSoundsOn = 1;
  // The clock stands still between the calls, so no effect ends and each call takes the next
  // channel. The ninth uses an unknown name because only a lookup would give it away in the log.
  for (int i = 0; i < 8; ++i) SoundBank.PlaySoundFX("PICKUP");
  SoundBank.PlaySoundFX("NOT_THERE");
  ASSERT_EQ(backend().SoundsStarted().size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(backend().SoundsStarted()[i].first, Chnl_FX[i]);
  EXPECT_TRUE(backend().DebugLines().empty()) << "all channels busy: no lookup, no message";
}

TEST_F(SoundBankTest, FinishedEffectFreesChannelZero) {
  SoundBank.iSoundsOn = 1;
  SoundBank.PlaySoundFX("CLICK");
  SoundBank.PlaySoundFX("PICKUP");
  backend().AdvanceClock(150);  // the click has ended, the pickup still plays
  SoundBank.PlaySoundFX("PICKUP");
  ASSERT_EQ(backend().SoundsStarted().size(), 3u);
  // The click took channel 0 and the pickup channel 1. At 150 channel 0 is free again and is
  // chosen over the unused channel 2, because the search for a free channel begins at the front.
  EXPECT_EQ(backend().SoundsStarted()[2].first, Chnl_FX[0]);
}

TEST_F(SoundBankTest, LookupIsFirstRegisteredAndCaseSensitive) {
  backend().AddVirtualSound("other.wav", 50);
  // Registering a name twice succeeds and keeps both entries, but the later one is never found
  // under that name, as the lookup stops at the first match.
  ASSERT_EQ(SoundBank.LoadSoundFX("PICKUP", "other.wav", 0), 1);
  EXPECT_EQ(SoundBank.GetSound("PICKUP")->Url, "pickup.wav");
  EXPECT_EQ(SoundBank.GetSound("pickup"), nullptr);
  EXPECT_EQ(backend().DebugLines().back(), "Couldnt find requierd ID from SoundList: pickup");
  SoundBank.iSoundsOn = 1;
  SoundBank.PlaySoundFX("Pickup");
  EXPECT_TRUE(backend().SoundsStarted().empty());
}

TEST_F(SoundBankTest, FailedLoadRegistersNothing) {
  EXPECT_EQ(SoundBank.LoadSoundFX("GONE", "Media/Sounds/None.wav", 0), 0);
  // The two entries are those registered by SetUp.
  EXPECT_EQ(SoundBank.SoundList.size(), 2u);
  EXPECT_EQ(backend().DebugLines().back(), "Failed to load sound from: Media/Sounds/None.wav");
}

TEST_F(SoundBankTest, MusicSwitchPausesAndResumesItsChannel) {
  // No music played: nothing to pause or resume.
  SoundBank.PauseMusic();
  SoundBank.ResumeMusic();
  EXPECT_EQ(SoundBank.Chnl_Music, 0);

  SoundBank.iMusicOn = 0;
  // Even with music off, PlayMusic takes a channel and prepares the sound on it. Otherwise
  // SetMusic(1) would have nothing to resume.
  SoundBank.PlayMusic("PICKUP");
  ASSERT_NE(SoundBank.Chnl_Music, 0);
  EXPECT_FALSE(ChannelPlaying(SoundBank.Chnl_Music)) << "cued paused while music is off";
  SoundBank.SetMusic(1);
  EXPECT_TRUE(ChannelPlaying(SoundBank.Chnl_Music));
  SoundBank.SetMusic(0);
  SoundBank.ResumeMusic();
  EXPECT_FALSE(ChannelPlaying(SoundBank.Chnl_Music)) << "SetMusic(0) then ResumeMusic stays paused";
}

// Does not use the fixture, whose SetUp requires OpenAudio to succeed. Here audio is made
// unavailable before OpenAudio is called, and loading must still report success.
TEST(SoundBankWithoutAudioTest, SoundsLoadAndPlaySilently) {
  HeadlessBackend& backend = InstallFreshHeadless();
  backend.SetAudioAvailable(false);
  EXPECT_FALSE(OpenAudio());
  backend.AddVirtualSound("x.wav", 100);
  ASSERT_EQ(SoundBank.LoadSoundFX("X", "x.wav", 0), 1);
  SoundBank.iSoundsOn = 1;
  SoundBank.PlaySoundFX("X");
  EXPECT_FALSE(ChannelPlaying(Chnl_FX[0]));
  SetPlatformBackend(nullptr);
}

}  // namespace

TEST_F(SoundBankTest, VolumeReachesEveryEffectChannelAndZeroStartsNothing) {
  SoundBank.iSoundsOn = 1;
  struct Case {
    int steps;
    float heard;  // the channels' loudness
    bool plays;
  };
  // The volume is a number of steps, and the loudness is its share of kVolumeSteps. Values outside
  // the range are clamped: 15 is heard as 1.0 and -2 as 0.0.
  for (const Case c : {Case{kVolumeSteps, 1.0f, true}, Case{3, 0.3f, true}, Case{0, 0.0f, false},
                       Case{15, 1.0f, true}, Case{-2, 0.0f, false}}) {
    // Ends the effect of the previous case so that a channel is free. The list of started sounds
    // keeps growing, so each case compares it with its length beforehand.
    backend().FinishAllSounds();
    const std::size_t before = backend().SoundsStarted().size();
    SoundBank.SetSoundVolume(c.steps);
    for (const ChannelHandle channel : Chnl_FX) EXPECT_FLOAT_EQ(backend().ChannelVolume(channel), c.heard);
    SoundBank.PlaySoundFX("PICKUP");
    EXPECT_EQ(backend().SoundsStarted().size() > before, c.plays) << "volume " << c.steps;
  }
}

TEST_F(SoundBankTest, ChangeMusicCuesEachLoopOnceAtTheMusicVolume) {
  backend().AddVirtualSound("glen.ogg", 0);
  backend().AddVirtualSound("frost.ogg", 0);
  ASSERT_EQ(SoundBank.LoadSoundFX("GLEN", "glen.ogg", kSoundLoop | kSoundStream), 1);
  ASSERT_EQ(SoundBank.LoadSoundFX("FROST", "frost.ogg", kSoundLoop | kSoundStream), 1);
  // No music channel exists yet, so the volume has to be remembered and applied once ChangeMusic
  // starts the loop: 4 steps give 0.4.
  SoundBank.SetMusicVolume(4);
  SoundBank.SetMusic(1);
  SoundBank.ChangeMusic("GLEN");
  const ChannelHandle music = SoundBank.Chnl_Music;
  ASSERT_NE(music, 0);
  EXPECT_EQ(backend().SoundPath(backend().ChannelSound(music)), "glen.ogg");
  EXPECT_TRUE(ChannelPlaying(music));
  EXPECT_FLOAT_EQ(backend().ChannelVolume(music), 0.4f);

  // Asking again for the loop that plays neither restarts nor pauses it.
  PauseChannel(music);
  // The pause made directly on the channel serves as a marker: if the loop were started again, the
  // channel would be playing.
  SoundBank.ChangeMusic("GLEN");
  EXPECT_FALSE(ChannelPlaying(music));
  ResumeChannel(music);

  SoundBank.ChangeMusic("FROST");
  EXPECT_EQ(SoundBank.Chnl_Music, music) << "one channel for music";
  EXPECT_EQ(backend().SoundPath(backend().ChannelSound(music)), "frost.ogg");
  SoundBank.SetMusicVolume(9);
  EXPECT_FLOAT_EQ(backend().ChannelVolume(music), 0.9f) << "heard at once";

  SoundBank.SetMusic(0);
  SoundBank.ChangeMusic("GLEN");
  EXPECT_FALSE(ChannelPlaying(music)) << "music off: cued, not heard";
  SoundBank.ChangeMusic("");
  EXPECT_EQ(backend().ChannelSound(music), 0);
}
