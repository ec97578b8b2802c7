// The one table of grid codes and the one table of rules. A level is three
// layers of small integer codes; the code table says, for each layer and
// code, its kind, name, the sprite that shows it, the object class that the
// level builds for it, where the editor's palette shows it and the characters
// of the level text form. The rule table says, for a mover and an object in
// the cell it is about to enter, what happens. The world's objects and the
// solver's model both decide by these two tables. Adding a tile kind means a
// kind, a row in each table and one new class.
#pragma once

#include <cstdint>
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
constexpr int Pit = 4;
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

// What a cell's content is to the rules. None stands for a cell without
// ground (the void), which every mover enters freely.
enum class Kind : std::uint8_t {
  None,
  Floor,
  Wall,
  Ice,
  Door,
  Crate,
  Stone,
  Boulder,
  Crystal,
  Key,
  TargetTile,
  Player,
  Pit,
  FilledPit,
  Count
};
inline constexpr int kKindCount = static_cast<int>(Kind::Count);

// What a mover does to one thing in the cell it is about to enter. A move is
// allowed when no occupant refuses it; when it is made, each occupant's act
// is carried out in list order.
enum class Act : std::uint8_t {
  Refuse,   // the move is refused
  Pass,     // enters; nothing happens
  Stop,     // enters, and a slide ends here
  Slide,    // enters and slides on to the next cell
  Push,     // enters when the occupant can move the same way, which it then does
  Collect,  // enters and takes the occupant
  Smash,    // enters and the occupant bursts
  HandOn,   // only while rolling, and when the occupant can move the same way:
            // the occupant takes over the move and the mover stays
  Drop,     // enters; when its step ends there the mover is gone and the
            // occupant (a pit) is filled
};

namespace rules {

// clang-format off
// Rows: the movers; columns: the occupant's kind, in the order of Kind.
inline constexpr Act kMoverActs[][kKindCount] = {
  //           None        Floor       Wall         Ice          Door         Crate        Stone        Boulder      Crystal       Key           TargetTile  Player       Pit        FilledPit
  /*Player*/  {Act::Pass,  Act::Stop,  Act::Refuse, Act::Slide,  Act::Refuse, Act::Push,   Act::Push,   Act::Push,   Act::Collect, Act::Collect, Act::Pass,  Act::Refuse, Act::Refuse, Act::Stop},
  /*Crate*/   {Act::Pass,  Act::Stop,  Act::Refuse, Act::Slide,  Act::Refuse, Act::Push,   Act::Refuse, Act::Refuse, Act::Refuse,  Act::Refuse,  Act::Pass,  Act::Refuse, Act::Drop,   Act::Stop},
  /*Stone*/   {Act::Pass,  Act::Stop,  Act::Refuse, Act::Slide,  Act::Refuse, Act::Refuse, Act::Refuse, Act::Refuse, Act::Refuse,  Act::Refuse,  Act::Pass,  Act::Refuse, Act::Drop,   Act::Stop},
  /*Boulder*/ {Act::Pass,  Act::Pass,  Act::Refuse, Act::Pass,   Act::Refuse, Act::Smash,  Act::Refuse, Act::HandOn, Act::Refuse,  Act::Refuse,  Act::Pass,  Act::Refuse, Act::Drop,   Act::Pass},
};
// clang-format on

// The row of a mover in kMoverActs, -1 for a kind that never moves.
constexpr int MoverRow(Kind mover) {
  switch (mover) {
    case Kind::Player:
      return 0;
    case Kind::Crate:
      return 1;
    case Kind::Stone:
      return 2;
    case Kind::Boulder:
      return 3;
    default:
      return -1;
  }
}

}  // namespace rules

// What a mover does to an occupant of the cell it is about to enter.
constexpr Act RuleFor(Kind mover, Kind occupant) {
  const int row = rules::MoverRow(mover);
  const int column = static_cast<int>(occupant);
  if (row < 0 || column < 0 || column >= kKindCount) return Act::Refuse;
  return rules::kMoverActs[row][column];
}

// Whether the kind ever moves (the player and the blocks).
constexpr bool Moves(Kind kind) { return rules::MoverRow(kind) >= 0; }

// Whether a mover of this kind refuses a new move while it is still stepping
// (a crate takes one at once; the others wait for rest).
constexpr bool WaitsForRest(Kind mover) { return mover != Kind::Crate; }

// Whether the kind, standing on a target tile, covers it.
constexpr bool CoversTarget(Kind kind) {
  switch (kind) {
    case Kind::Wall:
    case Kind::Door:
    case Kind::Crate:
    case Kind::Stone:
    case Kind::Boulder:
    case Kind::Key:
      return true;
    default:
      return false;
  }
}

// Whether a crystal or key may lie on the ground of this kind (never in a pit).
constexpr bool HoldsItems(Kind ground) { return ground != Kind::Pit; }

// Whether the player takes the kind when it steps into its cell.
constexpr bool Collectable(Kind kind) { return RuleFor(Kind::Player, kind) == Act::Collect; }

struct GridCode {
  int layer;
  int code;
  Kind kind;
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
