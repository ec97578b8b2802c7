// The flow around level play: the next level in one press, the top bar that
// says what is played, the overlays drawn on their own panels over a dimmed
// level with one table of buttons each, the list's focus on the level to play
// next, and the pack panel's progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "app/settings.h"
#include "levels/hiscore.h"
#include "screens/pack_progress.h"
#include "screens/play_help.h"
#include "screens/play_overlays.h"
#include "screens/play_pointer.h"
#include "screens/play_top_bar.h"
#include "support/screen_fixture.h"

namespace {

// Two steps right reach the key; the crystal lies on the way.
const char* const kShortLevel = R"(StartText=Short|Two steps right.|
#####
#P*K#
#####
)";
const char* const kQuietLevel = "#####\n#P*K#\n#####\n";

class PlayFlowTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    WriteLevel("Tibbit Glenrow 2", "01 First", kShortLevel);
    WriteLevel("Tibbit Glenrow 2", "02 Middle", kQuietLevel);
    WriteLevel("Tibbit Glenrow 2", "03 Last", kShortLevel);
    CreateStates();
    strActiveState = "LEVELSELECTION";
    Frame();
  }

  void StartLevel(int row) {
    ASSERT_EQ(strActiveState, "LEVELSELECTION");
    ClickAt(200, 160 + 42 * row);
    ASSERT_EQ(strActiveState, "TESTSTATE");
    backend().MoveMouse(780, 300);  // off every button and walk zone
    SettleFade();
  }
  void Step(int key) {
    Tap(key);
    Frames(20);
  }
  void CompleteLevel() {
    if (iShowInfo != 0) Tap(vk::Enter);
    Step(vk::Right);
    Step(vk::Right);
    ASSERT_EQ(iLevelCompleted, 1);
  }

  // Index in the draw log of the first call that matches, npos when none.
  template <typename Pred>
  std::size_t FirstCall(Pred pred) {
    const auto& log = backend().DrawLog();
    for (std::size_t i = 0; i < log.size(); ++i)
      if (pred(log[i])) return i;
    return std::string::npos;
  }
  template <typename Pred>
  std::size_t LastCall(Pred pred) {
    const auto& log = backend().DrawLog();
    std::size_t found = std::string::npos;
    for (std::size_t i = 0; i < log.size(); ++i)
      if (pred(log[i])) found = i;
    return found;
  }
};

TEST_F(PlayFlowTest, NextLevelFromTheFirstMiddleAndLastLevel) {
  struct Case {
    int row;
    bool byKey;                // N, or the NEXT LEVEL button
    const char* stateAfter;    // where NEXT LEVEL leads
    int levelAfter;            // iCurrentLevel afterwards
    int infoAfter;             // the next level's info box
    const char* focusedLevel;  // the list's focus when it comes up
  };
  const Case cases[] = {
      {0, true, "TESTSTATE", 1, 0, nullptr},
      {1, false, "TESTSTATE", 2, 1, nullptr},
      // After the last level the list comes up on the first level not yet finished.
      {2, true, "LEVELSELECTION", 2, 0, "02 Middle"},
  };
  const char* const names[] = {"01 First", "02 Middle", "03 Last"};
  // The first case finishes level 1; the last case finds level 2 not yet
  // finished only when its own run did not store a best: clear it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    std::filesystem::remove_all("Media/Hiscores");
    TLEVELSELECTION::LoadHiscores();
    if (strActiveState != "LEVELSELECTION") {
      strActiveState = "LEVELSELECTION";
      SettleFade();
    }
    WriteHiscore("Tibbit Glenrow 2", "01 First", 9);
    TLEVELSELECTION::LoadHiscores();
    StartLevel(c.row);
    CompleteLevel();
    Frame();
    if (c.byKey) {
      Tap(kNextLevelKey);
    } else {
      ClickAt(400, 380);
    }
    EXPECT_EQ(strActiveState, c.stateAfter);
    EXPECT_EQ(iCurrentLevel, c.levelAfter);
    EXPECT_EQ(iShowInfo, c.infoAfter);
    EXPECT_EQ(iLevelCompleted, 0);
    // The run was stored as CONTINUE stores it.
    EXPECT_EQ(ReadHiscore("Tibbit Glenrow 2", names[c.row]), 2);
    if (c.focusedLevel != nullptr) {
      ASSERT_GE(iFocusLevel, 0);
      EXPECT_EQ(strLevelFiles[iFocusLevel], c.focusedLevel);
      EXPECT_EQ(iLevelPage, 1);
    } else {
      SettleFade();
      EXPECT_EQ(iMovesMade, 0) << "the next level starts fresh";
    }
  }
}

TEST_F(PlayFlowTest, ThreeLevelsInARowWithEnterAndN) {
  StartLevel(0);
  for (int level = 0; level < 3; ++level) {
    SCOPED_TRACE(level);
    ASSERT_EQ(iCurrentLevel, level);
    SettleFade();
    CompleteLevel();
    Frame();
    Tap(kNextLevelKey);
  }
  EXPECT_EQ(strActiveState, "LEVELSELECTION");
  for (const char* name : {"01 First", "02 Middle", "03 Last"})
    EXPECT_EQ(ReadHiscore("Tibbit Glenrow 2", name), 2) << name;
  // Every level finished: the focus stays on the last one played.
  EXPECT_EQ(iFocusLevel, 2);
}

TEST_F(PlayFlowTest, NextUnfinishedLevelWrapsAndSkipsLockedOnes) {
  struct Case {
    std::vector<const char*> finished;
    int unlocked;
    int from;
    int expected;
  };
  const Case cases[] = {
      {{}, 999, 0, 0},
      {{"01 First"}, 999, 0, 1},
      {{"02 Middle", "03 Last"}, 999, 1, 0},              // wraps round
      {{"01 First", "02 Middle", "03 Last"}, 999, 1, 1},  // all finished: stays
      {{"01 First"}, 2, 1, 1},                            // level 3 locked
      {{"01 First", "02 Middle"}, 2, 1, 1},               // nothing open unfinished
      {{}, 999, -5, 0},                                   // a stray index starts at 0
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all("Media/Hiscores");
    for (const char* name : c.finished) WriteHiscore("Tibbit Glenrow 2", name, 3);
    TLEVELSELECTION::LoadHiscores();
    iLevelsUnlocked = c.unlocked;
    EXPECT_EQ(NextUnfinishedLevel(c.from), c.expected) << c.finished.size() << " finished, from " << c.from;
  }
}

TEST_F(PlayFlowTest, TopBarSaysPackLevelParAndBest) {
  std::filesystem::create_directories("Media/Pars");
  WriteWholeFile("Media/Pars/Tibbit Glenrow 2.txt", "02 Middle=2\r\n");
  WriteHiscore("Tibbit Glenrow 2", "02 Middle", 5);
  TLEVELSELECTION::LoadHiscores();
  struct Case {
    int row;
    const char* level;
    const char* scores;
  };
  const Case cases[] = {
      {0, "Level 1 of 3: First", "Best none"},
      {1, "Level 2 of 3: Middle", "Par 2   Best 5"},
  };
  for (const Case& c : cases) {
    if (strActiveState != "LEVELSELECTION") {
      strActiveState = "LEVELSELECTION";
      SettleFade();
    }
    StartLevel(c.row);
    if (iShowInfo != 0) Tap(vk::Enter);
    Frame();
    for (const char* text : {"Tibbit Glenrow 2", c.level, c.scores}) {
      const DrawCall* drawn = FindText(text);
      ASSERT_NE(drawn, nullptr) << text;
      EXPECT_LT(drawn->y, 30.0f) << text << " is in the bar at the top";
    }
  }
  // A hint's text takes the bar's place.
  strHintText = "3 moves to go, all crystals";
  Frame();
  EXPECT_TRUE(Drawn("3 moves to go, all crystals"));
  EXPECT_FALSE(Drawn("Level 2 of 3: Middle"));
}

TEST_F(PlayFlowTest, LevelDisplayNameDropsALeadingNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"01 First Steps", "First Steps"},
      {"3-Ice", "Ice"},
      {"12_Crates", "Crates"},
      {"Crates", "Crates"},
      {"2048", "2048"},
      {"7 ", "7 "},
      {"10x", "10x"},
      {"", ""},
  };
  for (const auto& [file, name] : cases) EXPECT_EQ(LevelDisplayName(file), name) << file;
}

// Each overlay: the level's tiles, then a dimming rectangle over the whole
// play area, then the overlay's panel, then its texts and buttons inside it.
TEST_F(PlayFlowTest, OverlaysDrawTheirPanelOverADimmedLevel) {
  StartLevel(0);
  struct Case {
    PlayOverlay overlay;
    const char* firstText;
  };
  const auto check = [&](PlayOverlay overlay, const char* text) {
    SCOPED_TRACE(text);
    Frame();
    ASSERT_EQ(ShownOverlay(), overlay);
    const PanelRect panel = OverlayPanel(overlay);
    const std::size_t tiles = LastCall([](const DrawCall& c) {
      return c.kind == DrawCall::Kind::Image && c.imagePath.find("Wall") != std::string::npos;
    });
    const std::size_t dim = FirstCall([](const DrawCall& c) {
      return c.kind == DrawCall::Kind::Rect && c.x == 0.0f && c.y == 0.0f && c.width == 800.0f &&
             c.alpha < 1.0f && c.color.r == 0;
    });
    const std::size_t panelAt = FirstCall([&](const DrawCall& c) {
      return c.kind == DrawCall::Kind::Rect && c.x == panel.x && c.y == panel.y && c.width == panel.width &&
             c.alpha == 1.0f;
    });
    const std::size_t textAt =
        FirstCall([&](const DrawCall& c) { return c.kind == DrawCall::Kind::Text && c.text == text; });
    ASSERT_NE(tiles, std::string::npos);
    ASSERT_NE(dim, std::string::npos);
    ASSERT_NE(panelAt, std::string::npos);
    ASSERT_NE(textAt, std::string::npos);
    EXPECT_LT(tiles, dim);
    EXPECT_GE(backend().DrawLog()[dim].height, 560.0f) << "the dim covers the play area";
    EXPECT_LT(dim, panelAt);
    EXPECT_LT(panelAt, textAt);
    // Every text and button image after the panel lies inside it, but for the status bar.
    const auto& log = backend().DrawLog();
    for (std::size_t i = panelAt + 1; i < log.size(); ++i) {
      const DrawCall& call = log[i];
      if (call.y >= 565.0f || (call.kind != DrawCall::Kind::Text && call.kind != DrawCall::Kind::Image))
        continue;
      if (call.imagePath.find("Fade") != std::string::npos) continue;
      EXPECT_TRUE(panel.Contains(call.x, call.y))
          << "'" << call.text << call.imagePath << "' at " << call.x << "," << call.y;
      if (call.kind == DrawCall::Kind::Text) {
        EXPECT_LE(call.x + call.scaleX * static_cast<float>(TextWidth(call.text)), panel.x + panel.width)
            << call.text;
      }
    }
    // The status bar under it is opaque.
    const std::size_t bar = FirstCall([](const DrawCall& c) {
      return c.kind == DrawCall::Kind::Rect && c.y == 568.0f && c.width == 800.0f;
    });
    ASSERT_NE(bar, std::string::npos);
    EXPECT_EQ(log[bar].alpha, 1.0f);
  };
  check(PlayOverlay::Info, "Short");
  Tap(vk::Enter);
  Tap(vk::Escape);
  check(PlayOverlay::Paused, "-Game Paused-");
  Tap(vk::Escape);
  Step(vk::Right);
  Step(vk::Right);
  check(PlayOverlay::Completed, "NEW HISCORE!");
}

TEST_F(PlayFlowTest, OverlayButtonsAreDrawnWhereTheyAreHit) {
  // Each overlay's table: every button is drawn at its place, and a click
  // there hovers that very slot.
  StartLevel(0);
  const auto check = [&](PlayOverlay overlay) {
    for (const OverlayButton& button : OverlayButtons(overlay)) {
      SCOPED_TRACE(button.label);
      Hover(400, static_cast<int>(button.y));
      ASSERT_EQ(ShownOverlay(), overlay);
      EXPECT_EQ(MenuButton.iState[button.slot], 1);
      const DrawCall* label = FindText(button.label);
      ASSERT_NE(label, nullptr);
      EXPECT_NEAR(label->y + static_cast<float>(TextHeight(button.label)) / 2.0f, button.y, 2.0f);
    }
  };
  check(PlayOverlay::Info);
  Tap(vk::Enter);
  Tap(vk::Escape);
  check(PlayOverlay::Paused);
  Tap(vk::Escape);
  backend().MoveMouse(780, 300);
  Step(vk::Right);
  Step(vk::Right);
  check(PlayOverlay::Completed);
}

TEST_F(PlayFlowTest, DrawingChangesNothing) {
  // Enter and a click waiting while only the drawing runs: the info box stays.
  StartLevel(0);
  ASSERT_EQ(iShowInfo, 1);
  backend().MoveMouse(400, 525);
  Frame();
  backend().TapKey(vk::Enter);
  backend().Click(kMouseLeft);
  Flip(kFlipVSync);  // the input arrives
  Game.TAPP::OnRender();
  EXPECT_EQ(iShowInfo, 1);
  Frame();
  EXPECT_EQ(iShowInfo, 0) << "the update takes the press";
}

TEST_F(PlayFlowTest, CompletionFiguresLineUpAndSparklesStayInThePanel) {
  std::filesystem::create_directories("Media/Pars");
  WriteWholeFile("Media/Pars/Tibbit Glenrow 2.txt", "02 Middle=21\r\n");
  TLEVELSELECTION::LoadHiscores();
  StartLevel(1);
  CompleteLevel();
  for (int i = 0; i < 60; ++i) {
    Frame();
    const PanelRect panel = OverlayPanel(PlayOverlay::Completed);
    for (const char* star : {"Media/Graphics/Star_yellow.png", "Media/Graphics/Star_white.png"})
      for (const DrawCall& call : ImageDraws(star))
        EXPECT_TRUE(panel.Contains(call.x, call.y)) << call.x << "," << call.y;
  }
  std::vector<float> rightEdges;
  std::vector<float> labelEnds;
  const std::vector<DrawCall> texts = Texts();
  for (const char* value : {"1 of 1", "2", "21"}) {
    const DrawCall* drawn = nullptr;
    for (const DrawCall& call : texts)
      if (call.text == value && call.y < 500.0f && call.y > 100.0f) drawn = &call;
    ASSERT_NE(drawn, nullptr) << value;
    rightEdges.push_back(drawn->x + static_cast<float>(TextWidth(value)));
  }
  for (const DrawCall& call : Texts())
    if (call.text.rfind("Crystals Collected", 0) == 0 || call.text.rfind("Moves Made", 0) == 0 ||
        call.text.rfind("Par.", 0) == 0)
      labelEnds.push_back(call.x + static_cast<float>(TextWidth(call.text)));
  ASSERT_EQ(labelEnds.size(), 3u);
  EXPECT_EQ(rightEdges[0], rightEdges[1]);
  EXPECT_EQ(rightEdges[1], rightEdges[2]);
  const float widest = *std::max_element(labelEnds.begin(), labelEnds.end());
  for (const float end : labelEnds)
    EXPECT_LT(widest - end, static_cast<float>(TextWidth(" ."))) << "dots run to one column";
  EXPECT_LT(widest, rightEdges[0] - static_cast<float>(TextWidth("1 of 1")));
}

TEST_F(PlayFlowTest, AWatchedSolutionSaysSolutionShown) {
  std::filesystem::create_directories("Media/Solutions");
  WriteWholeFile("Media/Solutions/Tibbit Glenrow 2.txt", "02 Middle=RR\r\n");
  StartLevel(1);
  Tap(vk::Escape);
  ClickAt(400, 400);  // WATCH SOLUTION
  backend().MoveMouse(780, 300);
  for (int i = 0; i < 200 && iLevelCompleted == 0; ++i) Frame();
  ASSERT_EQ(iLevelCompleted, 1);
  Frame();
  EXPECT_TRUE(Drawn("Solution shown"));
  EXPECT_TRUE(ImageDraws("Media/Graphics/GUI/LevelCompleted.png").empty());
  // A run of the player's own has the banner.
  Tap('R');
  SettleFade();
  CompleteLevel();
  Frame();
  EXPECT_FALSE(Drawn("Solution shown"));
}

TEST_F(PlayFlowTest, PackPanelShowsProgressAndTheTitlesTheCurrentPack) {
  WriteLevel("Other", "A", kQuietLevel);
  WriteLevel("Other", "B", kQuietLevel);
  std::filesystem::create_directories("Media/Pars");
  WriteWholeFile("Media/Pars/Tibbit Glenrow 2.txt", "01 First=2\r\n02 Middle=2\r\n");
  WriteHiscore("Tibbit Glenrow 2", "01 First", 2);      // at par: starred
  WriteHiscore("Tibbit Glenrow 2", "02 Middle", 7);     // finished
  WriteHiscore("Tibbit Glenrow 2", "03 Last", 100000);  // shown as None: not finished
  struct Case {
    const char* pack;
    PackProgress expected;
  };
  const Case cases[] = {{"Tibbit Glenrow 2", {3, 2, 1}}, {"Other", {2, 0, 0}}, {"Missing", {0, 0, 0}}};
  for (const Case& c : cases) {
    const PackProgress got = CountPackProgress(c.pack);
    EXPECT_EQ(got.levels, c.expected.levels) << c.pack;
    EXPECT_EQ(got.finished, c.expected.finished) << c.pack;
    EXPECT_EQ(got.starred, c.expected.starred) << c.pack;
  }
  strActiveState = "LEVELPACKSELECTION";
  TLEVELPACKSELECTION::LoadLevelPack();
  TLEVELPACKSELECTION::LoadHiscores();
  backend().MoveMouse(700, 550);
  Frame();
  EXPECT_TRUE(Drawn("Current pack: Tibbit Glenrow 2"));
  EXPECT_FALSE(Drawn("Author: ")) << "no pack under the pointer: an empty panel";
  const int row = static_cast<int>(std::find(strPackNames.begin(), strPackNames.end(), "Tibbit Glenrow 2") -
                                   strPackNames.begin());
  Hover(200, 160 + 42 * row);
  for (const char* text : {"Levels: ", "3", "Finished: ", "2", "Starred: ", "1"})
    EXPECT_TRUE(Drawn(text)) << text;
  // The bar is two thirds full.
  bool bar = false;
  for (const DrawCall& call : backend().DrawLog())
    if (call.kind == DrawCall::Kind::Rect && call.x == 450.0f && call.width > 0.0f && call.width < 300.0f) {
      EXPECT_FLOAT_EQ(call.width, 200.0f);
      bar = true;
    }
  EXPECT_TRUE(bar);
  strActiveState = "LEVELSELECTION";
  backend().MoveMouse(700, 550);
  Frame();
  EXPECT_TRUE(Drawn("Tibbit Glenrow 2"));
  EXPECT_FALSE(Drawn("Hiscore: ")) << "no level under the pointer: an empty panel";
}

TEST_F(PlayFlowTest, AMissingBestScoreFileIsLoggedOncePerPack) {
  const auto count = [&](const std::string& part) {
    return std::count_if(backend().DebugLines().begin(), backend().DebugLines().end(),
                         [&](const std::string& line) { return line.find(part) != std::string::npos; });
  };
  for (int i = 0; i < 3; ++i) {
    TLEVELSELECTION::LoadHiscores();
    ReadHiscore("Elsewhere", "x");
  }
  EXPECT_EQ(count("No best scores stored yet for the pack: Tibbit Glenrow 2"), 1);
  EXPECT_EQ(count("No best scores stored yet for the pack: Elsewhere"), 1);
  EXPECT_EQ(count("Failed to open requested ini-file from: " + HiscoreFile("Tibbit Glenrow 2")), 0);
}

// Clicks walk: the shortest way over cells entered without pushing, each
// step a counted move; a click next to a crate pushes it.
TEST_F(PlayFlowTest, ClickToWalkTakesTheShortestWayWithoutPushing) {
  // The key is shut away: the level stays open while Tibbit walks.
  WriteLevel("Tibbit Glenrow 2", "04 Rooms", R"(#########
#P..C.#K#
#.###.###
#...*.#.#
#########
)");
  TLEVELSELECTION::LoadLevelPack();
  TLEVELSELECTION::LoadHiscores();
  StartLevel(3);
  ASSERT_EQ(iShowInfo, 0);
  struct Case {
    int col, row;
    std::optional<std::string> walk;
  };
  const Case cases[] = {
      {1, 1, ""},            // where he stands
      {3, 1, "RR"},          // along the row
      {1, 3, "DD"},          // down the side
      {4, 3, "DDRRR"},       // onto the crystal, round the wall
      {5, 1, "DDRRRRUU"},    // beyond the crate: the long way round
      {4, 1, std::nullopt},  // the crate's own cell
      {2, 2, std::nullopt},  // a wall
      {9, 9, std::nullopt},  // outside the level
  };
  for (const Case& c : cases) {
    const auto walk = WalkTo(40.0f * static_cast<float>(c.col), 40.0f * static_cast<float>(c.row));
    EXPECT_EQ(walk, c.walk) << c.col << "," << c.row;
  }
  // A click on the crystal's cell walks there: five counted moves.
  const auto clickCell = [&](int col, int row) {
    ClickAt(40 * col + SpriteBank.CamX, 40 * row + SpriteBank.CamY);
    backend().MoveMouse(780, 20);
    ASSERT_FALSE(liGameObjects.empty());
    for (int i = 0; i < 300 && (PointerWalking() || liGameObjects.back()->iState != 0); ++i) Frame();
  };
  clickCell(4, 3);
  EXPECT_EQ(liGameObjects.back()->fXPos, 160.0f);
  EXPECT_EQ(liGameObjects.back()->fYPos, 120.0f);
  EXPECT_EQ(iMovesMade, 5);
  EXPECT_EQ(iCrystalsCollected, 1);
  // Back up and along, then a click on the crate next to him pushes it.
  clickCell(3, 1);
  EXPECT_EQ(iMovesMade, 12) << "seven more: left, up and along";
  clickCell(4, 1);
  EXPECT_EQ(iMovesMade, 13);
  EXPECT_EQ(liGameObjects.back()->fXPos, 160.0f);
  bool crateMoved = false;
  for (const auto& object : liGameObjects)
    if (object->strID == "CRATE") crateMoved = object->fXPos == 200.0f && object->fYPos == 40.0f;
  EXPECT_TRUE(crateMoved);
  // A click on a wall does nothing; undo mid-walk ends the walk.
  clickCell(2, 2);
  EXPECT_EQ(iMovesMade, 13);
  ClickAt(40 * 1 + SpriteBank.CamX, 40 * 1 + SpriteBank.CamY);
  backend().MoveMouse(780, 20);
  Frames(5);
  Tap(vk::Backspace);
  Frames(60);
  EXPECT_FALSE(PointerWalking());
  EXPECT_EQ(liGameObjects.back()->fXPos, 160.0f) << "the step undone, no step after it";
  EXPECT_EQ(iMovesMade, 13);
}

}  // namespace
