// The rules look cells up through an index; it must always answer what a
// scan of the whole list in list order answers.
#include <random>

#include "support/level_fixture.h"

namespace {

// The reference answer, found without the index. Hidden objects are left out, positions must be
// equal to the last bit, and matches come in list order.
std::vector<TGAMEOBJECT*> ScanList(float x, float y) {
  std::vector<TGAMEOBJECT*> found;
  for (const auto& object : liGameObjects)
    if (object->iVisible != 0 && object->fXPos == x && object->fYPos == y) found.push_back(object.get());
  return found;
}

// The callback returns true for every object so that the walk goes on to the end of the cell; the
// result keeps the order in which the index hands objects out.
std::vector<TGAMEOBJECT*> LookUp(float x, float y) {
  std::vector<TGAMEOBJECT*> found;
  TGAMEOBJECT::ForEachInCell(x, y, [&found](TGAMEOBJECT& object) {
    found.push_back(&object);
    return true;
  });
  return found;
}

::testing::AssertionResult IndexAgreesEverywhere() {
  // Negative columns and rows are asked too. Comparing whole vectors checks the order within a
  // cell as well as its contents.
  for (int col = -3; col < 33; ++col)
    for (int row = -3; row < 28; ++row) {
      const float x = Px(col), y = Px(row);
      if (LookUp(x, y) != ScanList(x, y))
        return ::testing::AssertionFailure() << "cell " << col << ", " << row;
    }
  // An object in mid-step stands between cells, where the loop above never looks, so each object's
  // own position is asked as well.
  for (const auto& object : liGameObjects) {
    if (LookUp(object->fXPos, object->fYPos) != ScanList(object->fXPos, object->fYPos))
      return ::testing::AssertionFailure()
             << object->strID << " at " << object->fXPos << ", " << object->fYPos;
  }
  return ::testing::AssertionSuccess();
}

class CellIndexTest : public WorldFixture {};

TEST_F(CellIndexTest, AgreesWithTheListThroughRandomPlay) {
  const TestLevel level = LevelFromText(R"(
Legend 1=1,6,1
############
#P.C.~~b.o.#
#.CC*~c~.&.#
#.B.S.O~.D.#
#..~~~~1.B.#
#.o.C..~~..
############
)");
  // The fixed seed repeats the same play on every run, so a reported frame number can be reached
  // again.
  std::mt19937 random(11);
  const int keys[] = {vk::Up, vk::Right, vk::Down, vk::Left};
  for (int f = 0; f < 3000; ++f) {
    const int roll = static_cast<int>(random() % 10);
    if (roll < 6) {
      Frame({keys[random() % 4]});
    } else if (roll == 6) {
      UndoFrame();
    } else {
      Frame();
    }
    // A step takes 20 frames and 7 shares no factor with 20, so the checks fall on changing points
    // of a step.
    if (f % 7 == 0) {
      ASSERT_TRUE(IndexAgreesEverywhere()) << "frame " << f;
    }
  }
  EXPECT_GT(iMovesMade + static_cast<int>(liGlobalBackUps.size()), 0);
  (void)level;
}

TEST_F(CellIndexTest, OddPositionsAreScannedInFull) {
  LevelFromText("P.C");
  auto* stone = TGAMEOBJECT::New<TSTONE>();
  stone->Create(3.0f, 5.0f);
  auto* crate = TGAMEOBJECT::New<TCRATE>();
  crate->Create(-1.0e9f, 40.0f);
  EXPECT_EQ(LookUp(3.0f, 5.0f), std::vector<TGAMEOBJECT*>{stone});
  EXPECT_EQ(LookUp(-1.0e9f, 40.0f), std::vector<TGAMEOBJECT*>{crate});
  EXPECT_EQ(stone->AbleToMove(1), 1);
  EXPECT_TRUE(IndexAgreesEverywhere());
}

TEST_F(CellIndexTest, RebuildAfterPositionsWrittenDirectly) {
  const TestLevel level = LevelFromText("P.C.");
  auto* crate = level.First("CRATE");
  crate->fXPos = Px(3);
  // The direct write to fXPos bypasses the index, so it is rebuilt before the next lookup.
  TGAMEOBJECT::RebuildCellIndex();
  EXPECT_TRUE(IndexAgreesEverywhere());
  const auto third = LookUp(Px(3), 0);
  ASSERT_EQ(third.size(), 2u);
  EXPECT_EQ(third[0]->strID, "FLOOR");
  EXPECT_EQ(third[1], crate);
}

}  // namespace
