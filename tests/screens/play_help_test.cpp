// Help in level play: the hint (worked out on the worker while frames go on,
// or at once from a known solution), the dead-end text, watching the
// solution, redo after a restart, and what the completion screen says about
// pars and bests.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "app/settings.h"
#include "levels/hiscore.h"
#include "screens/game_options.h"
#include "screens/play_help.h"
#include "screens/play_input.h"
#include "solver/hint.h"
#include "support/level_fixture.h"
#include "support/screen_fixture.h"
#include "tool/solve_command.h"
#include "world/player.h"

namespace {

// The key is two steps up; pushing the crate left shuts it in for good.
const char* const kNookLevel = R"(#####
#K#.#
#.C.#
#P..#
#####
)";
// The crystal is one step left, the key two steps right.
const char* const kDetourLevel = R"(#######
#*P.K.#
#######
)";

const char* const kPack = "Tibbit Glenrow 2";

class PlayHelpTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    WriteLevel(kPack, "01 Nook", kNookLevel);
    WriteLevel(kPack, "02 Detour", kDetourLevel);
    CreateStates();
    strActiveState = "LEVELSELECTION";
    Frame();
  }
  void TearDown() override {
    iDeadEndNotice = 1;
    PlayHintWorker().Hold(false);
    ResetPlayHelp();
    ScreenFixture::TearDown();
  }

  void StartLevel(int row) {
    ASSERT_EQ(strActiveState, "LEVELSELECTION");
    ClickAt(200, 160 + 42 * row);
    ASSERT_EQ(strActiveState, "TESTSTATE");
    backend().MoveMouse(780, 20);  // off the walk zones and every button
    SettleFade();
  }
  void Step(int key) {
    Tap(key);
    Frames(20);
  }
  // Frames until the worker's answer is in (the search runs on its own thread).
  bool FramesUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 5000; ++i) {
      if (done()) return true;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  const DrawCall* Arrow() {
    for (const auto& call : backend().DrawLog())
      if (call.kind == DrawCall::Kind::Image && call.imagePath == "Media/Graphics/GUI/MoveCursor.png")
        return &call;
    return nullptr;
  }
  const DrawCall* PlayerDraw() {
    for (const auto& call : backend().DrawLog())
      if (call.kind == DrawCall::Kind::Image && call.imagePath == "Media/Graphics/Tibbit.png") return &call;
    return nullptr;
  }
};

TEST_F(PlayHelpTest, HintIsWorkedOutWhileTheFramesGoOn) {
  StartLevel(0);
  // Held, the worker cannot answer: the frames must go on regardless.
  PlayHintWorker().Hold(true);
  Tap(kHintKey);
  Frames(30);
  EXPECT_EQ(iHintThinking, 1);
  EXPECT_TRUE(Drawn("thinking...")) << "a small mark while the search runs";
  EXPECT_EQ(Arrow(), nullptr);
  PlayHintWorker().Hold(false);
  ASSERT_TRUE(FramesUntil([] { return iHintArrowFrames > 0; }));
  Frame();
  EXPECT_EQ(iHintThinking, 0);
  EXPECT_TRUE(Drawn("2 moves to go, all crystals"));
  const DrawCall* arrow = Arrow();
  const DrawCall* player = PlayerDraw();
  ASSERT_NE(arrow, nullptr);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(arrow->x, player->x);
  EXPECT_EQ(arrow->y, player->y - 40.0f) << "on the cell above Tibbit";
  EXPECT_EQ(arrow->rotation, 0.0f) << "pointing up";
  // A dark, larger arrow behind the bright one outlines it on any ground.
  EXPECT_EQ(arrow->color.r + arrow->color.g + arrow->color.b, 0);
  EXPECT_GT(arrow->scaleX, 1.2f);
  // The arrow goes after a few seconds; the hint goes once the player moves.
  Frames(kHintArrowFrames);
  EXPECT_EQ(Arrow(), nullptr);
  Step(vk::Up);
  EXPECT_EQ(iMovesMade, 1);
  EXPECT_FALSE(Drawn("2 moves to go, all crystals"));
}

TEST_F(PlayHelpTest, AnswerForAPositionLeftBehindIsDropped) {
  StartLevel(0);
  PlayHintWorker().Hold(true);
  Tap(kHintKey);
  Frame();
  Step(vk::Right);  // the player moves on while the search waits
  ASSERT_EQ(iMovesMade, 1);
  EXPECT_EQ(iHintThinking, 0);
  PlayHintWorker().Hold(false);
  Frames(50);
  EXPECT_EQ(iHintArrowFrames, 0);
  EXPECT_TRUE(strHintText.empty()) << strHintText;
}

TEST_F(PlayHelpTest, DeadEndSaysSoPlainly) {
  SoundBank.iSoundsOn = 1;
  iDeadEndNotice = 0;  // the hint alone tells it here
  StartLevel(0);
  for (const int key : {vk::Right, vk::Right, vk::Up, vk::Left}) Step(key);
  ASSERT_EQ(iMovesMade, 4);
  SoundsPlayed();
  Tap('H');
  ASSERT_TRUE(FramesUntil([] { return !strHintText.empty(); }));
  Frame();
  EXPECT_TRUE(Drawn("This can no longer be finished: undo (Backspace) or restart (R)"));
  EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"Media/Sounds/Dead_End.wav"}) << "said once, and heard";
  EXPECT_EQ(Arrow(), nullptr);
  // Undo leaves the dead end: the text goes with the position.
  Step(vk::Backspace);
  EXPECT_TRUE(strHintText.empty());
}

TEST_F(PlayHelpTest, KnownSolutionAnswersAtOnceAlongItsPath) {
  std::filesystem::create_directories("Media/Solutions");
  WriteWholeFile("Media/Solutions/Tibbit Glenrow 2.txt", "01 Nook=UU\r\n");
  StartLevel(0);
  PlayHintWorker().Hold(true);  // no search can answer
  Tap(kHintKey);
  EXPECT_EQ(iHintThinking, 0);
  EXPECT_TRUE(Drawn("2 moves to go, all crystals"));
  EXPECT_NE(Arrow(), nullptr);
  Step(vk::Up);
  Tap(kHintKey);
  EXPECT_TRUE(Drawn("1 move to go, all crystals"));
  // The pad's X and the pause menu's HINT ask too.
  Step(vk::Backspace);
  Frames(kHintArrowFrames);
  Tap(vk::PadX);
  Frame();
  EXPECT_TRUE(Drawn("2 moves to go, all crystals"));
  EXPECT_NE(Arrow(), nullptr);
  Frames(kHintArrowFrames);
  Tap(vk::Escape);
  ClickAt(400, 300);  // HINT
  backend().MoveMouse(780, 20);
  EXPECT_EQ(iPaused, -1);
  Frame();
  EXPECT_TRUE(Drawn("2 moves to go, all crystals"));
  EXPECT_NE(Arrow(), nullptr);
  // Off the path the worker is asked.
  Step(vk::Right);
  Tap(kHintKey);
  EXPECT_EQ(iHintThinking, 1);
}

// A level whose learning the game ships (Media/Hints) reads it as it starts
// instead of learning.
TEST_F(PlayHelpTest, ShippedLearningIsReadAsTheLevelStarts) {
  // A level of its own: the worker learns each level once in the program.
  const char* const kShelfLevel = "######\n#P.C.#\n#..oK#\n######\n";
  WriteLevel(kPack, "03 Shelf", kShelfLevel);
  TLEVELSELECTION::LoadLevelPack();
  Frame();
  const solver::Grid grid = SolverGridOf(ParseTestLevel(kShelfLevel));
  bool whole = false;
  long states = 0;
  const auto learnt = solver::LearnAhead(grid, solver::Level(grid).InitialState(), solver::kPrepareStateCap,
                                         nullptr, whole, states);
  ASSERT_NE(learnt, nullptr);
  ASSERT_TRUE(solver::SaveHintMemory("Media/Hints/" + solver::LearntFileName(grid), *learnt, 0).ok());
  const int read = PlayHintWorker().LearningsRead();
  const int learnings = PlayHintWorker().Preparations();
  StartLevel(2);
  ASSERT_TRUE(FramesUntil([] { return !PlayHintWorker().Preparing(); }));
  EXPECT_EQ(PlayHintWorker().LearningsRead(), read + 1);
  EXPECT_EQ(PlayHintWorker().Preparations(), learnings);
}

TEST_F(PlayHelpTest, WatchedSolutionCompletesAndStoresNoBest) {
  // Once with the pack's known solution, once worked out by the search.
  for (const bool known : {true, false}) {
    SCOPED_TRACE(known ? "known" : "searched");
    std::filesystem::remove_all("Media/Solutions");
    if (known) {
      std::filesystem::create_directories("Media/Solutions");
      WriteWholeFile("Media/Solutions/Tibbit Glenrow 2.txt", "02 Detour=LRRR\r\n");
    }
    StartLevel(1);
    Step(vk::Right);
    Tap(vk::Escape);
    ASSERT_EQ(iPaused, 1);
    ClickAt(400, 400);  // WATCH SOLUTION
    backend().MoveMouse(780, 20);
    EXPECT_EQ(iPaused, -1);
    EXPECT_EQ(iMovesMade, 0) << "the level starts again";
    EXPECT_EQ(iWatching, 1);
    ASSERT_TRUE(FramesUntil([] { return iLevelCompleted == 1; }));
    EXPECT_EQ(iMovesMade, 4);
    EXPECT_EQ(iCrystalsCollected, 1);
    EXPECT_EQ(iNewHiscore, 0);
    Frame();
    EXPECT_TRUE(Drawn("a watched solution is not a best"));
    Tap(vk::Enter);
    EXPECT_EQ(strActiveState, "LEVELSELECTION");
    EXPECT_EQ(ReadHiscoreText(kPack, "02 Detour"), "");
    SettleFade();
  }
}

TEST_F(PlayHelpTest, AnyKeyStopsWatchingAndLeavesThePlayerInControl) {
  StartLevel(1);
  Tap(vk::Escape);
  ClickAt(400, 400);  // WATCH SOLUTION
  backend().MoveMouse(780, 20);
  ASSERT_TRUE(FramesUntil([] { return iMovesMade >= 1; }));
  Tap('A');
  EXPECT_EQ(iWatching, 0);
  Frames(60);
  const int stoppedAt = iMovesMade;
  EXPECT_LE(stoppedAt, 2);
  Frames(60);
  EXPECT_EQ(iMovesMade, stoppedAt) << "the game plays no more";
  Step(vk::Right);
  EXPECT_EQ(iMovesMade, stoppedAt + 1) << "the player walks on from there";
}

TEST_F(PlayHelpTest, RedoAfterARestartDoesNothing) {
  StartLevel(1);
  Step(vk::Right);
  Step(vk::Backspace);
  ASSERT_EQ(iMovesMade, 0);
  Step(kRedoKey);
  EXPECT_EQ(iMovesMade, 1) << "Y redoes the move undone";
  Step(vk::Backspace);
  Tap('R');
  Step(kRedoKey);
  EXPECT_EQ(iMovesMade, 0) << "a restart forgets what was undone";
}

TEST_F(PlayHelpTest, CompletionShowsTheParAndWhyARunIsNoBest) {
  std::filesystem::create_directories("Media/Pars");
  WriteWholeFile("Media/Pars/Tibbit Glenrow 2.txt", "02 Detour=4\r\n");
  StartLevel(1);
  // Without the crystal.
  Step(vk::Right);
  Step(vk::Right);
  ASSERT_EQ(iLevelCompleted, 1);
  Frame();
  EXPECT_TRUE(Drawn("collect every crystal for a best"));
  const std::vector<DrawCall> texts = Texts();
  std::optional<float> parY;
  for (const auto& call : texts)
    if (call.text.rfind("Par. . .", 0) == 0) parY = call.y;
  ASSERT_TRUE(parY.has_value());
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                          [&](const DrawCall& call) { return call.text == "4" && call.y == *parY; }));
  EXPECT_TRUE(Drawn("WATCH SOLUTION"));
  // With it, but no fewer moves than the stored best.
  WriteHiscore(kPack, "02 Detour", 4);
  Tap('R');
  for (const int key : {vk::Left, vk::Right, vk::Right, vk::Right}) Step(key);
  ASSERT_EQ(iLevelCompleted, 1);
  Frame();
  EXPECT_EQ(iNewHiscore, 0);
  EXPECT_TRUE(Drawn("your best is 4"));
  // A level without a par shows none.
  Tap(vk::Enter);
  SettleFade();
  StartLevel(0);
  Step(vk::Up);
  Step(vk::Up);
  ASSERT_EQ(iLevelCompleted, 1);
  Frame();
  EXPECT_TRUE(Drawn("NEW HISCORE!"));
  for (const auto& call : Texts()) EXPECT_NE(call.text.rfind("Par. ", 0), 0u) << call.text;
  // Watching from here keeps the new best, and the watched run adds none.
  ClickAt(400, 450);  // WATCH SOLUTION
  EXPECT_EQ(iLevelCompleted, 0);
  EXPECT_EQ(ReadHiscoreText(kPack, "01 Nook"), "2");
  EXPECT_EQ(iWatching, 1);
}

}  // namespace

TEST_F(PlayHelpTest, DeadEndIsToldRightAfterTheMoveAndUndoClearsIt) {
  SoundBank.iSoundsOn = 1;
  StartLevel(0);
  const std::string notice = "This can no longer be finished: Backspace undoes";
  // Moves that keep the level open say nothing.
  for (const int key : {vk::Right, vk::Right, vk::Up}) Step(key);
  SoundsPlayed();
  Frames(100);
  EXPECT_TRUE(strDeadEndText.empty()) << strDeadEndText;
  EXPECT_TRUE(SoundsPlayed().empty());
  // Pushing the crate left shuts the key in: told without asking, heard once.
  Step(vk::Left);
  ASSERT_EQ(iMovesMade, 4);
  ASSERT_TRUE(FramesUntil([] { return !strDeadEndText.empty(); }));
  Frame();
  EXPECT_EQ(strDeadEndText, notice);
  EXPECT_TRUE(Drawn(notice));
  Frames(60);
  const std::vector<std::string> pushIntoDeadEnd = {"Media/Sounds/Push.wav", "Media/Sounds/Dead_End.wav"};
  EXPECT_EQ(SoundsPlayed(), pushIntoDeadEnd);
  // A hint asked now says the same without a second sound.
  Tap(kHintKey);
  ASSERT_TRUE(FramesUntil([] { return !strHintText.empty(); }));
  EXPECT_TRUE(SoundsPlayed().empty());
  // Undo takes the player out of the dead end: the notice goes at once.
  Step(vk::Backspace);
  EXPECT_TRUE(strDeadEndText.empty());
  Frames(100);
  EXPECT_FALSE(Drawn(notice));
  // Back into it: told and heard again.
  SoundsPlayed();
  Step(vk::Left);
  ASSERT_TRUE(FramesUntil([] { return !strDeadEndText.empty(); }));
  EXPECT_EQ(SoundsPlayed(), pushIntoDeadEnd);
}

TEST_F(PlayHelpTest, DeadEndNoticeOffSaysNothing) {
  SoundBank.iSoundsOn = 1;
  iDeadEndNotice = 0;
  StartLevel(0);
  for (const int key : {vk::Right, vk::Right, vk::Up, vk::Left}) Step(key);
  SoundsPlayed();
  Frames(300);
  EXPECT_TRUE(strDeadEndText.empty());
  EXPECT_FALSE(PlayHintWorker().Busy()) << "no search is asked for";
  EXPECT_TRUE(SoundsPlayed().empty());
}

TEST_F(PlayHelpTest, DeadEndCheckNeverHoldsUpAFrame) {
  StartLevel(0);
  PlayHintWorker().Hold(true);
  for (const int key : {vk::Right, vk::Right, vk::Up, vk::Left}) Step(key);
  // The check waits on the held worker while play goes on: undo still works.
  EXPECT_EQ(iMovesMade, 4);
  EXPECT_TRUE(strDeadEndText.empty());
  Step(vk::Backspace);
  EXPECT_EQ(iMovesMade, 3);
  PlayHintWorker().Hold(false);
  Frames(100);
  EXPECT_TRUE(strDeadEndText.empty()) << "the answer for the position left behind is dropped";
}
