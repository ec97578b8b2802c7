// The one table of grid codes. A level is three layers of small integer
// codes; this table says, for each layer and code, its name, the sprite that
// shows it, the object class that the level builds for it, where the editor's
// palette shows it and the characters of the level text form. Adding a tile
// kind means a row here and one new class.
#pragma once

#include <span>

// Layers of the grid.
namespace layer {
constexpr int Ground = 0;
constexpr int Object = 1;
constexpr int Marker = 2;
}  // namespace layer

// Codes within their layer; 0 is an empty cell in every layer.
namespace code {
constexpr int Empty = 0;
// ground
constexpr int Floor = 1;
constexpr int Wall = 2;
constexpr int Ice = 3;
// objects
constexpr int Door = 1;
constexpr int Crate = 2;
constexpr int Stone = 3;
constexpr int Boulder = 4;
constexpr int Crystal = 5;
constexpr int Key = 6;
// markers
constexpr int TargetTile = 1;
constexpr int PlayerStart = 2;
}  // namespace code

struct GridCode {
  int layer;
  int code;
  const char* name;    // as a level designer calls it
  const char* sprite;  // sprite ID of the tile and of its palette entry
  // Builds the object of this code with its top-left corner at (x, y) pixels;
  // nullptr for the player start, whose player is built last.
  void (*build)(float x, float y);
  int paletteY;  // the palette entry's centre in the editor's column
  // Characters of the level text form: the code on floor (for a ground code:
  // the ground alone), on ice, and on a target tile; 0 where there is none.
  char32_t onFloor;
  char32_t onIce;
  char32_t onTarget;
};

// Every code of every layer, in the editor's palette order.
std::span<const GridCode> GridCodes();
// The row of a code, or nullptr for an empty cell or a code the game does not
// know (any int is safe).
const GridCode* FindGridCode(int layer, int code);
// Largest code of any layer, and the number of codes a layer can name.
constexpr int kMaxGridCode = 6;
constexpr int kGridCodesPerLayer = 10;
