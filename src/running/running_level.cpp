/*
 * Copies the live world into the solver's own types: the grid cell by cell, and the object list as
 * one resting state. Objects carry no index, so they are matched to the level by order: the n-th
 * object built from the object layer has to be of the same kind as the n-th entry of
 * level.objects(). Whatever does not fit ends the reading with nullopt, so a caller gets a whole
 * state or none.
 */
#include "running/running_level.h"

#include "levels/level_grid.h"
#include "world/game_object.h"
#include "world/grid_codes.h"
#include "world/target_tile.h"

namespace solver {

namespace {

// Whether objects of the kind are built from the object layer (doors, blocks, items).
bool IsLayerOneKind(Kind kind) {
  for (const GridCode& entry : GridCodes())
    if (entry.layer == layer::Object && entry.kind == kind) return true;
  return false;
}

// A world position in pixels as a cell; false when it is not on a cell.
bool CellOf(float x, float y, int* cx, int* cy) {
  // The cast drops a fraction, so casting back and comparing finds positions between pixels, and
  // the remainder then finds those between cells: 2 * iTileSize gives cell 2, one pixel more gives
  // false. The outputs are written on success only.
  const int ix = static_cast<int>(x);
  const int iy = static_cast<int>(y);
  if (static_cast<float>(ix) != x || static_cast<float>(iy) != y) return false;
  if (ix % iTileSize != 0 || iy % iTileSize != 0) return false;
  *cx = ix / iTileSize;
  *cy = iy / iTileSize;
  return true;
}

}  // namespace

Grid GridOfMap() {
  Grid grid;
  for (int l = 0; l < kGridLayers; ++l)
    for (int x = 0; x < kGridWidth; ++x)
      for (int y = 0; y < kGridHeight; ++y) grid.at(l, x, y) = iMapGrid[l][x][y];
  return grid;
}

std::optional<RestState> RestStateOfObjects(const Level& level) {
  RestState state;
  const auto& objects = level.objects();
  bool havePlayer = false;
  for (const auto& owned : liGameObjects) {
    const TGAMEOBJECT& object = *owned;
    if (object.iState != 0 || !object.liMoveQue.empty()) return std::nullopt;
    const Kind kind = object.kind;
    if (kind == Kind::Player) {
      if (!CellOf(object.fXPos, object.fYPos, &state.player.x, &state.player.y)) return std::nullopt;
      if (!Level::InArea(state.player.x, state.player.y)) return std::nullopt;
      state.player.dir = object.iDirection;
      havePlayer = true;
    } else if (kind == Kind::Pit || kind == Kind::FilledPit) {
      // Only the order of the pits and their number, compared at the end, tie these flags to
      // level.pits().
      state.pitsFilled.push_back(kind == Kind::FilledPit ? 1 : 0);
    } else if (IsLayerOneKind(kind)) {
      const std::size_t i = state.objects.size();
      // The bound goes first, as the world may hold more objects than the level lists.
      if (i >= objects.size() || objects[i].kind != kind) return std::nullopt;
      ObjectState s;
      s.visible = object.iVisible != 0;
      s.dir = object.iDirection;
      if (!CellOf(object.fXPos, object.fYPos, &s.x, &s.y)) {
        // A burst crate stays where it burst, off the grid's steps or not.
        if (s.visible) return std::nullopt;
        s.x = s.y = -1000;
      } else if (s.visible && !Level::InArea(s.x, s.y)) {
        return std::nullopt;
      }
      state.objects.push_back(s);
    } else if (const auto* tile = dynamic_cast<const TTARGETTILE*>(&object)) {
      state.tileActive.push_back(static_cast<std::uint8_t>(tile->iActive != 0 ? 1 : 0));
      // Each tile overwrites this, so the tick of the last tile in the list stays.
      state.checkTick = tile->iCheckTick;
    }
  }
  // The loop notices an object too many or of the wrong kind; one that is missing shows only in
  // these counts.
  if (!havePlayer || state.objects.size() != objects.size()) return std::nullopt;
  if (static_cast<int>(state.tileActive.size()) != level.tileCount()) return std::nullopt;
  if (state.pitsFilled.size() != level.pits().size()) return std::nullopt;
  state.moves = iMovesMade;
  state.keysCollected = iKeysCollected;
  state.crystalsCollected = iCrystalsCollected;
  return state;
}

}  // namespace solver
