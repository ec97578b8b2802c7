// The player's first hour: menus, lists and play by keyboard alone or pad
// alone, and the mends of what a new player met first.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/settings.h"
#include "levels/hiscore.h"
#include "screens/level_pack_selection.h"
#include "screens/level_selection.h"
#include "screens/test_state.h"
#include "support/screen_fixture.h"

namespace {

// Four steps right: a crystal on the way, the key at the end.
const char* const kWalkLevel = R"(StartText=Walk|Four steps right.||Then the door.|
#######
#P.*.K#
#######
)";

// Each test starts on the main page with two levels of the same content, and with the pointer off
// the buttons, so that a highlighted button comes from the key focus until a test moves the mouse.
class KeyboardTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    WriteLevel("Tibbit Glenrow 2", "01 Walk", kWalkLevel);
    WriteLevel("Tibbit Glenrow 2", "02 Walk again", kWalkLevel);
    CreateStates();
    strActiveState = "MENUSTATE";
    backend().MoveMouse(5, 5);  // on no button
    Frame();
  }
  // Taps a key, then lets any transition end.
  void Press(int key) {
    // The extra frame after the fade draws the screen the key led to, which is what HoveredAt and
    // Drawn then look at.
    Tap(key);
    SettleFade();
    Frame();
  }
  // A pad button pressed and released within one frame.
  void Pad(int key) {
    InputFrame frame;
    frame.keysHit = {key};
    backend().QueueInput(frame);
    Frame();
    SettleFade();
    Frame();
  }
  // The button slot drawn hovered in the last frame at (x, y)'s row.
  bool HoveredAt(float y) {
    // Goes by the y of the hover image alone. The buttons checked here stand 50 apart: 200 for
    // PLAY!, 300 for OPTIONS.
    for (const auto& call : ImageDraws("Media/Graphics/GUI/Button_Hoover.png"))
      if (call.y == y) return true;
    return false;
  }
  // Twenty frames let the step end before the next key or check; no fade is waited for, unlike in
  // Press.
  void Walk(int key) {
    backend().TapKey(key);
    Frames(20);
  }
};

TEST_F(KeyboardTest, InfoBoxDrawsTheTextWithoutItsSeparators) {
  Press(vk::Down);
  Press(vk::Enter);  // PLAY!
  ASSERT_EQ(strActiveState, "LEVELSELECTION");
  Press(vk::Enter);  // the first level, focused on arrival
  ASSERT_EQ(strActiveState, "TESTSTATE");
  ASSERT_EQ(iShowInfo, 1);
  EXPECT_EQ(strInfoLines[0], "Walk|") << "the lines keep their content";
  EXPECT_EQ(strInfoLines[2], "|");
  std::vector<std::string> drawn;
  // Only text from y 50 up to 500 counts as the box's own. The start text has four lines, and the
  // empty third one draws nothing, so three are left.
  for (const auto& call : Texts())
    if (call.y >= 50.0f && call.y < 500.0f) drawn.push_back(call.text);
  EXPECT_EQ(drawn, (std::vector<std::string>{"Walk", "Four steps right.", "Then the door."}));
  for (const auto& call : Texts()) EXPECT_EQ(call.text.find('|'), std::string::npos) << call.text;
}

TEST_F(KeyboardTest, EnterLeftOverFromTheMenuDoesNotCloseTheInfoBox) {
  // Enter where it does nothing (no focus yet), then the level by mouse.
  backend().TapKey(vk::Enter);
  ClickAt(400, 200);  // PLAY!
  ASSERT_EQ(strActiveState, "LEVELSELECTION");
  SettleFade();
  // TapKey, unlike Press, runs no frames to settle, so the click that opens the level follows
  // right behind the Enter.
  backend().TapKey(vk::Enter);
  ClickAt(200, 160);
  ASSERT_EQ(strActiveState, "TESTSTATE");
  Frames(3);
  EXPECT_EQ(iShowInfo, 1) << "the lesson stays until the player closes it";
}

TEST_F(KeyboardTest, AWholeLevelAndBackByKeysAlone) {
  Press(vk::Down);
  EXPECT_TRUE(HoveredAt(200.0f)) << "Down focuses PLAY!";
  Press(vk::Enter);
  ASSERT_EQ(strActiveState, "LEVELSELECTION");
  EXPECT_EQ(iHoverLevel, 0) << "the panel follows the focus";
  Press(vk::Down);
  EXPECT_EQ(iHoverLevel, 1);
  Press(vk::Up);
  Press(vk::Space);
  ASSERT_EQ(strActiveState, "TESTSTATE");
  ASSERT_EQ(iShowInfo, 1);
  Press(vk::Enter);
  ASSERT_EQ(iShowInfo, 0);
  // Arrows walk in play; Esc pauses and resumes.
  Walk(vk::Right);
  EXPECT_EQ(iMovesMade, 1);
  Press(vk::Escape);
  // iPaused is 1 while paused and -1 after resuming, so testing it for nonzero would not tell the
  // two apart.
  ASSERT_EQ(iPaused, 1);
  EXPECT_TRUE(HoveredAt(350.0f)) << "the pause menu opens on RETURN TO GAME";
  EXPECT_TRUE(Drawn("Esc: menu \xB7 Backspace: undo \xB7 Y: redo \xB7 H: hint \xB7 R: restart"));
  // The focus moves top to bottom: ... HINT, RETURN TO GAME, WATCH SOLUTION.
  Press(vk::Down);
  EXPECT_TRUE(HoveredAt(400.0f)) << "WATCH SOLUTION below RETURN TO GAME";
  Press(vk::Up);
  Press(vk::Up);
  EXPECT_TRUE(HoveredAt(300.0f)) << "HINT above RETURN TO GAME";
  Press(vk::Down);
  EXPECT_TRUE(HoveredAt(350.0f));
  Press(vk::Enter);
  ASSERT_EQ(iPaused, -1);
  // The step made before the pause still counts: 1 + 3 = 4 steps take the player from P onto the
  // key, and 4 is the best stored below.
  for (int i = 0; i < 3; ++i) Walk(vk::Right);
  ASSERT_EQ(iLevelCompleted, 1);
  Press(vk::Enter);
  EXPECT_EQ(strActiveState, "LEVELSELECTION");
  EXPECT_EQ(ReadHiscoreText("Tibbit Glenrow 2", "01 Walk"), "4");
  Press(vk::Escape);
  EXPECT_EQ(strActiveState, "MENUSTATE");
}

TEST_F(KeyboardTest, EveryOptionByKeysAndEscGoesBackAPage) {
  // Nothing has the focus at first, so the first Down lands on PLAY! and the third on OPTIONS.
  for (int i = 0; i < 3; ++i) Press(vk::Down);  // PLAY!, SELECT LEVELPACK, OPTIONS
  Press(vk::Enter);
  ASSERT_EQ(strMenuPage, "OPTIONS");
  Press(vk::Enter);  // SOUNDS, focused on arrival
  ASSERT_EQ(strMenuPage, "SOUNDS");
  Press(vk::Down);
  Press(vk::Enter);  // OFF
  EXPECT_EQ(strMenuPage, "OPTIONS");
  EXPECT_EQ(ReadSettingString("Settings.ini", "SOUNDS"), "0");
  // A choice leads back to OPTIONS with the focus still on SOUNDS, so Enter reopens that page. It
  // opens on ON although OFF is the current choice, which is why the next Enter stores 1.
  Press(vk::Enter);  // SOUNDS again
  Press(vk::Enter);  // ON
  EXPECT_EQ(ReadSettingString("Settings.ini", "SOUNDS"), "1");
  Press(vk::Tab);  // DISPLAYMODE
  Press(vk::Enter);
  ASSERT_EQ(strMenuPage, "DISPLAYMODE");
  Press(vk::Escape);
  EXPECT_EQ(strMenuPage, "OPTIONS");
  Press(vk::Escape);
  EXPECT_EQ(strMenuPage, "MAIN");
  Press(vk::Escape);
  EXPECT_EQ(strMenuPage, "MAIN") << "the main page has no page before it";
  EXPECT_EQ(strActiveState, "MENUSTATE");
}

TEST_F(KeyboardTest, FullScreenWorksWithoutASettingsFile) {
  ASSERT_FALSE(std::filesystem::exists("Settings.ini"));
  strMenuPage = "DISPLAYMODE";
  Frame();
  ClickAt(400, 250);  // FULLSCREEN
  // The file did not exist at the start, so the choice itself has to create it.
  EXPECT_EQ(ReadSettingString("Settings.ini", "FULLSCREEN"), "1");
  EXPECT_EQ(iFullScreen, 1);
  EXPECT_EQ(backend().GraphicsDepth(), 32);
  // Naming the page again keeps the second click independent of where the first choice left the
  // menu.
  strMenuPage = "DISPLAYMODE";
  Frame();
  ClickAt(400, 200);  // WINDOWED
  EXPECT_EQ(ReadSettingString("Settings.ini", "FULLSCREEN"), "0");
  EXPECT_EQ(iFullScreen, 0);
}

TEST_F(KeyboardTest, OptionPagesMarkTheCurrentChoice) {
  struct Case {
    const char* page;
    int soundsOn;
    int fullScreen;
    float markedY;
    std::size_t buttons;  // the choices, and on SOUNDS the volume and BACK
  };
  const Case cases[] = {{"SOUNDS", 1, 0, 200.0f, 4},
                        {"SOUNDS", 0, 0, 250.0f, 4},
                        {"DISPLAYMODE", 1, 0, 200.0f, 2},
                        {"DISPLAYMODE", 1, 1, 250.0f, 2}};
  for (const auto& c : cases) {
    strMenuPage = c.page;
    SoundBank.iSoundsOn = c.soundsOn;
    iFullScreen = c.fullScreen;
    Frame();
    std::vector<float> marks;
    // A mark is known by its width of 12 alone. Adding 6 to its top gives the y of its button, so
    // a mark at 194 stands for 200; comparing the whole list also demands that there is exactly
    // one.
    for (const auto& call : backend().DrawLog())
      if (call.kind == DrawCall::Kind::Rect && call.width == 12.0f) marks.push_back(call.y + 6.0f);
    EXPECT_EQ(marks, std::vector<float>{c.markedY}) << c.page << " " << c.soundsOn << c.fullScreen;
    // The buttons keep their places.
    EXPECT_EQ(ImageDraws("Media/Graphics/GUI/Button_Idle.png").size() +
                  ImageDraws("Media/Graphics/GUI/Button_Hoover.png").size(),
              c.buttons);
  }
}

TEST_F(KeyboardTest, ListPagesTurnByKeysAndWheelAndThePanelForgetsOtherPages) {
  // With the fixture's two levels this makes 17 entries. At eight to a page they fill pages 1 and
  // 2 and leave one entry on page 3.
  for (int i = 3; i <= 17; ++i)
    WriteLevel("Tibbit Glenrow 2", (i < 10 ? "0" : "") + std::to_string(i) + " L", "#PK#\n");
  // The new levels were written after CreateStates, so the pack is read again.
  TLEVELSELECTION::LoadLevelPack();
  strActiveState = "LEVELSELECTION";
  // Rows are 42 apart from y 160, so this is row 2. The same row on page 2 is entry 8 + 2 = 10.
  Hover(200, 160 + 42 * 2);
  EXPECT_EQ(iHoverLevel, 2);
  Press(vk::Right);
  EXPECT_EQ(iLevelPage, 2);
  EXPECT_EQ(iHoverLevel, 10) << "the entry under the pointer";
  // Off the rows, so that after the page turn no entry is under the pointer and the old 10 has to
  // become -1.
  backend().MoveMouse(700, 550);
  Press(vk::Left);
  EXPECT_EQ(iLevelPage, 1);
  EXPECT_EQ(iHoverLevel, -1) << "no entry of another page in the panel";
  Press(vk::Right);
  Press(vk::PageDown);
  EXPECT_EQ(iLevelPage, 3);
  Press(vk::PageDown);
  EXPECT_EQ(iLevelPage, 3) << "no page after the last";
  Press(vk::Left);
  EXPECT_EQ(iLevelPage, 2);
  // A positive turn goes a page back, a negative one a page forward.
  backend().TurnWheel(1);
  Frame();
  EXPECT_EQ(iLevelPage, 1);
  backend().TurnWheel(-1);
  Frame();
  EXPECT_EQ(iLevelPage, 2);
}

TEST_F(KeyboardTest, PanelShowsNoEntryOfThePackBefore) {
  WriteLevel("Other", "Z One", "#PK#\n");
  WriteLevel("Other", "Z Two", "#PK#\n");
  TLEVELPACKSELECTION::LoadLevelPack();
  strActiveState = "LEVELSELECTION";
  // The second row, entry 1. "Other" has an entry 1 as well, so a leftover index would still be in
  // range there and show a level.
  Hover(200, 202);
  ASSERT_EQ(iHoverLevel, 1);
  strActiveState = "LEVELPACKSELECTION";
  Frame();
  ClickAt(200, 160);  // "Other"
  ASSERT_EQ(strCurrentPack, "Other");
  SettleFade();
  // The click left the pointer at a height where the level list has its first row; it has to move
  // away before that list's first frame, or entry 0 would be hovered.
  backend().MoveMouse(700, 550);
  strActiveState = "LEVELSELECTION";
  Frame();
  EXPECT_EQ(iHoverLevel, -1);
  std::optional<std::string> name;
  // The panel writes the level's name at y 150; any text found there is kept for the failure
  // message.
  for (const auto& call : Texts())
    if (call.y == 150.0f) name = call.text;
  EXPECT_FALSE(name.has_value()) << "the panel shows nothing, not a level of the pack before: "
                                 << name.value_or("");
}

TEST_F(KeyboardTest, EscLeavesTheListsAndTheMouseTakesTheFocusBack) {
  for (const char* screen : {"LEVELSELECTION", "LEVELPACKSELECTION"}) {
    strActiveState = screen;
    Frame();
    Press(vk::Escape);
    EXPECT_EQ(strActiveState, "MENUSTATE") << screen;
  }
  Press(vk::Down);
  EXPECT_TRUE(HoveredAt(200.0f));
  Hover(400, 300);  // OPTIONS under the pointer
  Frame();
  EXPECT_FALSE(HoveredAt(200.0f)) << "a moving mouse takes the focus";
  EXPECT_TRUE(HoveredAt(300.0f));
  // The pointer rests on OPTIONS, but Enter acts on the key focus only, so the page stays MAIN.
  backend().TapKey(vk::Enter);
  Frame();
  EXPECT_EQ(strMenuPage, "MAIN") << "Enter presses nothing without a focus";
}

TEST_F(KeyboardTest, ALevelPlayedAndPausedByPadAlone) {
  Pad(vk::PadDPadDown);
  Pad(vk::PadA);  // PLAY!
  ASSERT_EQ(strActiveState, "LEVELSELECTION");
  Pad(vk::PadRightShoulder);
  // Two levels fit on one page of eight, so the shoulder button has nowhere to turn.
  EXPECT_EQ(iLevelPage, 1) << "one page only";
  Pad(vk::PadA);
  ASSERT_EQ(strActiveState, "TESTSTATE");
  Pad(vk::PadA);  // closes the info box
  ASSERT_EQ(iShowInfo, 0);
  // The stick walks; B undoes; Start pauses and B resumes.
  InputFrame stick;
  stick.keysHit = {vk::PadStickRight};
  backend().QueueInput(stick);
  Frames(20);
  EXPECT_EQ(iMovesMade, 1);
  Pad(vk::PadB);
  Frames(20);
  EXPECT_EQ(iMovesMade, 0);
  Pad(vk::PadStart);
  ASSERT_EQ(iPaused, 1);
  // What B does depends on the state: it undoes in play, resumes from the pause and, further down,
  // leaves the list for the menu.
  Pad(vk::PadB);
  ASSERT_EQ(iPaused, -1);
  // The undo took the count back to 0, so all four steps are needed here, not three as in the
  // keyboard run.
  for (int i = 0; i < 4; ++i) {
    backend().QueueInput(stick);
    Frames(20);
  }
  ASSERT_EQ(iLevelCompleted, 1);
  Pad(vk::PadA);
  EXPECT_EQ(strActiveState, "LEVELSELECTION");
  Pad(vk::PadB);
  EXPECT_EQ(strActiveState, "MENUSTATE");
}

TEST_F(KeyboardTest, PadBackRestartsLikeR) {
  ClickAt(400, 200);
  SettleFade();
  // y 202 is the second row, 160 + 42, so this run plays "02 Walk again".
  ClickAt(200, 202);
  SettleFade();
  Tap(vk::Enter);
  ASSERT_EQ(iShowInfo, 0);
  Walk(vk::Right);
  ASSERT_EQ(iMovesMade, 1);
  Pad(vk::PadBack);
  SettleFade();
  EXPECT_EQ(iMovesMade, 0);
  EXPECT_EQ(iShowInfo, 0) << "a restart keeps the info box shut";
}

}  // namespace
