/*
 * Plays small levels through the whole screen loop and checks what a player would see and what is
 * left on disk. Each TestStateTest starts in the level selection, clicks a row to enter TESTSTATE,
 * then sends keys and clicks frame by frame. The results are read from the game's global counters,
 * the recorded draw calls and the hiscore file. ShowInfoTest skips all that and calls the text
 * splitter directly. Since the state is global, a step depends on what earlier ones left: a fade
 * must have ended and an info box must be closed before the player can walk.
 */
#include "screens/test_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "app/settings.h"
#include "levels/hiscore.h"
#include "support/screen_fixture.h"

namespace {

// Four steps right: a crystal on the way, the key at the end.
const char* const kWalkLevel = R"(StartText=Walk|Four steps right.|
#######
#P.*.K#
#######
)";

// The same board as kWalkLevel but without a StartText line, so play begins at once and no info
// box has to be closed first.
const char* const kNoInfoLevel = R"(#######
#P.*.K#
#######
)";

class TestStateTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // Both files are written before CreateStates so that the selection lists them as rows 0 and 1.
    // A test that adds a file later has to call TLEVELSELECTION::LoadLevelPack itself.
    WriteLevel("Tibbit Glenrow 2", "01 Walk", kWalkLevel);
    WriteLevel("Tibbit Glenrow 2", "02 Quiet", kNoInfoLevel);
    CreateStates();
    strActiveState = "LEVELSELECTION";
    Frame();
  }

  // Starts the level of row `row` from the level selection and lets the fade end.
  void StartLevel(int row) {
    // A failed ASSERT in a helper leaves just the helper, and the test goes on; the first failure
    // reported is therefore the one to look at.
    ASSERT_EQ(strActiveState, "LEVELSELECTION");
    // Rows are 42 pixels apart from y = 160, so row 1 is clicked at y = 202.
    ClickAt(200, 160 + 42 * row);
    ASSERT_EQ(strActiveState, "TESTSTATE");
    backend().MoveMouse(780, 20);  // off the walk zones and every button
    SettleFade();
  }
  // One step covers 40 pixels and takes several frames; the 20 frames let it finish, so the next
  // key meets a player at rest.
  void Step(int key) {
    Tap(key);
    Frames(20);
  }
  void CloseInfo() {
    Tap(vk::Enter);
    ASSERT_EQ(iShowInfo, 0);
  }
  // The player is always the last object.
  float PlayerX() const { return liGameObjects.back()->fXPos; }
  // The player stands in column 1 and the key in column 5, hence four steps, with the crystal
  // picked up on the second. The info box must be closed, or the keys move nothing.
  void WalkToTheKey() {
    for (int i = 0; i < 4; ++i) Step(vk::Right);
  }
  // Reads the file on disk, not the list in memory, so it tells a stored best from one merely
  // earned. It gives an empty string when there is none.
  std::string StoredBest(const std::string& level) { return ReadHiscoreText("Tibbit Glenrow 2", level); }
};

TEST_F(TestStateTest, InfoBoxHoldsThePlayerAndIgnoresPauseKeys) {
  StartLevel(0);
  ASSERT_EQ(iShowInfo, 1);
  EXPECT_EQ(strInfoLines[0], "Walk|");
  EXPECT_EQ(strInfoLines[1], "Four steps right.|");
  EXPECT_EQ(strInfoLines[2], "|");
  const float startX = PlayerX();
  Step(vk::Right);
  EXPECT_EQ(PlayerX(), startX) << "nothing moves behind the info box";
  EXPECT_EQ(iMovesMade, 0);
  Tap(vk::Escape);
  // iPaused switches between -1 and 1, so "not paused" is -1 and a test for zero would be wrong.
  EXPECT_EQ(iPaused, -1);
  ClickAt(650, 585);
  EXPECT_EQ(iPaused, -1) << "MENU does nothing while the info box shows";
  EXPECT_EQ(iShowInfo, 1);

  // The info box is drawn with its first line in yellow.
  backend().MoveMouse(780, 20);
  Frame();
  const DrawCall* first = FindText("Walk");
  ASSERT_NE(first, nullptr);
  // Blue tells the two colours apart: 100 in the yellow first line, 255 in the line below it.
  EXPECT_EQ(first->color.b, 100);
  EXPECT_EQ(first->y, 50.0f);
  const DrawCall* second = FindText("Four steps right.");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->y, 80.0f);
  EXPECT_EQ(second->color.b, 255);
  EXPECT_TRUE(Drawn("CONTINUE"));

  SoundBank.iSoundsOn = 1;
  SoundsPlayed();
  Tap(vk::Enter);
  EXPECT_EQ(iShowInfo, 0);
  EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"Media/Sounds/Button_Select.wav"});
  // The same key that did nothing before now moves the player, which proves the box was what held
  // him and not a wall.
  Step(vk::Right);
  EXPECT_EQ(PlayerX(), startX + 40.0f);
  EXPECT_EQ(iMovesMade, 1);
}

TEST_F(TestStateTest, InfoBoxClosesWithItsContinueButton) {
  StartLevel(0);
  ASSERT_EQ(iShowInfo, 1);
  ClickAt(400, 525);
  EXPECT_EQ(iShowInfo, 0);
  EXPECT_EQ(strActiveState, "TESTSTATE");
}

TEST_F(TestStateTest, EmptyStartTextStartsWithoutTheInfoBox) {
  StartLevel(1);
  EXPECT_EQ(iShowInfo, 0);
  EXPECT_EQ(strCurrentLevelFile, "Media/Levels/Tibbit Glenrow 2/02 Quiet");
  EXPECT_EQ(iCurrentLevel, 1);
}

TEST_F(TestStateTest, RRestartsFromEverySituation) {
  StartLevel(0);
  const float startX = PlayerX();
  // Info box: the level restarts, the box stays open.
  Tap('R');
  EXPECT_EQ(iShowInfo, 1);
  // StartLevel let the first fade end, so an active fade here can come only from the restart.
  // Without this check an ignored R would pass too, as the box is open either way.
  EXPECT_EQ(iFadeActive, 1);
  CloseInfo();
  // Playing.
  Step(vk::Right);
  ASSERT_EQ(iMovesMade, 1);
  Tap('R');
  EXPECT_EQ(iMovesMade, 0);
  EXPECT_EQ(PlayerX(), startX);
  // Paused: only the button restarts (R is not read while paused).
  Step(vk::Right);
  Tap(vk::Escape);
  ASSERT_EQ(iPaused, 1);
  Tap('R');
  // This is the step made after the previous restart. It shows that R was ignored and also that
  // restarting during play did not bring the info box back, since the step counted.
  EXPECT_EQ(iMovesMade, 1);
  ClickAt(400, 200);
  EXPECT_EQ(iPaused, -1);
  EXPECT_EQ(iMovesMade, 0);
  EXPECT_EQ(PlayerX(), startX);
  // Completed: R drops the unsaved best.
  backend().MoveMouse(780, 20);
  WalkToTheKey();
  Frame();
  ASSERT_EQ(iLevelCompleted, 1);
  ASSERT_EQ(iNewHiscore, 1);
  Tap('R');
  EXPECT_EQ(iLevelCompleted, 0);
  EXPECT_EQ(iNewHiscore, 0);
  EXPECT_EQ(iMovesMade, 0);
  EXPECT_EQ(strActiveState, "TESTSTATE");
  EXPECT_EQ(StoredBest("01 Walk"), "") << "a restart stores no best";
  EXPECT_FALSE(std::filesystem::exists(HiscoreFile("Tibbit Glenrow 2")));
}

TEST_F(TestStateTest, EscAndMenuTogglePauseWhilePlaying) {
  StartLevel(1);
  Tap(vk::Escape);
  EXPECT_EQ(iPaused, 1);
  const float cloud = fCloudOffset;
  const float startX = PlayerX();
  Step(vk::Right);
  EXPECT_EQ(PlayerX(), startX) << "nothing moves while paused";
  EXPECT_EQ(fCloudOffset, cloud) << "the clouds stand still while paused";
  EXPECT_TRUE(Drawn("-Game Paused-"));
  EXPECT_TRUE(Drawn("RESTART LEVEL"));
  EXPECT_TRUE(Drawn("QUIT TO MENU"));
  EXPECT_TRUE(Drawn("RETURN TO GAME"));
  Tap(vk::Escape);
  EXPECT_EQ(iPaused, -1);
  ClickAt(650, 585);
  EXPECT_EQ(iPaused, 1);
  ClickAt(650, 585);
  EXPECT_EQ(iPaused, -1);
  ClickAt(650, 585);
  ClickAt(400, 350);
  EXPECT_EQ(iPaused, -1) << "RETURN TO GAME";
  backend().MoveMouse(780, 20);
  Frame();
  EXPECT_FALSE(Drawn("-Game Paused-"));
}

TEST_F(TestStateTest, QuitToMenuLeadsToTheLevelSelection) {
  StartLevel(1);
  // A step is made first so that the zero checked at the end is a reset and not the starting
  // value.
  Step(vk::Right);
  Tap(vk::Escape);
  ClickAt(400, 250);
  EXPECT_EQ(strActiveState, "LEVELSELECTION");
  EXPECT_EQ(iPaused, -1);
  EXPECT_TRUE(liGameObjects.empty());
  EXPECT_EQ(iMovesMade, 0);
}

TEST_F(TestStateTest, CompletionOnKeysAloneAndNoBestWithoutEveryCrystal) {
  WriteLevel("Tibbit Glenrow 2", "03 Skip", R"(#####
#.*.#
#P.K#
#####
)");
  // Reads the pack again so that the new file appears as row 2.
  TLEVELSELECTION::LoadLevelPack();
  StartLevel(2);
  // The key is two steps to the right and the crystal lies in the row above, so this path finishes
  // the level without touching it.
  Step(vk::Right);
  Step(vk::Right);
  Frame();
  ASSERT_EQ(iKeysCollected, 1);
  EXPECT_EQ(iCrystalsCollected, 0);
  EXPECT_EQ(iLevelCompleted, 1);
  EXPECT_EQ(iNewHiscore, 0);
  EXPECT_FALSE(Drawn("NEW HISCORE!"));
  // Each figure: its label and, on the same line, its value.
  for (const auto& figure :
       {std::pair<std::string, std::string>{"Crystals Collected. . . . . . . . . . . .", "0 of 1"},
        {"Moves Made. . . . . . . . . . . . . . . .", "2"}}) {
    const std::string& label = figure.first;
    const std::string& value = figure.second;
    const std::vector<DrawCall> texts = Texts();
    std::optional<float> y;
    for (const auto& call : texts)
      if (call.text.rfind(label, 0) == 0) y = call.y;
    // Stops before y is read below if the label was not drawn.
    ASSERT_TRUE(y.has_value()) << label;
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&y, want = value](const DrawCall& call) {
      return call.text == want && call.y == *y;
    })) << value;
  }
  Tap(vk::Space);
  EXPECT_EQ(strActiveState, "LEVELSELECTION");
  EXPECT_FALSE(std::filesystem::exists(HiscoreFile("Tibbit Glenrow 2")));
}

// A file without a key holds no level: it would be over in its first frame
// and store a best of 0 moves. It is not started; the player is told.
TEST_F(TestStateTest, LevelWithoutKeysIsNotStarted) {
  WriteLevel("Tibbit Glenrow 2", "00 Nothing", "#P#\n");
  TLEVELSELECTION::LoadLevelPack();
  ASSERT_EQ(strActiveState, "LEVELSELECTION");
  // Clicked directly because StartLevel would insist on reaching TESTSTATE. The name "00 Nothing"
  // sorts first, which puts it in row 0.
  ClickAt(200, 160);
  EXPECT_EQ(strActiveState, "LEVELSELECTION");
  EXPECT_EQ(iLevelCompleted, 0);
  EXPECT_EQ(
      backend().Notices(),
      std::vector<std::string>{"The file 'Media/Levels/Tibbit Glenrow 2/00 Nothing' holds no level: it has "
                               "no key to collect"});
}

TEST_F(TestStateTest, EscAndMenuDoNothingOnTheCompletionScreen) {
  StartLevel(1);
  WalkToTheKey();
  Frame();
  ASSERT_EQ(iLevelCompleted, 1);
  Tap(vk::Escape);
  ClickAt(650, 585);
  EXPECT_EQ(iPaused, -1);
  EXPECT_EQ(iLevelCompleted, 1);
  EXPECT_EQ(strActiveState, "TESTSTATE");
  backend().MoveMouse(780, 20);
  Frame();
  EXPECT_TRUE(Drawn("NEW HISCORE!"));
  EXPECT_EQ(ImageDraws("Media/Graphics/GUI/LevelCompleted.png").size(), 1u);
}

TEST_F(TestStateTest, BestIsWrittenOnContinueAndShownInTheSelection) {
  StartLevel(1);
  WalkToTheKey();
  Frame();
  ASSERT_EQ(iNewHiscore, 1);
  EXPECT_EQ(StoredBest("02 Quiet"), "") << "nothing is written before CONTINUE";
  ClickAt(400, 525);
  EXPECT_EQ(strActiveState, "LEVELSELECTION");
  // Compared as whole bytes, so the CRLF ending and the absence of other entries are checked as
  // well.
  EXPECT_EQ(ReadFileText(HiscoreFile("Tibbit Glenrow 2")), "02 Quiet=4\r\n");
  EXPECT_EQ(strLevelHiscores[1], "4");
  EXPECT_TRUE(liGameObjects.empty());
  EXPECT_EQ(iLevelCompleted, 0);
  EXPECT_EQ(iNewHiscore, 0);
}

// A best that cannot be written (a plain file where the hiscore folder
// belongs: no folder can be made, whoever runs the game) is told, kept for
// the run and shown in the list; the file in the way is left as it was.
TEST_F(TestStateTest, UnstorableBestIsToldKeptAndShown) {
  std::filesystem::create_directories("Media");
  WriteWholeFile("Media/Hiscores", "in the way");
  StartLevel(1);
  WalkToTheKey();
  Frame();
  ASSERT_EQ(iNewHiscore, 1);
  // Up is pressed before the click that leads to the notice, so the KeyHit check below can show
  // that the press was dropped.
  backend().PressKey(vk::Up);
  ClickAt(400, 525);
  EXPECT_EQ(strActiveState, "LEVELSELECTION");
  ASSERT_EQ(backend().Notices().size(), 1u);
  // Compares just the start of the message; the rest of the path is left open.
  EXPECT_EQ(backend().Notices()[0].rfind(
                "Could not save your best score: cannot make the folder Media/Hiscores/", 0),
            0u)
      << backend().Notices()[0];
  EXPECT_EQ(KeyHit(vk::Up), 0) << "no key pressed before the notice acts after it";
  EXPECT_EQ(strLevelHiscores[1], "4");
  EXPECT_EQ(ReadFileText("Media/Hiscores"), "in the way");
  // The kept best counts: the same moves again are no new best.
  SettleFade();
  StartLevel(1);
  WalkToTheKey();
  Frame();
  ASSERT_EQ(iLevelCompleted, 1);
  EXPECT_EQ(iNewHiscore, 0);
}

TEST_F(TestStateTest, NewBestOnlyWithStrictlyFewerMoves) {
  struct Case {
    const char* stored;
    int expectedNew;
    const char* after;
  };
  // The walk takes 4 moves: it beats 5, ties with 4 and loses to 3. A stored "0" or "abc" counts
  // as no best, so 4 is stored.
  const Case cases[] = {{"5", 1, "4"}, {"4", 0, "4"}, {"3", 0, "3"}, {"0", 1, "4"}, {"abc", 1, "4"}};
  for (const auto& c : cases) {
    std::filesystem::create_directories("Media/Hiscores");
    WriteWholeFile(HiscoreFile("Tibbit Glenrow 2"), std::string("02 Quiet=") + c.stored + "\r\n");
    // Replaces the bests held in memory, where the previous round's result would otherwise still
    // be compared.
    TLEVELSELECTION::LoadHiscores();
    StartLevel(1);
    WalkToTheKey();
    Frame();
    ASSERT_EQ(iLevelCompleted, 1);
    EXPECT_EQ(iNewHiscore, c.expectedNew) << "stored " << c.stored;
    Tap(vk::Enter);
    ASSERT_EQ(strActiveState, "LEVELSELECTION");
    EXPECT_EQ(StoredBest("02 Quiet"), c.after) << "stored " << c.stored;
    SettleFade();
  }
}

TEST_F(TestStateTest, StatusBarShowsTheCounters) {
  StartLevel(1);
  // Two steps take the crystal but not the key, so the two counters read differently and FindText
  // cannot mix them up.
  Step(vk::Right);
  Step(vk::Right);
  Frame();
  const DrawCall* crystals = FindText("1 of 1");
  ASSERT_NE(crystals, nullptr);
  EXPECT_EQ(crystals->x, 198.0f);
  EXPECT_EQ(crystals->y, 570.0f);
  const DrawCall* keys = FindText("0 of 1");
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(keys->x, 398.0f);
  const DrawCall* moves = FindText("Moves: 2");
  ASSERT_NE(moves, nullptr);
  EXPECT_EQ(moves->x, 10.0f);
  const DrawCall* menu = FindText("MENU");
  ASSERT_NE(menu, nullptr);
  EXPECT_FLOAT_EQ(menu->scaleY, 0.8f);
  // The crystal icon sits right of its text, drawn at scale 0.7.
  bool iconFound = false;
  for (const auto& call : ImageDraws("Media/Graphics/Crystal.png")) {
    if (call.y == 584.0f) {
      iconFound = true;
      // The text starts at x = 198, so 215 plus its width puts the icon 17 pixels past the text's
      // end.
      EXPECT_EQ(call.x, static_cast<float>(TextWidth("1 of 1") + 215));
      EXPECT_FLOAT_EQ(call.scaleX, 0.7f);
    }
  }
  EXPECT_TRUE(iconFound);
}

TEST_F(TestStateTest, FireworksOnTheCompletionScreen) {
  StartLevel(1);
  WalkToTheKey();
  ASSERT_EQ(iLevelCompleted, 1);
  // Stars already in the list and a timer already running would upset the counts: from 0, the
  // burst comes on the 20th frame and sets the timer back.
  liStarDust.clear();
  iFireworkTimer = 0;
  Frames(19);
  EXPECT_EQ(liStarDust.size(), 0u);
  Frame();
  ASSERT_EQ(liStarDust.size(), 30u) << "one yellow and one white burst";
  EXPECT_EQ(liStarDust.front().strImageID, "STAR_YELLOW");
  EXPECT_EQ(liStarDust.back().strImageID, "STAR_WHITE");
  EXPECT_EQ(iFireworkTimer, 0);
}

TEST_F(TestStateTest, LastUnlockedLevelUnlocksTheNext) {
  // Row 1 is the second level, so with 2 unlocked it is the last one open, and finishing it raises
  // the count to 3.
  iLevelsUnlocked = 2;
  StartLevel(1);
  WalkToTheKey();
  Frame();
  Tap(vk::Enter);
  EXPECT_EQ(iLevelsUnlocked, 3);
}

class ShowInfoTest : public ScreenFixture {};

TEST_F(ShowInfoTest, SplitsAtBarsAndKeepsThem) {
  TTESTSTATE::ShowInfo("First|Second|Third");
  EXPECT_EQ(iShowInfo, 1);
  EXPECT_EQ(strInfoLines[0], "First|");
  EXPECT_EQ(strInfoLines[1], "Second|");
  for (int i = 2; i < kInfoLines; ++i) EXPECT_EQ(strInfoLines[i], "|") << i;
}

TEST_F(ShowInfoTest, ASegmentMustCloseWithinAHundredCharacters) {
  // The bar counts towards the limit: 99 characters plus the bar make 100 and pass, while 100 plus
  // the bar do not. Splitting ends at the segment that is too long, so "after|" is lost too, and
  // "next|" from the first call is cleared.
  const std::string ninetyNine(99, 'a');
  TTESTSTATE::ShowInfo(ninetyNine + "|next|");
  EXPECT_EQ(strInfoLines[0], ninetyNine + "|");
  EXPECT_EQ(strInfoLines[1], "next|");

  const std::string hundred(100, 'b');
  TTESTSTATE::ShowInfo("ok|" + hundred + "|after|");
  EXPECT_EQ(strInfoLines[0], "ok|");
  for (int i = 1; i < kInfoLines; ++i) EXPECT_EQ(strInfoLines[i], "|") << i;
}

TEST_F(ShowInfoTest, EmptySegmentsAndTheThirtyLineLimit) {
  std::string many;
  for (int i = 0; i < 35; ++i) many += std::to_string(i) + "|";
  TTESTSTATE::ShowInfo("|" + many);
  EXPECT_EQ(strInfoLines[0], "|");
  EXPECT_EQ(strInfoLines[1], "0|");
  EXPECT_EQ(strInfoLines[29], "28|");
}

}  // namespace
