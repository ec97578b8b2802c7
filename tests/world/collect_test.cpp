// Crystals and keys: collected when the step into their cell begins, counted,
// burst into star dust with a sound, pulsing in size, brought back by undo.
#include <cmath>

#include "support/level_fixture.h"

namespace {

class CollectTest : public WorldFixture {};

// Building alone sets the totals: the rows hold 2 + 1 keys and 1 + 2 crystals, while both
// collected counts stay at zero.
TEST_F(CollectTest, TotalsGrowAsTheLevelIsBuilt) {
  LevelFromText("PKK*.\n.K**.");
  EXPECT_EQ(iKeysTotal, 3);
  EXPECT_EQ(iCrystalsTotal, 3);
  EXPECT_EQ(iKeysCollected, 0);
  EXPECT_EQ(iCrystalsCollected, 0);
}

// The crystal goes while the player still stands in column 0. The step then needs 20 more frames
// at 2 pixels each, so the player arrives in frame 21 and can set off for the key in frame 22.
TEST_F(CollectTest, PickupHappensWhenTheStepBegins) {
  LoadWorldMedia();
  const TestLevel level = LevelFromText("P*K.");
  auto* crystal = level.First("CRYSTAL");
  auto* key = level.First("KEY");
  Frame({vk::Right});  // frame 1: the step begins
  EXPECT_AT(level.player, Px(0), Px(0));
  EXPECT_EQ(crystal->iVisible, 0);
  EXPECT_EQ(iCrystalsCollected, 1);
  ASSERT_EQ(liStarDust.size(), 15u);
  EXPECT_EQ(liStarDust.front().strImageID, "STAR_WHITE");
  EXPECT_EQ(liStarDust.front().fXPos, Px(1));
  EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"PICKUP"});

  Frames(20);
  EXPECT_AT(level.player, Px(1), Px(0));
  Frame({vk::Right});  // frame 22: onto the key
  EXPECT_EQ(key->iVisible, 0);
  EXPECT_EQ(iKeysCollected, 1);
  EXPECT_EQ(iKeysCollected, iKeysTotal) << "the level is complete after this frame's update";
  // The crystal's 15 particles are still in the list 21 frames later, so the key's burst brings it
  // to 30 and its own particles are at the back.
  ASSERT_EQ(liStarDust.size(), 30u);
  EXPECT_EQ(liStarDust.back().strImageID, "STAR_YELLOW");
  EXPECT_EQ(SoundsPlayed(), (std::vector<std::string>{"PICKUP", "PICKUP"}));
  EXPECT_EQ(iMovesMade, 2);
}

// Undo restores visibility and the count, but it neither replays nor takes back effects: the 15
// particles and the one sound from the pickup are all there is afterwards.
TEST_F(CollectTest, UndoBringsTheCrystalBackWithoutDustOrSound) {
  LoadWorldMedia();
  const TestLevel level = LevelFromText("P*.");
  Frame({vk::Right});
  Frames(20);
  UndoFrame();
  EXPECT_EQ(level.First("CRYSTAL")->iVisible, 1);
  EXPECT_EQ(iCrystalsCollected, 0);
  EXPECT_EQ(liStarDust.size(), 15u);
  EXPECT_EQ(SoundsPlayed().size(), 1u);
  EXPECT_AT(level.player, Px(0), Px(0));
}

// The second call finds the crystal already hidden and must leave the count alone; otherwise one
// crystal could count as 2 against a total of 1.
TEST_F(CollectTest, ACollectedItemIsNotCollectedTwice) {
  const TestLevel level = LevelFromText("P*");
  auto* crystal = level.First("CRYSTAL");
  crystal->TriggerSpeciality();
  crystal->TriggerSpeciality();
  EXPECT_EQ(iCrystalsCollected, 1);
  EXPECT_EQ(crystal->iVisible, 0);
}

// The world tells what happened; level play shows it. A frame's events, in
// the order they happened, for each rule that has one.
struct EventCase {
  // Each level holds a key that the walk never reaches, so no case picks up a key by accident.
  const char* name;
  const char* level;
  int walk;  // direction held for the first frame
  // Order matters here. A pickup or push comes before Moved because it is settled while the
  // player's step is being started; what follows from an arrival, such as Slid or Smashed, comes
  // later.
  std::vector<WorldEventType> expected;
};

class WorldEventTest : public WorldFixture, public ::testing::WithParamInterface<EventCase> {};

TEST_P(WorldEventTest, StepsTellWhatHappened) {
  const EventCase& c = GetParam();
  LevelFromText(c.level);
  std::vector<WorldEventType> seen;
  auto record = [&seen](const std::vector<WorldEvent>& events) {
    // Completed is left out so that the cases list just the events of their own rule; it has its
    // own test below.
    for (const WorldEvent& e : events)
      if (e.type != WorldEventType::Completed) seen.push_back(e.type);
  };
  record(WorldStep(WalkCommand(c.walk)));
  // At 20 frames a step, 200 idle frames leave room for ten steps in a row, enough for the slide,
  // the roll and the door to play out. Any surplus event in that time would also be recorded and
  // fail the comparison.
  for (int i = 0; i < 200; ++i) record(WorldStep(Command::None));
  EXPECT_EQ(seen, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, WorldEventTest,
    ::testing::Values(EventCase{"walk", "P..K", kDirRight, {WorldEventType::Moved}},
                      EventCase{"refused", "P#K", kDirRight, {}},
                      EventCase{
                          "pickup", "P*.K", kDirRight, {WorldEventType::Collected, WorldEventType::Moved}},
                      EventCase{"push", "PC.K", kDirRight, {WorldEventType::Pushed, WorldEventType::Moved}},
                      EventCase{"slide", "P~.K", kDirRight, {WorldEventType::Moved, WorldEventType::Slid}},
                      EventCase{"smash",
                                "PB.C#K",
                                kDirRight,
                                {WorldEventType::Pushed, WorldEventType::Moved, WorldEventType::Smashed}},
                      EventCase{"door",
                                "PCo.DK",
                                kDirRight,
                                {WorldEventType::Pushed, WorldEventType::Moved, WorldEventType::TargetCovered,
                                 WorldEventType::DoorOpened}}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

// The idle step first shows that an untaken key gives no Completed. The walk then yields both
// events in one step, the pickup first and Completed last.
TEST_F(CollectTest, CompletedIsToldOnceTheLastKeyIsTaken) {
  LevelFromText("PK.");
  EXPECT_TRUE(WorldStep(Command::None).empty());
  const auto events = WorldStep(Command::WalkRight);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().type, WorldEventType::Collected);
  EXPECT_EQ(events.front().kind, Kind::Key);
  EXPECT_EQ(events.back().type, WorldEventType::Completed);
}

// The first step only starts the walk. The dropped command and the 18 idle ones move the player 19
// times, to 38 of 40 pixels, where the world already reports Ready; one more step lands it in
// column 1. Had the second walk been kept, the move count would be 2.
TEST_F(CollectTest, UndoAndRedoAreToldAndACommandWhileSteppingIsDropped) {
  const TestLevel level = LevelFromText("P..K");
  WorldStep(Command::WalkRight);
  EXPECT_EQ(WorldReadiness(), Readiness::Busy);
  WorldStep(Command::WalkRight);  // dropped: the player is stepping
  for (int i = 0; i < 18; ++i) WorldStep(Command::None);
  EXPECT_EQ(WorldReadiness(), Readiness::Ready) << "the step ends in the next frame";
  WorldStep(Command::None);
  EXPECT_AT(level.player, Px(1), Px(0));
  EXPECT_EQ(iMovesMade, 1);
  const auto undone = WorldStep(Command::Undo);
  ASSERT_EQ(undone.size(), 1u);
  EXPECT_EQ(undone[0].type, WorldEventType::Undone);
  // The event carries the direction of the move taken back, not the direction the player travels
  // in the undo.
  EXPECT_EQ(undone[0].dir, kDirRight);
  EXPECT_AT(level.player, Px(0), Px(0));
  const auto redone = WorldStep(Command::Redo);
  ASSERT_EQ(redone.size(), 1u);
  EXPECT_EQ(redone[0].type, WorldEventType::Redone);
  // Redo starts the walk again as a normal step, whereas undo puts the player back at once.
  EXPECT_EQ(level.player->iState, 1);
}

TEST_F(CollectTest, PulseShrinks44FramesThenSwingsEvery45) {
  const TestLevel level = LevelFromText("P*K");
  auto* crystal = level.First<TCRYSTAL>("CRYSTAL");
  auto* key = level.First<TKEY>("KEY");
  float previous = crystal->fAnimCurrent;
  std::vector<int> turns;  // frames in which the size changed direction
  // Starting at -1 means that the shrinking from frame 1 on is not taken for a turn.
  int lastSign = -1;
  // Both extremes start outside the range of the pulse, so the first frame replaces them.
  float smallest = 2.0f;
  float largest = 0.0f;
  for (int f = 1; f <= 400; ++f) {
    Frame();
    const float now = crystal->fAnimCurrent;
    const int sign = now > previous ? 1 : -1;
    if (sign != lastSign) turns.push_back(f);
    lastSign = sign;
    previous = now;
    smallest = std::min(smallest, now);
    largest = std::max(largest, now);
    ASSERT_EQ(key->fAnimCurrent, crystal->fAnimCurrent) << "all items pulse in step";
  }
  // The sizes fit a change of 0.007 a frame: 1 - 44 * 0.007 = 0.692, then 45 frames of growth give
  // 1.007. From there each swing is 45 frames long, and the next turn, at 405, lies past the loop.
  EXPECT_EQ(turns, (std::vector<int>{45, 90, 135, 180, 225, 270, 315, 360}));
  EXPECT_NEAR(smallest, 0.692f, 0.001f);
  EXPECT_NEAR(largest, 1.007f, 0.001f);
}

TEST_F(CollectTest, DrawnPulsingAtAlpha08AndTheDrawStateRestored) {
  LoadWorldMedia();
  const TestLevel level = LevelFromText("P*");
  auto* crystal = level.First<TCRYSTAL>("CRYSTAL");
  crystal->fAnimCurrent = 0.75f;
  // The alpha and the two unequal scales differ from what the crystal draws with. A Render that
  // reset them to defaults, or mixed up the axes, would therefore show in the checks at the end.
  SetAlpha(0.4f);
  SetScale(1.5f, 2.0f);
  // Clearing the log first leaves the crystal's own draw as the single entry.
  backend().ClearDrawLog();
  crystal->Render();
  const auto draws = ImageDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(IdOf(draws[0]), "CRYSTAL");
  EXPECT_EQ(draws[0].alpha, 0.8f);
  EXPECT_EQ(draws[0].scaleX, 0.75f);
  EXPECT_EQ(draws[0].scaleY, 0.75f);
  EXPECT_EQ(GetAlpha(), 0.4f);
  float sx = 0, sy = 0;
  GetScale(sx, sy);
  EXPECT_EQ(sx, 1.5f);
  EXPECT_EQ(sy, 2.0f);
}

}  // namespace
