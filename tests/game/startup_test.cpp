/*
 * Drives the real program entry point through start-up in a scratch folder and then inspects what
 * it left behind. A test first builds the folder with PrepareMedia, damaging or omitting chosen
 * files, then asks the backend to close and calls ProgramMain. The evidence comes from two places:
 * the global sprite and sound banks with the active state, and the headless backend's log of
 * draws, notices and debug lines. Order matters, since the media must be in place and the close
 * request made before the program starts, or the main loop would not end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "game/game.h"
#include "game/program.h"
#include "platform/common/pixel_image.h"
#include "support/headless_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs the whole program on the headless backend in a scratch folder that
// holds a copy of the game's media and level packs (minus the files named)
// and, optionally, a settings file.
class StartUpTest : public HeadlessFixture {
 protected:
  // Names in leaveOut are relative to the scratch folder and are removed from the copy, so the
  // source media stay whole. A misspelt name goes unnoticed, because fs::remove merely returns
  // false for a file that is not there. The return type is void because ASSERT_TRUE needs it; a
  // failed assertion leaves this helper but not the test that called it.
  void PrepareMedia(const std::vector<std::string>& leaveOut = {}) {
    const fs::path media = SourceDir() / "Media";
    ASSERT_TRUE(fs::exists(media / "Graphics")) << "the game's media are missing";
    // The parent must exist first, as fs::copy creates only the last folder of its target.
    fs::create_directories(dir_.path() / "Media");
    for (const char* part : {"Graphics", "Sounds", "Music", "Levels"})
      fs::copy(media / part, dir_.path() / "Media" / part, fs::copy_options::recursive);
    for (const auto& file : leaveOut) fs::remove(dir_.path() / file);
    // Fonts are optional and linked rather than copied. The target is made absolute because a
    // relative link would be resolved from the link's own folder.
    if (fs::exists(media / "Fonts"))
      fs::create_directory_symlink(fs::absolute(media / "Fonts"), dir_.path() / "Media/Fonts");
  }

  // Returns the program's exit status. The early close request does not shorten the logo, which
  // still plays all its frames before the main loop starts.
  int Run() {
    // The program opens its media by relative paths such as Media/Graphics/Wall.png, so it has to
    // run from inside the scratch folder.
    ScopedWorkingDir inside(dir_.path());
    // Ends the main loop at its first frame, whichever screens exist.
    backend().RequestClose();
    char name[] = "tibbit-glenrow-2";
    char* argv[] = {name, nullptr};
    return ProgramMain(1, argv);
  }

  // Copies the calls of one kind in the order they were drawn, so an index in the result can stand
  // for a frame of the logo.
  std::vector<DrawCall> Calls(DrawCall::Kind kind) const {
    std::vector<DrawCall> out;
    for (const auto& call : const_cast<StartUpTest*>(this)->backend().DrawLog())
      if (call.kind == kind) out.push_back(call);
    return out;
  }

  // Each comparison adds 0 or 1, so flips made with another sync value are left out.
  int PacedFlips() const {
    int count = 0;
    for (const auto& call : Calls(DrawCall::Kind::Flip)) count += call.sync == kFlipPaced;
    return count;
  }

  TempDir dir_;
};

TEST_F(StartUpTest, LoadsTheWholeCatalogueInOrderAfterTheLogo) {
  PrepareMedia();
  EXPECT_EQ(Run(), 0);

  // An assertion that stops the test, as the loop below indexes the list. The catalogue order is
  // checked for the first 25 of the 27 sprites.
  ASSERT_EQ(SpriteBank.SpriteList.size(), 27u);
  for (std::size_t i = 0; i < 25; ++i) {
    EXPECT_EQ(SpriteBank.SpriteList[i]->ID, ImageCatalogue()[i].id);
    EXPECT_EQ(SpriteBank.SpriteList[i]->Url, ImageCatalogue()[i].file);
    EXPECT_EQ(SpriteBank.SpriteList[i]->Flags, -1);
    EXPECT_GT(ImageWidth(SpriteBank.SpriteList[i]->Image), 0);
  }
  const std::size_t effects = SoundCatalogue().size();
  // Effects come first and music after them, so music entry i sits at effects + i.
  ASSERT_EQ(SoundBank.SoundList.size(), effects + MusicCatalogue().size());
  for (std::size_t i = 0; i < effects; ++i) {
    EXPECT_EQ(SoundBank.SoundList[i]->ID, SoundCatalogue()[i].id);
    EXPECT_EQ(SoundBank.SoundList[i]->loop_flag, 0);
  }
  for (std::size_t i = 0; i < MusicCatalogue().size(); ++i) {
    EXPECT_EQ(SoundBank.SoundList[effects + i]->ID, MusicCatalogue()[i].id);
    EXPECT_EQ(SoundBank.SoundList[effects + i]->loop_flag, kSoundLoop | kSoundStream) << "streamed, looping";
  }
  EXPECT_EQ(SoundBank.iSoundsOn, 1) << "no settings file: the first start has sound";
  EXPECT_TRUE(backend().Notices().empty());
  EXPECT_EQ(backend().WindowTitle(), "Tibbit Glenrow 2");
  EXPECT_EQ(strActiveState, "MENUSTATE");
  EXPECT_FALSE(backend().PointerVisible());
  EXPECT_EQ(GetBlend(), BlendMode::Alpha);
  EXPECT_FALSE(fs::exists(dir_.path() / "Settings.ini")) << "start-up never creates the settings file";
  // Checked only where the font is present, since PrepareMedia accepts media without fonts.
  if (fs::exists(dir_.path() / "Media/Fonts/bbl.ttf")) {
    EXPECT_NE(GameFont, 0);
    EXPECT_EQ(GetFont(), GameFont);
  }
}

// Music is the tolerated case: a missing track gives a null lookup and no notice, whereas a
// missing sound effect ends start-up.
TEST_F(StartUpTest, MissingMusicLeavesItsPackQuietAndTheGameRuns) {
  PrepareMedia({"Media/Music/Frost_Hollow.ogg"});
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(backend().Notices().empty());
  EXPECT_EQ(strActiveState, "MENUSTATE");
  EXPECT_EQ(SoundBank.GetSound("MUSIC_FROSTHOLLOW"), nullptr);
  EXPECT_NE(SoundBank.GetSound("MUSIC_GLENROW"), nullptr);
}

TEST_F(StartUpTest, LogoFadesInAndOutOnTheVirtualClock) {
  PrepareMedia();
  Run();
  // A white screen, 101 frames of fade-in, 101 of fade-out, all paced.
  EXPECT_EQ(PacedFlips(), 203);
  // Each frame of a fade draws one veil over the logo. The first fade steps from 0.99 down by
  // 0.01, reaching 0.99 - 100 * 0.01 = -0.01 at index 100; the second starts at 0 on index 101 and
  // climbs to 1 at index 201.
  const auto veils = Calls(DrawCall::Kind::Rect);
  ASSERT_EQ(veils.size(), 202u);
  EXPECT_NEAR(veils.front().alpha, 0.99f, 1e-4);
  EXPECT_NEAR(veils[100].alpha, -0.01f, 1e-4);
  EXPECT_NEAR(veils[101].alpha, 0.0f, 1e-4);
  EXPECT_NEAR(veils.back().alpha, 1.0f, 1e-4);
  for (const auto& veil : veils) {
    EXPECT_EQ(veil.color.r + veil.color.g + veil.color.b, 3 * 255) << "a white veil";
    EXPECT_FLOAT_EQ(veil.width, 800.0f);
    EXPECT_FLOAT_EQ(veil.height, 600.0f);
  }
  const auto logos = Calls(DrawCall::Kind::Image);
  // At least, not exactly, because images drawn after the logo are in the same log.
  ASSERT_GE(logos.size(), 202u);
  EXPECT_EQ(logos.front().imagePath, "Media/Graphics/GUI/Fenwoldvellix.png");
  EXPECT_FLOAT_EQ(logos.front().x, 400.0f);
  EXPECT_FLOAT_EQ(logos.front().y, 300.0f);
  EXPECT_FLOAT_EQ(logos.front().alpha, 1.0f) << "the logo itself is opaque, only the veil fades";
  const auto clears = Calls(DrawCall::Kind::Cls);
  ASSERT_FALSE(clears.empty());
  EXPECT_EQ(clears.front().color.g, 255);
  // About 4.5 s: two fades of 100 paced intervals at 60 Hz each, the waits
  // of 1000 and 100 ms, and no real time spent.
  EXPECT_GE(backend().Now(), 200 * 1000 / 60 + 1100);
  // In whole milliseconds the two bounds are 3333 + 1100 = 4433 and 3383 + 1100 = 4483.
  EXPECT_LE(backend().Now(), 203 * 1000 / 60 + 1100);
}

TEST_F(StartUpTest, MissingWallRunsTheLogoThenEndsWithTheNotice) {
  PrepareMedia({"Media/Graphics/Wall.png"});
  EXPECT_EQ(Run(), 1) << "a failed start-up ends with a failure status";
  EXPECT_EQ(PacedFlips(), 203);
  // The logo has already played in full by now, so images load after it, and the empty sound list
  // below shows that sounds load after the images.
  ASSERT_EQ(SpriteBank.SpriteList.size(), 11u) << "loading stops at the first failure";
  EXPECT_EQ(SpriteBank.SpriteList.back()->ID, "DOOR");
  EXPECT_TRUE(SoundBank.SoundList.empty());
  EXPECT_EQ(backend().Notices(),
            (std::vector<std::string>{"Error occured during Init phase!\nCould not load: "
                                      "Media/Graphics/Wall.png"}));
  const auto& debug = backend().DebugLines();
  EXPECT_NE(std::find(debug.begin(), debug.end(), "Failed to load image from: Media/Graphics/Wall.png"),
            debug.end());
  EXPECT_EQ(debug.back(), "Error occured on Init phase!");
}

TEST_F(StartUpTest, MissingLogoEndsAtOnceWithoutTheSequence) {
  PrepareMedia({"Media/Graphics/GUI/Fenwoldvellix.png"});
  Run();
  // Not even the white screen is shown: the logo is loaded before anything is presented.
  EXPECT_EQ(backend().FramesPresented(), 0);
  EXPECT_TRUE(SpriteBank.SpriteList.empty());
  EXPECT_EQ(backend().Notices(),
            (std::vector<std::string>{"Error occured during Init phase!\nCould not load: "
                                      "Media/Graphics/GUI/Fenwoldvellix.png"}));
}

TEST_F(StartUpTest, MissingSoundEndsStartUp) {
  PrepareMedia({"Media/Sounds/Pickup.wav"});
  Run();
  EXPECT_EQ(SpriteBank.SpriteList.size(), 27u);
  // Two effects were loaded before the missing one; the failure keeps them in the bank and adds
  // nothing more.
  EXPECT_EQ(SoundBank.SoundList.size(), 2u);
  EXPECT_EQ(backend().Notices(),
            (std::vector<std::string>{"Error occured during Init phase!\nCould not load: "
                                      "Media/Sounds/Pickup.wav"}));
}

// A media file that cannot be used ends the start-up with the notice naming
// it, at once: a folder, a FIFO (which would block a plain open for ever), a
// link to a device, a picture whose header asks for too many pixels.
struct UnloadableMediaCase {
  // Serves both as the path inside the scratch folder and as the text expected in the notice, so
  // it must be spelt the way the program reports it.
  const char* file;
  enum Kind { Folder, Fifo, DeviceLink, HugePicture } kind;
};

// WithParamInterface adds only GetParam; TestWithParam would bring in a second testing::Test base
// beside the one from StartUpTest.
class UnloadableMediaTest : public StartUpTest, public ::testing::WithParamInterface<UnloadableMediaCase> {};

TEST_P(UnloadableMediaTest, EndsStartUpNamingTheFile) {
  const auto& c = GetParam();
  // Removing the real file frees its name; mkfifo and create_symlink fail on a path that exists.
  PrepareMedia({c.file});
  const fs::path path = dir_.path() / c.file;
  switch (c.kind) {
    case UnloadableMediaCase::Folder:
      fs::create_directory(path);
      break;
    case UnloadableMediaCase::Fifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      break;
    case UnloadableMediaCase::DeviceLink:
      fs::create_symlink("/dev/zero", path);
      break;
    case UnloadableMediaCase::HugePicture: {
      PixelImage huge;
      huge.width = 4097;
      huge.height = 1;
      // Four bytes a pixel, 4097 * 4 = 16388 in all, to match the width and height set above.
      huge.rgba.assign(4097 * 4, 255);
      ASSERT_TRUE(EncodePngFile(path.string(), huge));
      break;
    }
  }
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(
      backend().Notices(),
      (std::vector<std::string>{std::string("Error occured during Init phase!\nCould not load: ") + c.file}));
}

// The cases reach all three loading steps: the logo, the images after it and the sound effects.
INSTANTIATE_TEST_SUITE_P(
    Media, UnloadableMediaTest,
    ::testing::Values(UnloadableMediaCase{"Media/Graphics/Wall.png", UnloadableMediaCase::Folder},
                      UnloadableMediaCase{"Media/Graphics/GUI/Fenwoldvellix.png", UnloadableMediaCase::Fifo},
                      UnloadableMediaCase{"Media/Graphics/Crate.png", UnloadableMediaCase::DeviceLink},
                      UnloadableMediaCase{"Media/Graphics/Background.png", UnloadableMediaCase::HugePicture},
                      UnloadableMediaCase{"Media/Sounds/Pickup.wav", UnloadableMediaCase::Fifo},
                      UnloadableMediaCase{"Media/Sounds/Crateplosion.wav", UnloadableMediaCase::Folder}));

struct SoundSettingCase {
  const char* name;
  const char* settings;  // nullptr: no file
  int soundsOn;
  int musicOn;
};

// The defaults differ: with its key absent or empty SOUNDS is on, while MUSIC is off unless the
// file turns it on.
TEST_F(StartUpTest, SoundSwitchesComeFromTheSettingsFile) {
  const std::vector<SoundSettingCase> cases = {
      {"no settings file: the first start has sound", nullptr, 1, 0},
      {"an empty SOUNDS is on too", "SOUNDS=\r\n", 1, 0},
      {"sounds on", "SOUNDS=1\r\n", 1, 0},
      {"both on", "MUSIC=1\r\nSOUNDS=1\r\n", 1, 1},
      {"sounds off", "SOUNDS=0\r\n", 0, 0},
  };
  // Done once, outside the loop, because fs::copy without an overwrite option fails on files that
  // are already there.
  PrepareMedia();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFreshHeadless();
    // Clears the previous round's file, so a case with nullptr holds wherever it stands in the
    // table.
    fs::remove(dir_.path() / "Settings.ini");
    if (c.settings) WriteWholeFile((dir_.path() / "Settings.ini").string(), c.settings);
    ScopedWorkingDir inside(dir_.path());
    char name[] = "tibbit-glenrow-2";
    char* argv[] = {name, nullptr};
    // The switches are set before the first frame and nothing changes them
    // until the options menu; the close request ends the loop at frame one.
    static_cast<HeadlessBackend&>(Platform()).RequestClose();
    ProgramMain(1, argv);
    EXPECT_EQ(SoundBank.iSoundsOn, c.soundsOn);
    EXPECT_EQ(SoundBank.iMusicOn, c.musicOn);
  }
}

TEST_F(StartUpTest, ClicksDuringTheLogoAreDiscarded) {
  PrepareMedia();
  backend().onFlip = [](HeadlessBackend& b, int frame) {
    // With one white frame and 101 frames a fade, frame 50 falls in the fade-in and frame 150 in
    // the fade-out, so both halves are covered.
    if (frame == 50 || frame == 150) b.Click(kMouseLeft);
    if (frame == 60) b.Click(kMouseRight);
  };
  Run();
  EXPECT_EQ(MouseHit(kMouseLeft), 0);
  EXPECT_EQ(MouseHit(kMouseRight), 0);
}

TEST_F(StartUpTest, DebugFlagTurnsTheLogOn) {
  PrepareMedia();
  // Repeats the steps of Run, which passes the program name alone and has no room for a flag.
  ScopedWorkingDir inside(dir_.path());
  backend().RequestClose();
  char name[] = "tibbit-glenrow-2";
  char flag[] = "--debug";
  char* argv[] = {name, flag, nullptr};
  ProgramMain(2, argv);
  EXPECT_TRUE(DebugLogEnabled());
  // The log switch outlives the test, so it is put back; the check above is an EXPECT so that this
  // line is reached even when it fails.
  EnableDebugLog(false);
}

}  // namespace
