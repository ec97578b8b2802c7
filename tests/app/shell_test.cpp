/*
 * Runs the application's Execute loop against a headless backend and judges it from outside: by
 * the order of calls in g_log and by the backend's clock, draw calls, notices and graphics mode. A
 * test registers scripted states, names one in strActiveState and calls Execute. A script's return
 * value of 0 ends the loop, so a script has to count its updates and stop. The log, the active
 * name, the fade and the graphics settings are globals, so the fixture and the table-driven loops
 * reset what they depend on before a run.
 */
#include "app/app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "media/pointer.h"
#include "media/stick_fade.h"
#include "support/headless_fixture.h"

namespace {

// Shared by the states and TestApp, so that one sequence shows how their calls interleave.
std::vector<std::string> g_log;

// A state that logs its calls and runs a scripted update.
class ScriptedState : public TAPPSTATE {
 public:
  explicit ScriptedState(std::string tag) : tag_(std::move(tag)) {}
  int OnUpdate() override {
    // The count goes up before the script runs, so the first call sees 1: a script returning n < 3
    // ? 1 : 0 updates three times and ends the loop on the third. Without a script the result is 1
    // and the loop goes on.
    ++updates;
    g_log.push_back(tag_ + ".U");
    return update ? update(updates) : 1;
  }
  int OnRender() override {
    g_log.push_back(tag_ + ".R");
    return 0;
  }
  std::function<int(int)> update;  // given the count of updates so far
  int updates = 0;

 private:
  std::string tag_;
};

// Ownership passes to RegisterAppState. The returned pointer does not own the state, so it must
// not be used once the registry has let the state go, as after liAppStates.clear(). The name is
// what strActiveState is matched against; the tag only marks log entries, so two states may share
// a name and still be told apart.
ScriptedState* AddState(const std::string& name, const std::string& tag) {
  return static_cast<ScriptedState*>(RegisterAppState(std::make_unique<ScriptedState>(tag), name));
}

class TestApp : public TAPP {
 public:
  // Counts the attempt even when the hook fails it. An unset hook means success, and a hook
  // returning 0 makes Execute give up before the loop.
  int OnInit() override {
    ++inits;
    return init ? init() : 1;
  }
  // The log entry closes a run that ended normally; a failed start-up leaves it out.
  int OnExit() override {
    ++exits;
    g_log.push_back("exit");
    return 0;
  }
  // Replaces the base method without calling it. Logging is off by default because the other tests
  // compare g_log whole and expect no button entries in it.
  void BeginButtonFrame(const ButtonFrame& frame) override {
    if (logButtons) g_log.push_back("buttons " + frame.context + (frame.navigate ? "" : " (walk)"));
  }
  bool logButtons = false;
  std::function<int()> init;
  int inits = 0;
  int exits = 0;
};

class ShellTest : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    g_log.clear();
    // The transition's state is global, so a fade started by one test would otherwise still be
    // running in the next.
    ResetStickFade();
    // The name lies in a fresh temporary folder and no file is made, so a test starts on default
    // settings unless it writes some.
    app.strSettingsFile = dir.File("Settings.ini");
    backend().AddVirtualImage("cursor.png", 16, 16);
    // Both pointer names share one image, so the loop has something to draw whichever of them
    // strCursorID selects.
    SpriteBank.LoadSprite("CURSOR", "cursor.png", -1);
    SpriteBank.LoadSprite("MOVECURSOR", "cursor.png", -1);
  }
  TempDir dir;
  TestApp app;
};

// Two states share a name, and the one registered earlier gets the calls. The third update returns
// 0, which ends the loop at once: no render follows it, only OnExit.
TEST_F(ShellTest, DispatchGoesToTheFirstStateOfTheName) {
  auto* first = AddState("MENUSTATE", "first");
  auto* second = AddState("MENUSTATE", "second");
  first->update = [](int n) { return n < 3 ? 1 : 0; };
  strActiveState = "MENUSTATE";
  app.Execute();
  EXPECT_EQ(g_log, (std::vector<std::string>{"first.U", "first.R", "first.U", "first.R", "first.U", "exit"}));
  EXPECT_EQ(second->updates, 0);
  EXPECT_EQ(app.exits, 1);
}

// The active state is looked up again between update and render. The menu's update changes the
// name, so the same frame renders "play" before "play" has had its first update; a screen must
// therefore be able to draw without having been updated.
TEST_F(ShellTest, ScreenChangeRendersTheNewStateInTheSameFrame) {
  auto* menu = AddState("MENUSTATE", "menu");
  auto* play = AddState("TESTSTATE", "play");
  menu->update = [](int) {
    strActiveState = "TESTSTATE";
    return 1;
  };
  play->update = [](int n) { return n < 2 ? 1 : 0; };
  strActiveState = "MENUSTATE";
  app.Execute();
  EXPECT_EQ(g_log, (std::vector<std::string>{"menu.U", "play.R", "play.U", "play.R", "play.U", "exit"}));
}

TEST_F(ShellTest, UnknownStateAtStartEndsTheProgramWithoutRendering) {
  AddState("MENUSTATE", "menu");
  strActiveState = "menustate";  // names compare exactly
  app.Execute();
  EXPECT_EQ(g_log, (std::vector<std::string>{"exit"}));
  // No screen had been shown yet, so the name to stay on is empty and the loop has nothing to run.
  // OnExit is still called.
  EXPECT_EQ(backend().DebugLines().back(), "Unknown screen \"menustate\": staying on \"\"");
  EXPECT_EQ(backend().FramesPresented(), 0);
}

// A switch to a name no screen has is a fault in the caller: logged, and the
// screen shown goes on (the game used to end with status 0).
TEST_F(ShellTest, SwitchToAnUnknownScreenKeepsTheCurrentOne) {
  // The three ways to ask for a screen. The two functions report the refusal to their caller; the
  // direct assignment cannot, so the loop itself has to put the old name back.
  struct Case {
    const char* name;
    std::function<void()> badSwitch;
  };
  const Case cases[] = {
      {"SwitchState refuses", [] { EXPECT_FALSE(SwitchState("NOSUCHSTATE")); }},
      {"FadeToState refuses", [] { EXPECT_FALSE(FadeToState("NOSUCHSTATE")); }},
      {"a name set directly", [] { strActiveState = "NOSUCHSTATE"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Dispatch takes the first state of a name, so a menu left from the previous case would
    // receive this case's calls.
    liAppStates.clear();
    g_log.clear();
    ResetStickFade();
    TestApp shell;
    shell.strSettingsFile = dir.File("Settings.ini");
    auto* menu = AddState("MENUSTATE", "menu");
    // Capturing c by reference is sound because Execute runs the script within this iteration. The
    // bad switch comes on update 1, and updates 2 and 3 show that the menu keeps running.
    menu->update = [&c](int n) {
      if (n == 1) c.badSwitch();
      return n < 3 ? 1 : 0;
    };
    strActiveState = "MENUSTATE";
    shell.Execute();
    EXPECT_EQ(menu->updates, 3);
    EXPECT_EQ(strActiveState, "MENUSTATE");
    EXPECT_EQ(iFadeActive, 0) << "a refused switch starts no transition";
    const auto& lines = backend().DebugLines();
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "Unknown screen \"NOSUCHSTATE\": staying on \"MENUSTATE\""),
        lines.end());
  }
}

// The shell, not each screen, starts the shared button's frame with what the
// screen asks for, and runs the transition after the screen's update.
TEST_F(ShellTest, ShellStartsTheButtonFrameAndRunsTheTransition) {
  // Asks for a context other than its registered name and turns navigation off, so the log shows
  // whether the shell passes on the state's own answer. The plain menu state shows the default,
  // its registered name.
  struct WalkingState : ScriptedState {
    using ScriptedState::ScriptedState;
    ButtonFrame Buttons() override { return ButtonFrame{"PLAY", false}; }
  };
  auto* menu = AddState("MENUSTATE", "menu");
  auto* play =
      static_cast<ScriptedState*>(RegisterAppState(std::make_unique<WalkingState>("play"), "TESTSTATE"));
  menu->update = [](int) {
    EXPECT_TRUE(FadeToState("TESTSTATE"));
    return 1;
  };
  play->update = [](int) { return 0; };
  strActiveState = "MENUSTATE";
  app.logButtons = true;
  app.Execute();
  // The button frame is begun before the update, for the state that is about to update. The render
  // after the switch belongs to "play", but its button frame waits for the next pass through the
  // loop.
  EXPECT_EQ(g_log, (std::vector<std::string>{"buttons MENUSTATE", "menu.U", "play.R", "buttons PLAY (walk)",
                                             "play.U", "exit"}));
  EXPECT_EQ(iFadeActive, 1) << "the switch started the transition";
  EXPECT_GT(fFadeBarHeight, fFadeStartHeight) << "the shell ran the transition's update";
}

// The null entry stands before the menu, so the search has to step over it to find the match.
TEST_F(ShellTest, StatesThatAreMissingFromTheRegistryAreSkipped) {
  liAppStates.push_back(nullptr);
  auto* menu = AddState("MENUSTATE", "menu");
  menu->update = [](int) { return 0; };
  strActiveState = "MENUSTATE";
  app.Execute();
  EXPECT_EQ(menu->updates, 1);
}

// The clock is virtual and here moves only when the limiter waits. A slice is 100 ms long and
// holds seven frames; once the seventh is done, the loop waits for the rest of the slice.
TEST_F(ShellTest, LimiterLetsSevenFramesPassPerHundredMilliseconds) {
  std::vector<int> updateTimes;
  auto* menu = AddState("MENUSTATE", "menu");
  menu->update = [&](int n) {
    updateTimes.push_back(Millisecs());
    return n < 21 ? 1 : 0;
  };
  strActiveState = "MENUSTATE";
  // The slice has to start at the present time, or the first wait would be measured from an older
  // value and the expected times would shift.
  iSliceStart = Millisecs();
  app.Execute();
  ASSERT_EQ(updateTimes.size(), 21u);
  // Integer division groups the frames by slice: indices 0 to 6 expect time 0, 7 to 13 expect 100
  // and 14 to 20 expect 200.
  for (int i = 0; i < 21; ++i) EXPECT_EQ(updateTimes[i], (i / 7) * 100) << "frame " << i + 1;
  // The 21st update ends the loop before its limiter step: two waits.
  EXPECT_EQ(backend().TotalDelayed(), 200);
}

TEST_F(ShellTest, LimiterDoesNotWaitWhenFramesAreSlowEnough) {
  backend().SetVSyncFrameCost(17);  // 7 frames take 119 ms
  auto* menu = AddState("MENUSTATE", "menu");
  menu->update = [](int n) { return n < 30 ? 1 : 0; };
  strActiveState = "MENUSTATE";
  iSliceStart = Millisecs();
  app.Execute();
  EXPECT_EQ(backend().TotalDelayed(), 0);
}

// The slice starts before Execute, so the 5000 ms spent in init count towards it. When the seventh
// frame is done, far more than 100 ms have passed and no wait is due.
TEST_F(ShellTest, LongStartUpMakesTheFirstWaitEmpty) {
  app.init = [] {
    Delay(5000);
    return 1;
  };
  const int delayedBefore = static_cast<int>(backend().TotalDelayed());
  auto* menu = AddState("MENUSTATE", "menu");
  // Eight updates are needed: the loop must get past the limiter step of frame 7, which an earlier
  // end would skip.
  menu->update = [](int n) { return n < 8 ? 1 : 0; };
  strActiveState = "MENUSTATE";
  iSliceStart = Millisecs();
  app.Execute();
  // TotalDelayed also counts the Delay call in init, so 5000 means that the limiter added nothing.
  EXPECT_EQ(backend().TotalDelayed() - delayedBefore, 5000);
}

struct QuitCase {
  const char* name;
  InputFrame input;
  bool quits;
};

// The held keys must include the left Ctrl key in particular; the right one with X does not quit.
// A close request has the same effect as the key pair.
TEST_F(ShellTest, LeftCtrlXAndCloseRequestEndTheLoop) {
  InputFrame leftCtrlX;
  leftCtrlX.keysHeld = {vk::LeftCtrl, 'X'};
  InputFrame rightCtrlX;
  rightCtrlX.keysHeld = {vk::RightCtrl, 'X'};
  InputFrame xOnly;
  xOnly.keysHeld = {'X'};
  InputFrame close;
  close.closeRequest = true;
  const std::vector<QuitCase> cases = {
      {"left Ctrl + X", leftCtrlX, true},
      {"right Ctrl + X", rightCtrlX, false},
      {"X alone", xOnly, false},
      {"close request", close, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFreshHeadless();
    g_log.clear();
    // Hides the fixture's app on purpose: the exit count starts at 0 for each case.
    TestApp app;
    app.strSettingsFile = dir.File("Settings.ini");
    auto* menu = AddState("MENUSTATE", "menu");
    menu->update = [](int n) { return n < 10 ? 1 : 0; };
    strActiveState = "MENUSTATE";
    // Input arrives at the present of frame 2, so frame 3 sees it.
    static_cast<HeadlessBackend&>(Platform()).QueueInput({InputFrame{}, c.input});
    app.Execute();
    // Without a quit the script runs to its own end at update 10. With one, the input seen in
    // frame 3 ends the loop after that frame's update.
    EXPECT_EQ(menu->updates, c.quits ? 3 : 10);
    EXPECT_EQ(app.exits, 1);
    if (c.quits) {
      // The quitting frame updated but was not rendered.
      EXPECT_EQ(g_log[g_log.size() - 2], "menu.U");
    }
  }
}

// The suspended loop sits between a frame's update and its render. It goes on presenting, so the
// window keeps its picture, but calls no update until the backend reports the suspension over.
TEST_F(ShellTest, SuspendedFreezesLogicKeepsDrawingAndPausesMusic) {
  backend().AddVirtualSound("music.wav", 100000);
  ASSERT_TRUE(OpenAudio());
  ASSERT_EQ(SoundBank.LoadSoundFX("MUSIC", "music.wav", 0), 1);
  SoundBank.iMusicOn = 1;
  SoundBank.PlayMusic("MUSIC");
  ASSERT_TRUE(ChannelPlaying(SoundBank.Chnl_Music));

  auto* menu = AddState("MENUSTATE", "menu");
  menu->update = [](int n) { return n < 4 ? 1 : 0; };
  strActiveState = "MENUSTATE";
  iCursorRotation = 1;
  std::vector<bool> musicDuringSuspension;
  // The hook runs at each present and drives the suspension by present number: on at 2, off at 6.
  // Presents 3 to 6 are therefore the suspended ones, and the music is sampled at those four.
  backend().onFlip = [&](HeadlessBackend& b, int frame) {
    if (frame == 2) b.SetSuspended(true);
    if (frame >= 3 && frame < 7) musicDuringSuspension.push_back(ChannelPlaying(SoundBank.Chnl_Music));
    if (frame == 6) b.SetSuspended(false);
  };
  app.Execute();
  // Frames 1-2 normal; frame 3 updates, then 4 suspended presents with renders
  // only, then frame 3's own render; update 4 ends the loop.
  EXPECT_EQ(g_log, (std::vector<std::string>{"menu.U", "menu.R", "menu.U", "menu.R", "menu.U", "menu.R",
                                             "menu.R", "menu.R", "menu.R", "menu.R", "menu.U", "exit"}));
  EXPECT_EQ(musicDuringSuspension, (std::vector<bool>{false, false, false, false}));
  EXPECT_TRUE(ChannelPlaying(SoundBank.Chnl_Music));

  // While suspended the pointer is drawn without rotation; otherwise turned.
  int suspendedPointers = 0, turnedPointers = 0;
  // With iCursorRotation at 1 a normal frame turns the pointer by 90 degrees. Frames 1, 2 and 3
  // give three turned pointers and the four suspended presents give four unturned ones.
  for (const auto& call : backend().DrawLog()) {
    if (call.kind != DrawCall::Kind::Image) continue;
    if (call.rotation == 0.0f) ++suspendedPointers;
    if (call.rotation == 90.0f) ++turnedPointers;
  }
  EXPECT_EQ(suspendedPointers, 4);
  EXPECT_EQ(turnedPointers, 3);
  EXPECT_FLOAT_EQ(GetRotation(), 0.0f);
}

TEST_F(ShellTest, ResumingWithMusicOffLeavesItPaused) {
  backend().AddVirtualSound("music.wav", 100000);
  ASSERT_TRUE(OpenAudio());
  ASSERT_EQ(SoundBank.LoadSoundFX("MUSIC", "music.wav", 0), 1);
  SoundBank.iMusicOn = 1;
  SoundBank.PlayMusic("MUSIC");
  // Switched off after the music has started, so there is a channel to pause and resuming has to
  // consult the flag rather than restart whatever was playing.
  SoundBank.iMusicOn = 0;
  auto* menu = AddState("MENUSTATE", "menu");
  menu->update = [](int n) { return n < 3 ? 1 : 0; };
  strActiveState = "MENUSTATE";
  // Suspends at present 1 and lifts it at any other, so the suspended loop lasts for present 2
  // alone.
  backend().onFlip = [&](HeadlessBackend& b, int frame) { b.SetSuspended(frame == 1); };
  app.Execute();
  EXPECT_FALSE(ChannelPlaying(SoundBank.Chnl_Music));
}

TEST_F(ShellTest, PointerIsDrawnLastAtTheMouseTurnedByQuarterTurns) {
  auto* menu = AddState("MENUSTATE", "menu");
  menu->update = [](int n) {
    strCursorID = "MOVECURSOR";
    iCursorRotation = 3;
    return n < 2 ? 1 : 0;
  };
  strActiveState = "MENUSTATE";
  backend().MoveMouse(123, 45);
  app.Execute();
  const auto frame = backend().LastFrameCalls();
  ASSERT_GE(frame.size(), 2u);
  // The flip is logged as the frame's final call, so the entry before it is the last thing drawn.
  // Three quarter turns make 270 degrees.
  const DrawCall& pointer = frame[frame.size() - 2];
  EXPECT_EQ(pointer.kind, DrawCall::Kind::Image);
  EXPECT_FLOAT_EQ(pointer.x, 123.0f);
  EXPECT_FLOAT_EQ(pointer.y, 45.0f);
  EXPECT_FLOAT_EQ(pointer.rotation, 270.0f);
  EXPECT_EQ(frame.back().kind, DrawCall::Kind::Flip);
  EXPECT_EQ(frame.back().sync, kFlipVSync);
  // The pointer's rotation is drawing state that later drawing would inherit, so the loop has to
  // set it back.
  EXPECT_FLOAT_EQ(GetRotation(), 0.0f);
}

// The size, depth and rate are what must have opened. Depth 0 is a window and 32 is full screen.
struct ModeCase {
  const char* name;
  const char* settings;  // nullptr: no file
  int width, height, depth, hertz;
};

// Missing keys take defaults one by one, as in "full screen only". A value of 0 counts as missing
// too, and so does text that is no number: REFRESHRATE=abc still gives 60.
TEST_F(ShellTest, GraphicsModeComesFromTheSettingsFile) {
  const std::vector<ModeCase> cases = {
      {"no file", nullptr, 800, 600, 0, 60},
      {"full screen only", "FULLSCREEN=1\r\n", 800, 600, 32, 60},
      {"every key", "GRAPHICSWIDTH=1024\r\nGRAPHICSHEIGHT=768\r\nFULLSCREEN=0\r\nREFRESHRATE=75\r\n", 1024,
       768, 0, 75},
      {"zeros are defaults", "GRAPHICSWIDTH=0\r\nREFRESHRATE=abc\r\n", 800, 600, 0, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessBackend& b = InstallFreshHeadless();
    TempDir folder;
    TestApp app;
    app.strSettingsFile = folder.File("Settings.ini");
    if (c.settings) WriteWholeFile(app.strSettingsFile, c.settings);
    // No state has this name, so the loop ends at once and the run amounts to opening the
    // graphics.
    strActiveState = "NONE";
    app.Execute();
    EXPECT_EQ(b.GraphicsWidth(), c.width);
    EXPECT_EQ(b.GraphicsHeight(), c.height);
    EXPECT_EQ(b.GraphicsDepth(), c.depth);
    EXPECT_EQ(b.GraphicsHertz(), c.hertz);
    // A run without a settings file must not create one.
    EXPECT_EQ(std::filesystem::exists(app.strSettingsFile), c.settings != nullptr);
    EXPECT_NE(app.hWnd, 0);
  }
}

TEST_F(ShellTest, FailedInitShowsTheNoticeAndSkipsTheLoop) {
  app.init = [] { return 0; };
  AddState("MENUSTATE", "menu");
  strActiveState = "MENUSTATE";
  // Starts as success, so the check below fails if Execute returns instead of ending the program.
  int status = 0;
  try {
    app.Execute();
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  EXPECT_EQ(status, 1) << "a failed start-up ends the program with a failure status";
  EXPECT_TRUE(g_log.empty());
  // OnExit belongs to a program that got through its start-up; after a failed OnInit it is not
  // called.
  EXPECT_EQ(app.exits, 0);
  ASSERT_EQ(backend().Notices().size(), 1u);
  EXPECT_EQ(backend().Notices()[0], "Error occured during Init phase!");
  EXPECT_EQ(backend().DebugLines().back(), "Error occured on Init phase!");
}

TEST_F(ShellTest, MissingAudioOutputIsReportedOnceAndTheGameGoesOn) {
  backend().SetAudioAvailable(false);
  auto* menu = AddState("MENUSTATE", "menu");
  menu->update = [](int n) { return n < 2 ? 1 : 0; };
  strActiveState = "MENUSTATE";
  app.Execute();
  // Comparing the whole list proves that there was a single notice. The backend gives no reason
  // here, so the text has no parentheses; the next check shows the form with a reason.
  EXPECT_EQ(backend().Notices(),
            (std::vector<std::string>{"Failed to open the audio output... Sounds are now disabled!"}));
  EXPECT_EQ(AudioFailureNotice("No available audio device"),
            "Failed to open the audio output (No available audio device)... Sounds are now disabled!");
  EXPECT_EQ(menu->updates, 2);
}

TEST_F(ShellTest, RestartGraphicsUsesTheGlobalsAndKeepsFontAndBlend) {
  strActiveState = "NONE";
  app.Execute();
  const int opened = backend().OpenGraphicsCount();
  const FontHandle font = LoadFont("/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf", 20, true);
  // Skipping ends the test here, so on a machine without the font nothing about the restart is
  // checked.
  if (font == 0) GTEST_SKIP() << "the game's font is not installed";
  SetFont(font);
  // Set to something other than Alpha so that the last check can tell: the restart leaves the
  // blend at Alpha, not at the mode in force before it.
  SetBlend(BlendMode::Solid);
  iFullScreen = 1;
  iGraphicsWidth = 1024;
  iGraphicsHeight = 768;
  TAPP::RestartGraphics();
  EXPECT_EQ(backend().OpenGraphicsCount(), opened + 1);
  EXPECT_EQ(backend().GraphicsDepth(), 32);
  EXPECT_EQ(backend().GraphicsWidth(), 1024);
  EXPECT_EQ(GetFont(), font);
  EXPECT_EQ(GetBlend(), BlendMode::Alpha);
}

struct FallbackCase {
  const char* name;
  const char* settings;
  int largestWidth, largestHeight;  // what the backend can open (-1: anything)
  int width, height, depth;         // what opened
};

// The fallback is a window even when the file asks for full screen, hence depth 0 in the first
// three cases. A size equal to the backend's limit still opens, as 1024 by 768 does in the last.
TEST_F(ShellTest, AModeThatCannotOpenFallsBackToAnEightHundredBySixHundredWindow) {
  const std::vector<FallbackCase> cases = {
      {"negative width", "GRAPHICSWIDTH=-5\r\n", -1, -1, 800, 600, 0},
      {"width beyond any screen", "GRAPHICSWIDTH=100000\r\nFULLSCREEN=1\r\n", -1, -1, 800, 600, 0},
      {"a size the backend refuses", "GRAPHICSWIDTH=1920\r\nGRAPHICSHEIGHT=1080\r\nFULLSCREEN=1\r\n", 1024,
       768, 800, 600, 0},
      {"a size that opens stays", "GRAPHICSWIDTH=1024\r\nGRAPHICSHEIGHT=768\r\n", 1024, 768, 1024, 768, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessBackend& b = InstallFreshHeadless();
    b.SetLargestGraphics(c.largestWidth, c.largestHeight);
    TempDir folder;
    TestApp shell;
    shell.strSettingsFile = folder.File("Settings.ini");
    WriteWholeFile(shell.strSettingsFile, c.settings);
    strActiveState = "NONE";
    EXPECT_EQ(shell.Execute(), 0);
    EXPECT_TRUE(b.GraphicsOpen());
    EXPECT_EQ(b.GraphicsWidth(), c.width);
    EXPECT_EQ(b.GraphicsHeight(), c.height);
    EXPECT_EQ(b.GraphicsDepth(), c.depth);
    EXPECT_EQ(iGraphicsWidth, c.width) << "the layout follows the mode that opened";
    // Falling back is part of one start-up: OnInit runs once and the player sees no notice.
    EXPECT_EQ(shell.inits, 1);
    EXPECT_TRUE(b.Notices().empty());
    EXPECT_EQ(ReadFileText(shell.strSettingsFile), c.settings) << "the settings are left as they were";
  }
}

TEST_F(ShellTest, NoWindowAtAllTellsThePlayerAndEndsWithStatusOne) {
  // With nothing allowed to open, the 800 by 600 fallback fails as well. That comes before OnInit,
  // so inits stays at 0.
  backend().SetLargestGraphics(0, 0);
  AddState("MENUSTATE", "menu");
  strActiveState = "MENUSTATE";
  try {
    app.Execute();
    FAIL() << "the game went on without a window";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 1);
  }
  EXPECT_EQ(backend().Notices(), std::vector<std::string>{"Could not open the game's window!"});
  EXPECT_EQ(app.inits, 0);
  EXPECT_TRUE(g_log.empty());
}

TEST_F(ShellTest, FullScreenKeySwitchesTheModeAndStoresItAsTheMenuDoes) {
  auto* menu = AddState("MENUSTATE", "menu");
  std::vector<int> depths;
  menu->update = [&](int n) {
    depths.push_back(backend().GraphicsDepth());
    if (n == 2 || n == 4) backend().RequestFullScreenToggle();
    return n < 6 ? 1 : 0;
  };
  strActiveState = "MENUSTATE";
  app.Execute();
  // The request of the second update is taken at the end of that frame.
  EXPECT_EQ(depths, (std::vector<int>{0, 0, 32, 32, 0, 0}));
  // One opening at the start and one for each of the two switches. The second switch returns to a
  // window, so the stored value ends at 0.
  EXPECT_EQ(backend().OpenGraphicsCount(), 3);
  EXPECT_EQ(iFullScreen, 0);
  EXPECT_EQ(ReadSettingString(app.strSettingsFile, "FULLSCREEN"), "0");
  EXPECT_EQ(GetBlend(), BlendMode::Alpha);
}

TEST_F(ShellTest, TheWindowKeepsItsSizeBetweenRuns) {
  auto* menu = AddState("MENUSTATE", "menu");
  menu->update = [](int n) { return n < 2 ? 1 : 0; };
  strActiveState = "MENUSTATE";
  app.Execute();
  EXPECT_FALSE(std::filesystem::exists(app.strSettingsFile)) << "an untouched window stores nothing";

  // The second run reuses the registered state with a new script. The maximised size of 1600 by
  // 1000 must not replace 1000 by 700, which is the size to return to when the window is restored.
  menu->update = [&](int n) {
    if (n == 1) backend().ResizeWindow(1000, 700, false);
    if (n == 2) backend().ResizeWindow(1600, 1000, true);  // maximised: the window's own size stays
    return n < 3 ? 1 : 0;
  };
  // The script tells its steps apart by the count, which would otherwise go on from the first
  // run's 2 and skip both resizes.
  menu->updates = 0;
  app.Execute();
  EXPECT_EQ(ReadFileText(app.strSettingsFile),
            "WINDOWWIDTH=1000\r\nWINDOWHEIGHT=700\r\nWINDOWMAXIMIZED=1\r\n");

  // The next run opens at that size, maximised, with the same graphics.
  HeadlessBackend& next = InstallFreshHeadless();
  UseCheckoutDataPaths();
  AddState("MENUSTATE", "menu")->update = [](int) { return 0; };
  strActiveState = "MENUSTATE";
  app.Execute();
  EXPECT_EQ(next.OpenedWindowWidth(), 1000);
  EXPECT_EQ(next.OpenedWindowHeight(), 700);
  EXPECT_TRUE(next.OpenedMaximised());
  // Window size and graphics size are separate settings: a 1000 by 700 window still shows 800 by
  // 600 graphics.
  EXPECT_EQ(next.GraphicsWidth(), 800);

  // A broken stored size is ignored: the window takes the graphics size.
  WriteWholeFile(app.strSettingsFile, "WINDOWWIDTH=-3\r\nWINDOWHEIGHT=99999\r\n");
  HeadlessBackend& third = InstallFreshHeadless();
  UseCheckoutDataPaths();
  AddState("MENUSTATE", "menu")->update = [](int) { return 0; };
  strActiveState = "MENUSTATE";
  app.Execute();
  EXPECT_EQ(third.OpenedWindowWidth(), 800);
  EXPECT_EQ(third.OpenedWindowHeight(), 600);
}

}  // namespace
