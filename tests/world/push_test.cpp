// Pushing: rows of crates, stones, refused chains, the void; each case pinned
// to the final cells of every object, the move count, the undo history and
// the facing of every block on the chain.
#include <algorithm>
#include <tuple>

#include "support/level_fixture.h"

namespace {

using Placement = std::tuple<std::string, float, float, int>;  // id, x, y, visible

// The objects undo keeps (movers, items, doors), sorted, as they stand now.
std::vector<Placement> Placements() {
  std::vector<Placement> out;
  for (const auto& object : liGameObjects)
    if (object->iNeedsBackUp != 0)
      out.emplace_back(object->strID, object->fXPos, object->fYPos, object->iVisible);
  std::sort(out.begin(), out.end());
  return out;
}

// The placements of a level as it is built from text.
std::vector<Placement> PlacementsOf(const std::string& text) {
  LevelFromText(text);
  return Placements();
}

struct PushCase {
  const char* name;
  const char* before;
  int key;
  const char* after;  // movers' cells once everything is at rest
  int moves;
  // Facing of each crate, stone and boulder afterwards, in list order.
  std::vector<int> blockFacings;
  int playerFacing;
};

class PushTest : public WorldFixture, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushTest, EndsInTheExpectedCells) {
  const PushCase& c = GetParam();
  const auto expected = PlacementsOf(c.after);
  const TestLevel level = LevelFromText(c.before);
  Frame({c.key});
  SettleFrames();

  EXPECT_EQ(Placements(), expected);
  EXPECT_EQ(iMovesMade, c.moves);
  EXPECT_EQ(liGlobalBackUps.size(), static_cast<std::size_t>(c.moves)) << "one undo step per accepted move";
  std::vector<int> facings;
  for (const auto& object : liGameObjects)
    if (object->strID == "CRATE" || object->strID == "STONE" || object->strID == "BOULDER")
      facings.push_back(object->iDirection);
  EXPECT_EQ(facings, c.blockFacings);
  EXPECT_EQ(level.player->iDirection, c.playerFacing);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PushTest,
    ::testing::Values(PushCase{"ThreeCratesIntoFloor", "#PCCC.#", vk::Right, "#.PCCC#", 1, {1, 1, 1}, 1},
                      PushCase{"ThreeCratesAgainstWall", "#PCCC#", vk::Right, "#PCCC#", 0, {1, 1, 1}, 1},
                      // The chain is asked up to the refusal: the stone is never asked.
                      PushCase{"CratesAgainstStone", "#PCCS.#", vk::Right, "#PCCS.#", 0, {1, 1, 0}, 1},
                      PushCase{"StoneBeforeCrate", "#PSC.#", vk::Right, "#PSC.#", 0, {1, 0}, 1},
                      PushCase{"CrateBeforeStone", "#PCS.#", vk::Right, "#PCS.#", 0, {1, 0}, 1},
                      PushCase{"StoneIntoFloor", "#PS.#", vk::Right, "#.PS#", 1, {1}, 1},
                      PushCase{"StoneBeforeStone", "#PSS.#", vk::Right, "#PSS.#", 0, {1, 0}, 1},
                      PushCase{"CrateBeforeKey", "#PCK.#", vk::Right, "#PCK.#", 0, {1}, 1},
                      PushCase{"CrateBeforeCrystal", "#PC*.#", vk::Right, "#PC*.#", 0, {1}, 1},
                      PushCase{"StoneBeforeKey", "#PSK.#", vk::Right, "#PSK.#", 0, {1}, 1},
                      PushCase{"CrateBeforeDoor", "#PCD.#", vk::Right, "#PCD.#", 0, {1}, 1},
                      PushCase{"CrateBeforeBoulder", "#PCB.#", vk::Right, "#PCB.#", 0, {1, 0}, 1},
                      PushCase{"CrateOntoTarget", "#PCo#", vk::Right, "#.P&#", 1, {1}, 1},
                      PushCase{"CrateIntoVoid", "#PC", vk::Right, "#.PC", 1, {1}, 1},
                      PushCase{"RowLeft", "#.CCP#", vk::Left, "#CCP.#", 1, {3, 3}, 3},
                      PushCase{"RowDown", "P\nC\nC\n.\n#", vk::Down, ".\nP\nC\nC\n#", 1, {2, 2}, 2},
                      PushCase{"RowUpAgainstWall", "#\nC\nP", vk::Up, "#\nC\nP", 0, {0}, 0},
                      PushCase{"WalkIntoWall", "#P#", vk::Left, "#P#", 0, {}, 3},
                      PushCase{"WalkIntoClosedDoor", "#PD.#", vk::Right, "#PD.#", 0, {}, 1},
                      PushCase{"WalkIntoVoid", "P", vk::Right, " P", 1, {}, 1},
                      PushCase{"WalkOntoTarget", "Po", vk::Right, ".P", 1, {}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

class PushTimingTest : public WorldFixture {};

TEST_F(PushTimingTest, PusherAndPushedMoveInLockstep) {
  const TestLevel level = LevelFromText("#PCCC.#");
  const auto crates = level.All("CRATE");
  Frame({vk::Right});
  // The push is committed in frame 1 after the crates' own updates: nothing
  // has moved yet, everything is under way.
  EXPECT_AT(level.player, Px(1), Px(0));
  for (int i = 0; i < 3; ++i) {
    EXPECT_AT(crates[i], Px(2 + i), Px(0));
    EXPECT_EQ(crates[i]->iState, 1);
  }
  for (int f = 1; f <= 20; ++f) {
    Frame();
    EXPECT_EQ(level.player->fXPos, Px(1) + 2.0f * f) << "frame " << frame_;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(crates[i]->fXPos, Px(2 + i) + 2.0f * f) << "frame " << frame_;
  }
  // The step of frames 2..21 has ended.
  EXPECT_EQ(level.player->iState, 0);
  for (auto* crate : crates) EXPECT_EQ(crate->iState, 0);
  EXPECT_EQ(iMovesMade, 1);
}

TEST_F(PushTimingTest, HoldingAKeyWalksCellAfterCellWithoutPause) {
  const TestLevel level = LevelFromText("P.....");
  HoldFrames(41, {vk::Right});
  // Steps begin in frames 1, 21 and 41.
  EXPECT_AT(level.player, Px(2), Px(0));
  EXPECT_EQ(level.player->iState, 1);
  EXPECT_EQ(iMovesMade, 3);
  Frame({vk::Right});
  EXPECT_EQ(level.player->fXPos, Px(2) + 2.0f);
}

TEST_F(PushTimingTest, UpWinsOverRightDownAndLeft) {
  const TestLevel level = LevelFromText(".\nP.\n");
  Frame({vk::Right, vk::Up, vk::Left, vk::Down});
  EXPECT_EQ(level.player->iDirection, 0);
  Frames(20);
  EXPECT_AT(level.player, Px(0), Px(0));
}

TEST_F(PushTimingTest, RightWinsOverDownAndLeft) {
  const TestLevel level = LevelFromText("P.\n..");
  Frame({vk::Left, vk::Down, vk::Right});
  Frames(20);
  EXPECT_AT(level.player, Px(1), Px(0));
}

// A crate does not check whether it is moving; a stone does. A block that
// resumes its slide on ice sets off in the frame's update, still in its cell,
// before the player (updated last) walks into that cell.
TEST_F(PushTimingTest, CrateStartingASlideCanBePushedAgainStoneRefuses) {
  {
    const TestLevel level = LevelFromText("#PC~~~.#");
    auto* crate = level.First("CRATE");
    Frame({vk::Right});  // frame 1: push onto the ice
    Frames(20);          // frame 21: both arrive; the crate rests with a pending move
    EXPECT_AT(crate, Px(3), Px(0));
    EXPECT_EQ(crate->iState, 0);
    Frame({vk::Right});  // frame 22: the crate sets off, then the player pushes it
    EXPECT_EQ(crate->iState, 1);
    EXPECT_EQ(level.player->iState, 1) << "the moving crate accepted the push";
    EXPECT_EQ(iMovesMade, 2);
    EXPECT_EQ(liGlobalBackUps.size(), 2u);
  }
  {
    const TestLevel level = LevelFromText("#PS~~~.#");
    auto* stone = level.First("STONE");
    Frame({vk::Right});
    Frames(20);
    Frame({vk::Right});
    EXPECT_EQ(stone->iState, 1);
    EXPECT_EQ(level.player->iState, 0) << "the moving stone refused";
    EXPECT_EQ(level.player->iDirection, 1);
    EXPECT_EQ(iMovesMade, 1);
    EXPECT_EQ(liGlobalBackUps.size(), 1u);
  }
}

// A block between two cells is in no cell: the player may enter the cell it
// is sliding into, and both then stand in one cell.
TEST_F(PushTimingTest, PlayerAndSlidingCrateEndInOneCell) {
  const TestLevel level = LevelFromText(R"(
#..P.#
#C~..#
#....#
######
)");
  auto* crate = level.First("CRATE");
  // The crate is at rest with a pending move, as on any cell of a slide.
  crate->liMoveQue.push_back(1);
  Frames(2);          // frame 1: it sets off for the ice; frame 2: between cells
  Frame({vk::Down});  // frame 3: the player steps toward (3, 1)
  Frames(18);         // frame 21: the crate is on the ice
  EXPECT_AT(crate, Px(2), Px(1));
  Frame();  // frame 22: the crate rests one frame, then sets off for (3, 1)
  EXPECT_EQ(level.player->fYPos, 38.0f) << "the player is between cells";
  EXPECT_EQ(crate->iState, 1);
  Frames(20);  // frame 42
  EXPECT_AT(level.player, Px(3), Px(1));
  EXPECT_AT(crate, Px(3), Px(1));
  EXPECT_EQ(iMovesMade, 1);

  // The player steps out (only the target cell is tested) and back in,
  // pushing the crate.
  Frame({vk::Up});
  Frames(20);
  EXPECT_AT(level.player, Px(3), Px(0));
  Frame({vk::Down});
  Frames(20);
  EXPECT_AT(level.player, Px(3), Px(1));
  EXPECT_AT(crate, Px(3), Px(2));
  EXPECT_EQ(iMovesMade, 3);
}

}  // namespace
