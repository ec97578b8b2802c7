/*
 * Clicks through the menu screen at fixed points and checks the page, the active state, the
 * settings file, the sounds and the draw log. Setup leaves the MAIN page drawn with the pointer
 * away from its buttons, and from there each click acts on the page the one before it left open.
 * The same point therefore means different buttons: y = 200 is PLAY! on MAIN, SOUNDS on OPTIONS
 * and ON on the SOUNDS page. Choosing an option writes Settings.ini and changes the running value
 * at once, so tests compare both.
 */
#include "screens/menu_state.h"

#include <gtest/gtest.h>

#include "app/settings.h"
#include "screens/frame_caches.h"
#include "screens/game_options.h"
#include "screens/sky_backdrop.h"
#include "support/screen_fixture.h"
#include "world/grid_codes.h"

namespace {

class MenuStateTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // This level is on disk before the states are created; the PLAY! test adds a second one
    // afterwards to see whether the pack is read again.
    WriteLevel("Tibbit Glenrow 2", "01 Walk", "#P.K#\n");
    CreateStates();
    strActiveState = "MENUSTATE";
    backend().MoveMouse(10, 10);
    // Draws the first frame, since ButtonLabels reads the draw log and would find nothing without
    // it.
    Frame();
  }
  // Returns the labels in drawing order. Buttons are drawn at scale 1 and the foot texts at 0.7,
  // so the scale tells them apart.
  std::vector<std::string> ButtonLabels() {
    std::vector<std::string> labels;
    for (const auto& call : Texts())
      if (call.scaleX == 1.0f) labels.push_back(call.text);
    return labels;
  }
};

TEST_F(MenuStateTest, PagesAndTheirButtons) {
  EXPECT_EQ(ButtonLabels(),
            (std::vector<std::string>{"PLAY!", "SELECT LEVELPACK", "OPTIONS", "LEVEL EDITOR", "QUIT"}));
  ClickAt(400, 300);
  EXPECT_EQ(strMenuPage, "OPTIONS");
  EXPECT_EQ(ButtonLabels(), (std::vector<std::string>{"SOUNDS", "DISPLAYMODE", "MUSIC", "BACK", "VIEW",
                                                      "CONTROLS", "DEAD END NOTICE ON", "STATISTICS"}))
      << "a page change is drawn in the same frame";
  // The dead-end notice switches off and on, stored each time.
  ClickAt(400, 500);
  EXPECT_EQ(iDeadEndNotice, 0);
  EXPECT_EQ(ReadSettingString("Settings.ini", kDeadEndNoticeKey), "0");
  EXPECT_TRUE(Drawn("DEAD END NOTICE OFF"));
  ClickAt(400, 500);
  EXPECT_EQ(iDeadEndNotice, 1);
  EXPECT_EQ(ReadSettingString("Settings.ini", kDeadEndNoticeKey), "1");
  ClickAt(400, 250);
  EXPECT_EQ(strMenuPage, "DISPLAYMODE");
  EXPECT_EQ(ButtonLabels(), (std::vector<std::string>{"WINDOWED", "FULLSCREEN"}));
  // WINDOWED while already windowed changes nothing but still leads back to OPTIONS.
  ClickAt(400, 200);
  EXPECT_EQ(strMenuPage, "OPTIONS");
  // Two clicks on one point: the first opens DISPLAYMODE, the second lands on FULLSCREEN, which
  // has taken the same place.
  ClickAt(400, 250);
  ClickAt(400, 250);
  EXPECT_EQ(strMenuPage, "OPTIONS");
  EXPECT_EQ(ReadSettingString("Settings.ini", "FULLSCREEN"), "1")
      << "without a stored mode the game is windowed, so FULLSCREEN switches";
  ClickAt(400, 350);
  EXPECT_EQ(strMenuPage, "MAIN");
  ClickAt(400, 300);
  ClickAt(400, 200);
  EXPECT_EQ(strMenuPage, "SOUNDS");
  EXPECT_EQ(ButtonLabels(), (std::vector<std::string>{"ON", "OFF", "SOUND VOLUME 8", "BACK"}));
  EXPECT_EQ(strActiveState, "MENUSTATE");
}

TEST_F(MenuStateTest, SoundOptionsWriteSettings) {
  ClickAt(400, 300);
  ClickAt(400, 200);
  ClickAt(400, 200);  // ON
  EXPECT_EQ(SoundBank.iSoundsOn, 1);
  EXPECT_EQ(ReadFileText("Settings.ini"), "SOUNDS=1\r\n");
  EXPECT_EQ(strMenuPage, "OPTIONS");
  ClickAt(400, 200);
  SoundsPlayed();
  ClickAt(400, 250);  // OFF: its own click still sounds
  EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"Media/Sounds/Button_Select.wav"});
  EXPECT_EQ(SoundBank.iSoundsOn, 0);
  // The whole file is compared, so the old SOUNDS line must have been replaced and not followed by
  // a second one.
  EXPECT_EQ(ReadFileText("Settings.ini"), "SOUNDS=0\r\n");
  Hover(400, 350);
  EXPECT_TRUE(SoundsPlayed().empty()) << "no button sounds once sounds are off";
}

TEST_F(MenuStateTest, OtherSettingsSurviveAnOptionWrite) {
  // A foreign key and a comment line stand before SOUNDS, so a write that rebuilt the file from
  // known options would lose them.
  WriteWholeFile("Settings.ini", "GRAPHICSWIDTH=1024\r\n; note\r\nSOUNDS=0\r\n");
  ClickAt(400, 300);
  ClickAt(400, 200);
  ClickAt(400, 200);
  EXPECT_EQ(ReadFileText("Settings.ini"), "GRAPHICSWIDTH=1024\r\n; note\r\nSOUNDS=1\r\n");
}

// Options that cannot be stored (here a folder named like the settings
// file) are told and still used for the run; the folder stays.
TEST_F(MenuStateTest, UnstorableOptionsAreToldAndKept) {
  std::filesystem::create_directory("Settings.ini");
  ClickAt(400, 300);
  ClickAt(400, 200);
  ClickAt(400, 200);  // SOUNDS: ON
  EXPECT_EQ(SoundBank.iSoundsOn, 1);
  ClickAt(400, 250);
  ClickAt(400, 250);  // DISPLAYMODE: FULLSCREEN
  EXPECT_EQ(iFullScreen, 1);
  const std::string told = "Could not save your settings: Settings.ini cannot be read: not a regular file";
  // One notice for each failed write, first for SOUNDS and then for FULLSCREEN.
  EXPECT_EQ(backend().Notices(), (std::vector<std::string>{told, told}));
  EXPECT_TRUE(std::filesystem::is_directory("Settings.ini"));
  EXPECT_EQ(strMenuPage, "OPTIONS");
}

TEST_F(MenuStateTest, DisplayModeFollowsTheStoredValue) {
  // One choice on the DISPLAYMODE page: button_y is 200 for WINDOWED or 250 for FULLSCREEN, and
  // restarts is how often the graphics are opened again. With FULLSCREEN=0 stored, a click at 250
  // stores 1, opens them once and sets iFullScreen to 1.
  struct Case {
    const char* file;
    int button_y;
    const char* after;
    int restarts;
    int fullScreen;
  };
  const Case cases[] = {
      {"FULLSCREEN=1\r\n", 200, "FULLSCREEN=0\r\n", 1, 0},   // WINDOWED from full screen
      {"FULLSCREEN=1\r\n", 250, "FULLSCREEN=1\r\n", 0, -1},  // FULLSCREEN: already
      {"FULLSCREEN=0\r\n", 250, "FULLSCREEN=1\r\n", 1, 1},
      {"FULLSCREEN=0\r\n", 200, "FULLSCREEN=0\r\n", 0, -1},
      {"SOUNDS=1\r\n", 200, "SOUNDS=1\r\n", 0, -1},                 // no line: already windowed
      {"SOUNDS=1\r\n", 250, "SOUNDS=1\r\nFULLSCREEN=1\r\n", 1, 1},  // no line is the windowed mode
  };
  for (const auto& c : cases) {
    WriteWholeFile("Settings.ini", c.file);
    // A value neither mode uses: if it is still -1 afterwards, the choice left the running mode
    // untouched.
    iFullScreen = -1;
    // The backend counts openings over the whole test, so each case compares with its own starting
    // count.
    const int opened = backend().OpenGraphicsCount();
    ClickAt(400, 300);
    ClickAt(400, 250);
    ASSERT_EQ(strMenuPage, "DISPLAYMODE");
    ClickAt(400, c.button_y);
    EXPECT_EQ(strMenuPage, "OPTIONS");
    EXPECT_EQ(ReadFileText("Settings.ini"), c.after) << c.file << c.button_y;
    EXPECT_EQ(backend().OpenGraphicsCount() - opened, c.restarts) << c.file << c.button_y;
    EXPECT_EQ(iFullScreen, c.fullScreen);
    // BACK returns to MAIN, where the next case expects to start.
    ClickAt(400, 350);
    ASSERT_EQ(strMenuPage, "MAIN");
  }
}

TEST_F(MenuStateTest, QuitEndsTheLoopAtOnce) {
  ClickAt(400, 300);
  ClickAt(400, 350);
  const int tick = iFadeTick;
  // The click is queued by hand and followed by a single update, so the return value and the fade
  // counter belong to exactly that update.
  backend().MoveMouse(400, 450);
  backend().Click(kMouseLeft);
  EXPECT_EQ(Game.TAPP::OnUpdate(), 0);
  EXPECT_EQ(iFadeTick, tick) << "the transition is not updated in the frame of QUIT";
}

TEST_F(MenuStateTest, PlayRescansThePackAndOpensTheLevelSelection) {
  WriteLevel("Tibbit Glenrow 2", "02 New", "#PK#\n");
  ClickAt(400, 200);
  EXPECT_EQ(strActiveState, "LEVELSELECTION");
  EXPECT_EQ(iLevelCount, 2);
  EXPECT_EQ(strLevelFiles[1], "02 New");
  EXPECT_EQ(iFadeActive, 1);
  EXPECT_EQ(strMenuPage, "MAIN");
}

TEST_F(MenuStateTest, LevelEditorClearsTheGrid) {
  // The grid and the map name are both filled first, since an untouched grid would pass without
  // being cleared.
  iMapGrid[0][3][4] = code::Wall;
  strCurrentMap = "something";
  ClickAt(400, 350);
  EXPECT_EQ(strActiveState, "MAPEDITORSTATE");
  EXPECT_EQ(iMapGrid[0][3][4], 0);
  EXPECT_EQ(strCurrentMap, "UNTITLED");
  EXPECT_EQ(editor->renders, 1) << "the editor draws the frame of the switch";
}

TEST_F(MenuStateTest, SpacePlaysTheHoverSoundOnly) {
  SoundBank.iSoundsOn = 1;
  // Setup left the pointer at 10, 10, off the buttons, so after this discard the hover sound can
  // only come from the key.
  SoundsPlayed();
  Tap(vk::Space);
  EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"Media/Sounds/Button_Hoover.wav"});
  EXPECT_EQ(strMenuPage, "MAIN");
  EXPECT_EQ(strActiveState, "MENUSTATE");
}

TEST_F(MenuStateTest, FootTextsAndBackdrop) {
  ForgetFrameCaches();  // this frame makes the sky's kept pictures
  Frame();
  const DrawCall* web = FindText(kMakerWebAddress);
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->x, 5.0f);
  EXPECT_EQ(web->y, 580.0f);
  EXPECT_FLOAT_EQ(web->scaleX, 0.7f);
  EXPECT_NE(std::string(kMakerWebAddress).find(".example"), std::string::npos);
  const DrawCall* rights = FindText(kRightsNotice);
  ASSERT_NE(rights, nullptr);
  EXPECT_EQ(rights->x, 630.0f);
  EXPECT_NE(std::string(kRightsNotice).find("Fenwoldvellix"), std::string::npos);
  // From x = 630 there are 170 pixels left, so at scale 0.7 the notice may measure about 242
  // pixels unscaled before it runs off the screen.
  EXPECT_LE(630.0f + 0.7f * static_cast<float>(TextWidth(kRightsNotice)), 800.0f);

  // 4 x 3 back clouds and 6 x 3 front clouds at half alpha, each layer made
  // once as a kept picture (the front one a cloud wider than the screen and
  // drawn a cloud left of the drift), then hills, then the logo.
  const auto back = ImageDraws("Media/Graphics/Clouds/Shiny_1.png");
  ASSERT_EQ(back.size(), 12u);
  const auto front = ImageDraws("Media/Graphics/Clouds/Shiny_0.png");
  ASSERT_EQ(front.size(), 18u);
  EXPECT_EQ(front[0].alpha, 0.5f);
  EXPECT_EQ(front[0].x, 0.0f);
  EXPECT_EQ(front[0].blend, BlendMode::Solid) << "the kept picture takes the tiles' alpha as it is";
  // Target 0 is the screen, so any other target means the tiles went into a kept picture.
  ASSERT_NE(back[0].target, 0);
  ASSERT_NE(front[0].target, 0);
  EXPECT_EQ(ImageWidth(front[0].target), 800 + 256);
  // Finds where a kept picture is drawn onto the screen. It returns copies, so the result does not
  // depend on the draw log, which is cleared further down.
  const auto keptDraws = [&](ImageHandle kept) {
    std::vector<DrawCall> draws;
    for (const auto& call : backend().DrawLog())
      if (call.kind == DrawCall::Kind::Image && call.image == kept && call.target == 0) draws.push_back(call);
    return draws;
  };
  ASSERT_EQ(keptDraws(back[0].target).size(), 1u);
  const auto drift = keptDraws(front[0].target);
  ASSERT_EQ(drift.size(), 1u);
  // The picture is 1056 wide, so it covers the screen at every drift: from -256 to 800 at drift 0,
  // and from -1 to 1055 at 255.
  EXPECT_EQ(drift[0].x, -256.0f + fMenuCloudX);
  // The tiles already carry the half alpha inside the picture; applying it again here would leave
  // the clouds at a quarter.
  EXPECT_EQ(drift[0].alpha, 1.0f);
  // The next frame draws the kept pictures only, the front one a pixel further.
  backend().ClearDrawLog();
  Frame();
  EXPECT_TRUE(ImageDraws("Media/Graphics/Clouds/Shiny_1.png").empty());
  EXPECT_TRUE(ImageDraws("Media/Graphics/Clouds/Shiny_0.png").empty());
  ASSERT_EQ(keptDraws(front[0].target).size(), 1u);
  EXPECT_EQ(keptDraws(front[0].target)[0].x, -256.0f + fMenuCloudX);
  const auto hills = ImageDraws("Media/Graphics/Background_Hills.png");
  ASSERT_EQ(hills.size(), 1u);
  EXPECT_EQ(hills[0].x, 400.0f);
  EXPECT_EQ(hills[0].y, 480.0f);
  const auto logo = ImageDraws("Media/Graphics/Logo.png");
  ASSERT_EQ(logo.size(), 1u);
  EXPECT_EQ(logo[0].y, 55.0f);
  EXPECT_FLOAT_EQ(logo[0].alpha, fMenuLogoAlpha);
}

TEST_F(MenuStateTest, BackdropDriftsAndTheLogoPulses) {
  float cloud = 0.0f;
  float alpha = 1.0f;
  int rising = 0;
  int firstTurn = 0;
  for (int i = 1; i <= 802; ++i) {
    // Works on the local variables alone, so the cycle is counted without drawing frames or
    // touching the menu's own drift and alpha.
    UpdateSkyBackdrop(cloud, alpha, rising);
    if (rising == 1 && firstTurn == 0) firstTurn = i;
    if (i == 255) {
      EXPECT_EQ(cloud, 255.0f);
    }
    // The drift grows by 1 per update and wraps at 256, the width of one cloud, where the
    // repeating row looks the same again.
    if (i == 256) {
      EXPECT_EQ(cloud, 0.0f);
    }
  }
  // The logo fades for 401 updates and brightens for another 401, which makes the 802 of the loop.
  EXPECT_EQ(firstTurn, 401);
  EXPECT_EQ(rising, 0) << "a whole cycle takes 802 updates";
}

}  // namespace
