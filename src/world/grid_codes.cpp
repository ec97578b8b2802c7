/*
 * Maps a layer and code to the row that describes it, and gives each buildable row a function that
 * adds its object to the level. The rows are constant, and callers get views or pointers into
 * them, never copies. The player start has no build function, so a caller must test build before
 * calling it.
 */
#include "world/grid_codes.h"

#include "world/boulder.h"
#include "world/crate.h"
#include "world/crystal.h"
#include "world/pit.h"
#include "world/target_tile.h"
#include "world/tiles.h"

namespace {

template <class T>
void Build(float x, float y) {
  // New appends the object first, which gives it its list index and files it at (0, 0);
  // SetPosition inside Create then moves it to the cell at (x, y).
  TGAMEOBJECT::New<T>()->Create(x, y);
}

// clang-format off
constexpr GridCode kGridCodes[] = {
  // layer          code               kind              name           sprite            build                 y    floor ice   target
  {layer::Ground, code::Floor,       Kind::Floor,      "floor",       "GRASS",          Build<TFLOOR>,        40,  U'.', 0,    0},
  {layer::Ground, code::Wall,        Kind::Wall,       "wall",        "WALL",           Build<TWALL>,         80,  U'#', 0,    0},
  {layer::Ground, code::Ice,         Kind::Ice,        "ice",         "ICE",            Build<TICE>,          120, U'~', 0,    0},
  {layer::Ground, code::Pit,         Kind::Pit,        "pit",         "PIT",            Build<TPIT>,          480, U'_', 0,    0},
  {layer::Object, code::Crate,       Kind::Crate,      "crate",       "CRATE",          Build<TCRATE>,        160, U'C', U'c', U'&'},
  {layer::Object, code::Stone,       Kind::Stone,      "stone",       "STONE",          Build<TSTONE>,        200, U'S', U's', U'%'},
  {layer::Object, code::Boulder,     Kind::Boulder,    "boulder",     "BOULDER",        Build<TBOULDER>,      240, U'B', U'b', U'@'},
  {layer::Object, code::Crystal,     Kind::Crystal,    "crystal",     "CRYSTAL",        Build<TCRYSTAL>,      280, U'*', U'+', 0},
  {layer::Object, code::Key,         Kind::Key,        "key",         "KEY",            Build<TKEY>,          320, U'K', U'k', 0},
  {layer::Object, code::Door,        Kind::Door,       "door",        "DOOR",           Build<TDOOR>,         360, U'D', 0,    0},
  {layer::Marker, code::TargetTile,  Kind::TargetTile, "target tile", "TARGETTILE_RED", Build<TTARGETTILE>,   400, U'o', U'O', 0},
  {layer::Marker, code::PlayerStart, Kind::Player,     "player start","PLAYER",         nullptr,              440, U'P', U'p', 0},
};
// clang-format on

}  // namespace

// The view stays valid for the whole run, since the table is static.
std::span<const GridCode> GridCodes() { return kGridCodes; }

// Both values must match because codes repeat across layers: 2 is a wall on the ground, a crate
// among objects and the player start among markers.
const GridCode* FindGridCode(int layerIndex, int codeValue) {
  if (codeValue == code::Empty) return nullptr;
  for (const GridCode& entry : kGridCodes)
    if (entry.layer == layerIndex && entry.code == codeValue) return &entry;
  // No row matched, as for code 5 on the ground layer, whose codes end at 4.
  return nullptr;
}
