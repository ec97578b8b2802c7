// Undo: one step per accepted move, taking back whole slides and rolls, with
// the counters; nothing to undo changes nothing.
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "support/level_fixture.h"
#include "world/grid_codes.h"

namespace {

class UndoTest : public WorldFixture {};

TEST_F(UndoTest, UndoRightAfterTheStartChangesNothing) {
  const TestLevel level = LevelFromText("#P.C.#");
  UndoFrame();
  EXPECT_AT(level.player, Px(1), Px(0));
  EXPECT_AT(level.First("CRATE"), Px(3), Px(0));
  EXPECT_EQ(level.player->iDirection, 0);
  EXPECT_EQ(iMovesMade, 0);
  EXPECT_TRUE(liGlobalBackUps.empty());
  EXPECT_TRUE(level.player->liBackUps.empty());
}

TEST_F(UndoTest, ThreeMovesThreeUndosAndAFourthThatDoesNothing) {
  const TestLevel level = LevelFromText("#P*C.#\n#....#");
  auto* crystal = level.First("CRYSTAL");
  auto* crate = level.First("CRATE");
  Frame({vk::Right});  // collects the crystal
  Frames(20);
  Frame({vk::Right});  // pushes the crate
  Frames(20);
  Frame({vk::Down});
  Frames(20);
  EXPECT_AT(level.player, Px(3), Px(1));
  EXPECT_EQ(iMovesMade, 3);
  EXPECT_EQ(liGlobalBackUps.size(), 3u);
  // A record per step in which the object had changed since its previous record.
  for (const auto& object : liGameObjects) {
    // The crystal is unchanged at the third step (already collected).
    const std::size_t expected = object->iNeedsBackUp == 0 ? 0u : object.get() == crystal ? 2u : 3u;
    EXPECT_EQ(object->liBackUps.size(), expected) << object->strID;
  }

  UndoFrame();
  EXPECT_AT(level.player, Px(3), Px(0));
  EXPECT_EQ(level.player->iDirection, 2) << "facing the move that was undone";
  EXPECT_EQ(iMovesMade, 2);
  UndoFrame();
  EXPECT_AT(level.player, Px(2), Px(0));
  EXPECT_AT(crate, Px(3), Px(0));
  EXPECT_EQ(crate->iDirection, 1) << "the snapshot was taken after the crate was asked";
  EXPECT_EQ(iMovesMade, 1);
  UndoFrame();
  EXPECT_AT(level.player, Px(1), Px(0));
  EXPECT_EQ(level.player->iDirection, 1);
  EXPECT_EQ(crystal->iVisible, 1);
  EXPECT_EQ(iCrystalsCollected, 0);
  EXPECT_EQ(iMovesMade, 0);
  EXPECT_TRUE(liGlobalBackUps.empty());

  UndoFrame();
  EXPECT_AT(level.player, Px(1), Px(0));
  EXPECT_EQ(level.player->iDirection, 1);
  EXPECT_EQ(iMovesMade, 0);
}

TEST_F(UndoTest, ARefusedMoveAddsNoStep) {
  const TestLevel level = LevelFromText("#P.#");
  Frame({vk::Right});
  Frames(20);
  Frame({vk::Right});  // the wall refuses
  EXPECT_EQ(iMovesMade, 1);
  EXPECT_EQ(liGlobalBackUps.size(), 1u);
  UndoFrame();
  EXPECT_AT(level.player, Px(1), Px(0));
  EXPECT_EQ(iMovesMade, 0);
}

TEST_F(UndoTest, UndoOfASmashBringsTheCrateBack) {
  const TestLevel level = LevelFromText("#PB.C.#");
  auto* crate = level.First("CRATE");
  Frame({vk::Right});
  SettleFrames();
  ASSERT_EQ(crate->iVisible, 0);
  const std::size_t dust = liStarDust.size();
  UndoFrame();
  EXPECT_EQ(crate->iVisible, 1);
  EXPECT_AT(crate, Px(4), Px(0));
  EXPECT_AT(level.First("BOULDER"), Px(2), Px(0));
  EXPECT_EQ(liStarDust.size(), dust);
}

TEST_F(UndoTest, ARollIsUndoneWholeAndTheAngleStays) {
  const TestLevel level = LevelFromText("#PB.....#");
  auto* boulder = level.First<TBOULDER>("BOULDER");
  Frame({vk::Right});
  SettleFrames();
  EXPECT_AT(boulder, Px(7), Px(0));
  const float angle = boulder->fRotation;
  UndoFrame();
  EXPECT_AT(boulder, Px(2), Px(0));
  EXPECT_EQ(boulder->iState, 0);
  EXPECT_EQ(boulder->fRotation, angle);
  EXPECT_EQ(iMovesMade, 0);
}

TEST_F(UndoTest, UndoWhileABoulderPushedTwoMovesAgoStillRolls) {
  const TestLevel level = LevelFromText("#PB.......#\n#.........#");
  auto* boulder = level.First("BOULDER");
  Frame({vk::Right});  // frame 1: the push
  Frames(20);          // frame 21
  Frame({vk::Down});   // frame 22: the snapshot holds the boulder 2 pixels into its second cell
  Frames(20);          // frame 42
  EXPECT_EQ(boulder->fXPos, Px(4) + 2.0f);
  UndoFrame();  // frame 43
  EXPECT_EQ(boulder->fXPos, Px(3) + 2.0f);
  EXPECT_EQ(boulder->iState, 1);
  EXPECT_EQ(boulder->fAmountMoved, 2.0f);
  EXPECT_AT(level.player, Px(2), Px(0));
  EXPECT_EQ(iMovesMade, 1);
  Frame();  // frame 44: it rolls on from there
  EXPECT_EQ(boulder->fXPos, Px(3) + 4.0f);
  SettleFrames();
  EXPECT_AT(boulder, Px(9), Px(0));
}

TEST_F(UndoTest, UndoRestoresTheFrontOfAPendingSlide) {
  const TestLevel level = LevelFromText("#PC~~~.#\n#......#");
  auto* crate = level.First("CRATE");
  Frame({vk::Right});  // frame 1
  Frames(19);          // frame 20
  Frame({vk::Down});   // frame 21: the player arrives and moves on; the crate rests with its pending move
  EXPECT_EQ(level.player->iState, 1);
  SettleFrames();
  EXPECT_AT(crate, Px(6), Px(0));
  UndoFrame();
  EXPECT_AT(crate, Px(3), Px(0));
  EXPECT_EQ(crate->iState, 0);
  EXPECT_EQ(crate->liMoveQue, std::deque<int>{1});
  EXPECT_AT(level.player, Px(2), Px(0));
  SettleFrames();
  EXPECT_AT(crate, Px(6), Px(0)) << "the slide resumes";
  EXPECT_EQ(iMovesMade, 1);
}

TEST_F(UndoTest, BackspaceWhileAnArrowIsHeldStopsWalking) {
  const TestLevel level = LevelFromText("#P...#");
  HoldFrames(20, {vk::Right});
  backend().SetKeyHeld(vk::Right, true);
  backend().PressKey(vk::Backspace);
  PlayWorldFrame();  // frame 21: at rest, the undo forgets every held key
  EXPECT_AT(level.player, Px(1), Px(0));
  EXPECT_EQ(level.player->iState, 0);
  EXPECT_EQ(iMovesMade, 0);
  PlayWorldFrame();
  EXPECT_EQ(level.player->iState, 0) << "walking waits for the key to be reported again";
}

TEST_F(UndoTest, MiddleMouseClickUndoes) {
  const TestLevel level = LevelFromText("#P..#");
  Frame({vk::Right});
  Frames(20);
  backend().Click(kMouseMiddle);
  Frame();
  EXPECT_AT(level.player, Px(1), Px(0));
  EXPECT_EQ(iMovesMade, 0);
}

TEST_F(UndoTest, NoUndoWhileThePlayerIsMoving) {
  const TestLevel level = LevelFromText("#P..#");
  Frame({vk::Right});
  UndoFrame();  // frame 2: stepping; the press waits
  EXPECT_EQ(iMovesMade, 1);
  Frames(19);  // frame 21: at rest, the pending press is read now
  EXPECT_AT(level.player, Px(1), Px(0));
  EXPECT_EQ(iMovesMade, 0);
}

TEST_F(UndoTest, AStepCostsOneRecordPerParticipatingObject) {
  const TestLevel level = LevelFromText("#PC*K.#\n#oD~S.#");
  Frame({vk::Down});
  // Player, crate, crystal, key, door, stone: six records; ground and tiles none.
  std::size_t records = 0;
  for (const auto& object : liGameObjects) records += object->liBackUps.size();
  EXPECT_EQ(records, 6u);
  EXPECT_EQ(liGlobalBackUps.size(), 1u);
  (void)level;
}

// The undo history keeps only the records of objects that changed; undoing
// must still restore exactly what a full snapshot of every object would. On
// random levels with random play (moves while blocks still slide and roll,
// undos at any time), every undo is compared with full snapshots the test
// takes itself at each step.
class UndoHistoryTest : public WorldFixture {
 protected:
  struct ObjectSnapshot {
    float x, y, moved;
    int state, direction, visible, queueFront;
  };
  struct Snapshot {
    std::vector<ObjectSnapshot> objects;  // every object in list order
    int moves, keys, crystals;
  };

  static ObjectSnapshot Of(const TGAMEOBJECT& o) {
    return {o.fXPos,
            o.fYPos,
            o.fAmountMoved,
            o.iState,
            o.iDirection,
            o.iVisible,
            o.liMoveQue.empty() ? -1 : o.liMoveQue.front()};
  }
  static Snapshot Take() {
    Snapshot s{{}, iMovesMade, iKeysCollected, iCrystalsCollected};
    for (const auto& object : liGameObjects) s.objects.push_back(Of(*object));
    return s;
  }
  static bool Same(const ObjectSnapshot& a, const ObjectSnapshot& b) {
    return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
           std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
           std::bit_cast<std::uint32_t>(a.moved) == std::bit_cast<std::uint32_t>(b.moved) &&
           a.state == b.state && a.direction == b.direction && a.visible == b.visible &&
           a.queueFront == b.queueFront;
  }
  static std::size_t Records() {
    std::size_t n = 0;
    for (const auto& object : liGameObjects) n += object->liBackUps.size();
    return n;
  }

  // A random level in a random part of the grid: every ground, object and
  // marker code, often ice, the player somewhere inside.
  static void BuildRandomLevel(std::mt19937& rng) {
    auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    ResetLevelGrid();
    const int w = 4 + below(10), h = 4 + below(8);
    const int ox = below(iMapWidth - w + 1), oy = below(iMapHeight - h + 1);
    const int iceShare = below(60);
    for (int x = ox; x < ox + w; ++x)
      for (int y = oy; y < oy + h; ++y) {
        const int g = below(100);
        iMapGrid[0][x][y] = g < 5               ? code::Empty
                            : g < 12            ? code::Wall
                            : g < 12 + iceShare ? code::Ice
                                                : code::Floor;
        const int o = below(100);
        iMapGrid[1][x][y] = o < 55   ? code::Empty
                            : o < 60 ? code::Door
                            : o < 75 ? code::Crate
                            : o < 83 ? code::Stone
                            : o < 90 ? code::Boulder
                            : o < 96 ? code::Crystal
                                     : code::Key;
        if (below(100) < 10) iMapGrid[2][x][y] = code::TargetTile;
      }
    const int px = ox + below(w), py = oy + below(h);
    iMapGrid[0][px][py] = code::Floor;
    iMapGrid[1][px][py] = code::Empty;
    iMapGrid[2][px][py] = code::PlayerStart;
    TGAMEOBJECT::RemoveAll();
    TMAPEDITORSTATE::PlayCurrentMap();
  }
};

TEST_F(UndoHistoryTest, EveryUndoRestoresWhatAFullSnapshotWould) {
  std::mt19937 rng(16);
  int undos = 0, changedSteps = 0;
  for (int levelNo = 0; levelNo < 150; ++levelNo) {
    BuildRandomLevel(rng);
    TGAMEOBJECT* player = liGameObjects.back().get();
    ASSERT_EQ(player->strID, "PLAYER");
    std::vector<Snapshot> steps;
    for (int action = 0; action < 80; ++action) {
      const int roll = static_cast<int>(rng() % 100);
      if (roll < 55) {
        // A move as TryToMove makes it, with the full snapshot taken at the
        // moment the history takes its step.
        const int d = static_cast<int>(rng() % 4);
        player->iDirection = d;
        if (player->AbleToMove(d) != 0) {
          const Snapshot now = Take();
          std::size_t changed = 0;
          for (std::size_t i = 0; i < liGameObjects.size(); ++i) {
            if (liGameObjects[i]->iNeedsBackUp == 0) continue;
            if (steps.empty() || !Same(steps.back().objects[i], now.objects[i])) ++changed;
          }
          const std::size_t before = Records();
          TGAMEOBJECT::BackUpAll();
          ASSERT_EQ(Records() - before, changed) << "a step holds only the objects that changed";
          changedSteps += changed > 0 ? 1 : 0;
          steps.push_back(now);
          player->MakeToMove(d);
        }
      } else if (roll < 80) {
        TGAMEOBJECT::UndoAll();
        ++undos;
        if (steps.empty()) continue;
        const Snapshot expected = steps.back();
        steps.pop_back();
        ASSERT_EQ(iMovesMade, expected.moves);
        ASSERT_EQ(iKeysCollected, expected.keys);
        ASSERT_EQ(iCrystalsCollected, expected.crystals);
        ASSERT_EQ(liGlobalBackUps.size(), steps.size());
        for (std::size_t i = 0; i < liGameObjects.size(); ++i) {
          const TGAMEOBJECT& object = *liGameObjects[i];
          if (object.iNeedsBackUp == 0) continue;
          ASSERT_TRUE(Same(Of(object), expected.objects[i]))
              << "level " << levelNo << ", action " << action << ", object " << i << " " << object.strID;
          ASSERT_LE(object.liMoveQue.size(), 1u) << "undo leaves at most the front of the queue";
        }
      }
      Frames(static_cast<int>(rng() % 30));
    }
  }
  EXPECT_GT(undos, 2000);
  EXPECT_GT(changedSteps, 2000);
}

}  // namespace
