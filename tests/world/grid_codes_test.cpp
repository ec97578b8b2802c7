/*
 * Checks the grid code table from three sides: against a hand-written list of expected objects,
 * against the world built from a grid, and against the level text format. The first test puts each
 * expected code alone into the grid, plays the map and looks at the object that appears. The
 * others ask for codes that have no row, and send each text character through the parser and back.
 * The grid and the object list are global, so they are emptied before each build.
 */
#include "world/grid_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "support/level_fixture.h"

namespace {

// What the game builds for each code, as its objects name themselves.
struct Expected {
  // The layer belongs to the key, since the same number may stand for different things in
  // different layers.
  int layer;
  int code;
  const char* objectID;  // "" for the player start (the player is built anyway)
};

// This list is kept by hand, apart from the table under test. A new row in the table needs an
// entry here too, or the size check at the end of the first test fails.
constexpr Expected kExpected[] = {
    {layer::Ground, code::Floor, "FLOOR"},     {layer::Ground, code::Wall, "WALL"},
    {layer::Ground, code::Ice, "ICE"},         {layer::Object, code::Door, "DOOR"},
    {layer::Object, code::Crate, "CRATE"},     {layer::Object, code::Stone, "STONE"},
    {layer::Object, code::Boulder, "BOULDER"}, {layer::Object, code::Crystal, "CRYSTAL"},
    {layer::Object, code::Key, "KEY"},         {layer::Marker, code::TargetTile, "TARGETTILE"},
    {layer::Marker, code::PlayerStart, ""},    {layer::Ground, code::Pit, "PIT"},
};

class GridCodesTest : public WorldFixture {};

TEST_F(GridCodesTest, EveryCodeHasOneRowAndBuildsItsObject) {
  std::set<std::pair<int, int>> seen;
  std::set<int> paletteHeights;
  for (const GridCode& entry : GridCodes()) {
    // insert reports false in second when the pair is already present, which is how a duplicate
    // row is caught.
    EXPECT_TRUE(seen.insert({entry.layer, entry.code}).second) << entry.name << " has two rows";
    EXPECT_TRUE(paletteHeights.insert(entry.paletteY).second) << entry.name << " shares a palette slot";
    EXPECT_LE(entry.code, kMaxGridCode);
  }
  for (const Expected& expected : kExpected) {
    SCOPED_TRACE(std::to_string(expected.layer) + "," + std::to_string(expected.code));
    const GridCode* entry = FindGridCode(expected.layer, expected.code);
    ASSERT_NE(entry, nullptr);
    // The code alone in one cell of an otherwise empty grid; the player is
    // always built last, at the start cell or the corner.
    TGAMEOBJECT::RemoveAll();
    // Without a fresh grid the code of the previous pass would still be in its layer and would
    // build a second object.
    ResetLevelGrid();
    // The indices are layer, column, row. Column 2 and row 3 differ, so a swap of x and y would
    // put the object at the wrong position.
    iMapGrid[expected.layer][2][3] = expected.code;
    TMAPEDITORSTATE::PlayCurrentMap();
    if (std::string(expected.objectID).empty()) {
      ASSERT_EQ(liGameObjects.size(), 1u);
      EXPECT_EQ(liGameObjects.back()->strID, "PLAYER");
      EXPECT_EQ(liGameObjects.back()->fXPos, Px(2));
      EXPECT_EQ(liGameObjects.back()->fYPos, Px(3));
    } else {
      // With the player built last, the front of the list is the object made from the code.
      ASSERT_EQ(liGameObjects.size(), 2u);
      EXPECT_EQ(liGameObjects.front()->strID, expected.objectID);
      EXPECT_EQ(liGameObjects.front()->fXPos, Px(2));
      EXPECT_EQ(liGameObjects.front()->fYPos, Px(3));
    }
  }
  EXPECT_EQ(seen.size(), std::size(kExpected));
}

// Negative layers and codes are asked as well as plain unused ones; each must be answered with a
// null pointer.
TEST_F(GridCodesTest, UnknownCodesHaveNoRow) {
  for (const auto& [layerIndex, codeValue] :
       {std::pair{0, 0}, {1, 0}, {0, 5}, {1, 7}, {2, 3}, {3, 1}, {-1, 1}, {1, 255}, {0, -5}})
    EXPECT_EQ(FindGridCode(layerIndex, codeValue), nullptr) << layerIndex << "," << codeValue;
}

TEST_F(GridCodesTest, TextCharactersReadAsTheirCodesAndWriteBack) {
  for (const GridCode& entry : GridCodes()) {
    SCOPED_TRACE(entry.name);
    // Up to three characters may stand for one entry, depending on what lies under it. An object
    // on a target, for example, reads as floor ground plus a target marker.
    const struct {
      char32_t ch;
      int ground;
      int marker;
    } places[] = {{entry.onFloor, code::Floor, 0},
                  {entry.onIce, code::Ice, 0},
                  {entry.onTarget, code::Floor, code::TargetTile}};
    for (const auto& place : places) {
      // Zero means that the entry has no character for this place.
      if (place.ch == 0) continue;
      std::string row = "#";
      row.push_back(static_cast<char>(place.ch));
      row += "#\n";
      LevelTextError error;
      const auto level = ParseLevelText(row, &error);
      ASSERT_TRUE(level) << error.message;
      // The row is wall, character, wall, so the character under test lands in column 1, row 0.
      const int ground = level->cells[layer::Ground][1][0];
      const int object = level->cells[layer::Object][1][0];
      const int marker = level->cells[layer::Marker][1][0];
      // A ground entry is itself the ground of its cell, so the ground listed for the place does
      // not apply to it.
      if (entry.layer == layer::Ground) {
        EXPECT_EQ(ground, entry.code);
      } else {
        EXPECT_EQ(ground, place.ground);
        EXPECT_EQ(entry.layer == layer::Object ? object : marker, entry.code);
        // For a marker entry the marker cell already holds its own code, checked just above; only
        // objects can have a separate marker beneath them.
        if (entry.layer == layer::Object) {
          EXPECT_EQ(marker, place.marker);
        }
      }
      // Writing back must give the same character, so two entries or places cannot share one
      // without failing here.
      EXPECT_EQ(FormatLevelText(*level), row);
    }
  }
}

}  // namespace
