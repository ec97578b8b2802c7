// A fast model of the puzzle rules for the solver. It steps the same frames
// as the real objects (same update order, same scans in list order, same
// queues and timing) but keeps only what moves: the blocks, the player, the
// visibility of items and doors, and the target tiles' coverage and phase.
// What a mover does to what it meets is the world's rule table
// (world/grid_codes.h), read here as the objects read it. A differential
// test holds it equal to the real objects.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "world/grid_codes.h"

namespace solver {

inline constexpr int kGridWidth = 30;
inline constexpr int kGridHeight = 25;
inline constexpr int kGridLayers = 3;
// The game stops waiting for a command's objects to rest after this many frames.
inline constexpr long kModelRestLimit = 100000;
// The model follows movers this many cells beyond the grid (open void). A
// player or block that walks further out is reported as OutOfArea; a boulder
// that rolls further out never comes back.
inline constexpr int kMargin = 2;
inline constexpr int kAreaWidth = kGridWidth + 2 * kMargin;
inline constexpr int kAreaHeight = kGridHeight + 2 * kMargin;

// Level codes by layer, column, row, as the level file holds them.
struct Grid {
  std::array<std::array<std::array<int, kGridHeight>, kGridWidth>, kGridLayers> code{};
  int& at(int layer, int x, int y) { return code[layer][x][y]; }
  int at(int layer, int x, int y) const { return code[layer][x][y]; }
};

// The world's kinds (world/grid_codes.h).
using ::Kind;

// Direction codes: 0 up, 1 right, 2 down, 3 left.
inline constexpr int kDx[4] = {0, 1, 0, -1};
inline constexpr int kDy[4] = {-1, 0, 1, 0};
// The command letter of each direction code.
inline constexpr char kCommandLetters[4] = {'U', 'R', 'D', 'L'};

// One object as the real game shows it: position in cells, facing, visibility.
struct ObjectState {
  int x = 0;
  int y = 0;
  int dir = 0;
  bool visible = true;
  bool operator==(const ObjectState&) const = default;
};

// A level at rest: every object at rest in a cell, every queue empty.
struct RestState {
  std::vector<ObjectState> objects;  // layer-1 objects in list order (doors show the door state)
  ObjectState player;
  std::vector<std::uint8_t> tileActive;  // per target tile
  std::vector<std::uint8_t> pitsFilled;  // per pit, in list order
  int checkTick = 0;                     // frames since the tiles' last check
  int moves = 0;
  int keysCollected = 0;
  int crystalsCollected = 0;
  bool operator==(const RestState&) const = default;
};

// The fixed part of a level: ground, where the items, doors and target tiles
// are, and the movers in list order.
class Level {
 public:
  explicit Level(const Grid& grid);

  struct Object {
    Kind kind;
    int x;
    int y;
  };

  // Layer-1 objects (doors, blocks, items) in list order.
  const std::vector<Object>& objects() const { return objects_; }
  // Indices into objects() of the crates, stones and boulders, in list order.
  const std::vector<int>& movers() const { return movers_; }
  int playerX() const { return playerX_; }
  int playerY() const { return playerY_; }
  int keysTotal() const { return keysTotal_; }
  int crystalsTotal() const { return crystalsTotal_; }
  int doorCount() const { return doorCount_; }
  int tileCount() const { return static_cast<int>(tileX_.size()); }
  // Area indices of the pits, in list order.
  const std::vector<int>& pits() const { return pits_; }
  // Indices into objects() of the crystals and keys, in list order.
  const std::vector<int>& items() const { return items_; }
  // Whether a cell holds a wall (walls never go away).
  bool WallAt(int x, int y) const { return InArea(x, y) && ground_[AreaIndex(x, y)] == Kind::Wall; }
  // The layer-1 object standing in a cell from the start (door, crystal or key), or null.
  const Object* StaticAt(int x, int y) const {
    const int i = InArea(x, y) ? staticAt_[AreaIndex(x, y)] : -1;
    return i < 0 ? nullptr : &objects_[i];
  }
  int tileX(int t) const { return tileX_[t]; }
  int tileY(int t) const { return tileY_[t]; }
  // Frames between target tile checks.
  int checkInterval() const { return checkInterval_; }
  // Tile coverage and its phase only matter when doors listen to tiles.
  bool tilesMatter() const { return doorCount_ > 0 && !tileX_.empty(); }

  // The level as built, before its first frame.
  RestState InitialState() const;

  static bool InArea(int x, int y) {
    return x >= -kMargin && x < kGridWidth + kMargin && y >= -kMargin && y < kGridHeight + kMargin;
  }
  static int AreaIndex(int x, int y) { return (x + kMargin) * kAreaHeight + (y + kMargin); }

 private:
  friend class Sim;
  std::vector<Object> objects_;
  std::vector<int> movers_;
  std::vector<int> items_;              // crystals and keys, in list order
  std::vector<Kind> ground_;            // by area index (Kind::None: no ground)
  std::vector<std::int16_t> staticAt_;  // door, crystal or key index by area index, -1 none
  std::vector<std::int16_t> tileAt_;    // target tile index by area index, -1 none
  std::vector<int> tileX_, tileY_;      // target tiles in list order
  std::vector<int> pits_;               // area indices of the pits in list order
  int playerX_ = 0, playerY_ = 0;
  int keysTotal_ = 0, crystalsTotal_ = 0, doorCount_ = 0;
  int checkInterval_ = 1;
  bool doorOnTile_ = false;
};

enum class Outcome {
  Rest,        // the level came to rest
  Completed,   // a frame collected the last key (the level ends in that frame)
  NeverRests,  // a boulder rolls off into the void for ever
  OutOfArea,   // the player or a block left the area the model follows
};

struct StepResult {
  Outcome outcome = Outcome::Rest;
  bool moved = false;  // the command's own move was allowed
  int moves = 0;       // moves counted (every step of a slide)
  int frames = 0;      // frames stepped, the command's frame included
};

// The running level. Load a resting state, apply one command, read the next
// resting state. Reused across calls so nothing is allocated per command.
class Sim {
 public:
  explicit Sim(const Level& level);

  const Level& level() const { return level_; }

  void Load(const RestState& state);
  RestState Save() const;

  // Compact key of a resting state: everything that decides the future
  // (positions, visibility, tile coverage and phase), nothing else.
  int keySize() const { return keySize_; }
  // Where in a key the player's cell (2 bytes, area index) and the item bits
  // (one per entry of Level::items(), set while the item is there) are.
  static constexpr int kKeyPlayerOffset = 0;
  int keyItemOffset() const { return 2 + 2 * player_; }
  void LoadKey(const std::uint8_t* key);
  void SaveKey(std::uint8_t* key) const;

  // One command (direction code 0..3) held for one frame, then frames until
  // the level is at rest, completed, or known never to rest.
  StepResult Apply(int dir);
  // Frames without input until the level is at rest (at least one).
  StepResult Settle();

  int keysCollected() const { return keys_; }
  int crystalsCollected() const { return crystals_; }
  bool completed() const { return keys_ >= level_.keysTotal(); }

 private:
  struct Mover {
    Kind kind;
    std::int16_t listIndex;  // position in the layer-1 list (-1 for the player)
    int x, y;
    std::uint8_t dir = 0;
    std::uint8_t state = 0;     // 0 at rest, 1 stepping
    std::uint8_t progress = 0;  // frames of the current step done (2 px each)
    std::uint8_t onRoll = 0;
    std::uint8_t visible = 1;
    std::uint8_t gone = 0;            // rolled out of the area
    std::uint8_t touched = 0;         // changed since the last resting state was loaded
    std::vector<std::uint8_t> queue;  // pending moves; back is the front entry
  };
  // An occupant of a cell: its kind and its index (a layer-1 object, a
  // mover, a target tile, or 0 for ground).
  struct Hit {
    Kind what;
    std::int16_t index;
  };

  StepResult Run(int dir);
  void Frame(int dir);
  int QuietFrames() const;
  void FastForward(int frames);
  void FastForwardTiles(int frames);
  // A command from rest into a cell that holds only ground, walking or
  // sliding while the cells ahead do too: true when the level came to rest,
  // false when the general loop must go on from the step begun.
  bool PlainMove(int dir, Kind ground, StepResult& r);
  void ClearIndex();
  void UpdateBlock(int i);
  void UpdateBoulder(int i);
  // The tiles' part of a frame: true when a tile's coverage changed.
  bool UpdateTiles() {
    if (tiles_ == 0) return false;
    if (++tick_ < checkInterval_) {
      doorsOpen_ = tileCount_ == tiles_;
      return false;
    }
    tick_ = 0;
    // While no door stands on a tile, what covers a tile does not depend on
    // the doors: a check changes nothing unless something that covers a
    // tile came or went since the last.
    if (!coverChanged_ && !doorOnTile_) {
      doorsOpen_ = tileCount_ == tiles_;
      return false;
    }
    return CheckTiles();
  }
  bool CheckTiles();
  bool CoverSettled() const;  // every tile counted as what covers it says
  void PatchSnapshot(const std::uint8_t* key);
  // Puts the mover in cell slot q of a key (0 the player, then the blocks) where the key has it.
  void MoveLoaded(int q, const std::uint8_t* key);
  void UpdatePlayer(int dir);
  bool Step(Mover& m, int i);
  bool AtRest() const;
  bool OnlyGoneMoving() const;

  int Collect(int x, int y, Hit* out) const;
  // The area index of a cell that holds only ground (and perhaps a target
  // tile), else -1.
  int PlainCell(int x, int y) const;
  bool Able(int i, int d);
  void Make(int i, int d);
  // A mover that ended its step in a cell whose ground takes it (a pit) drops
  // in: true when it did.
  bool Drop(Mover& m, int c);
  // Where the pits' bits start in a key, and setting the pits from them.
  int keyPitOffset() const { return keySize_ - static_cast<int>(level_.pits().size() + 7) / 8; }
  void LoadPits(const std::uint8_t* bits);
  // The player takes the item of a layer-1 index; a mover bursts.
  void TakeItem(int index);
  void Burst(int i);
  bool Covered(int tile) const;
  void Place(int i);
  void Lift(int i);

  // Bit t of a tile mask (64 tiles a word) stands for target tile t.
  bool TileBit(const std::vector<std::uint64_t>& mask, int t) const {
    return (mask[t >> 6] >> (t & 63)) & 1u;
  }
  void SetItem(int listIndex, bool visible);
  void ResetFixedCover();
  void Touch(int i) {
    if (!m_[i].touched) {
      m_[i].touched = 1;
      touched_.push_back(i);
      if (i < 64) touchedBits_ |= std::uint64_t{1} << i;
    }
  }
  void ForgetTouched();
  void TakeSnapshot(const std::uint8_t* key);
  void RestoreSnapshot();

  const Level& level_;
  // The ground by area index as it is now (a filled pit is no pit any more).
  std::vector<Kind> ground_;
  bool pitsChanged_ = false;  // a pit was filled since the last load
  std::vector<Mover> m_;      // blocks in list order, then the player
  int player_ = 0;
  std::vector<std::uint8_t> itemVisible_;  // by layer-1 index (crystals and keys)
  std::vector<std::int16_t> itemBit_;      // by layer-1 index: its place in Level::items(), -1 none
  std::vector<std::uint64_t> itemBits_;    // the items still there, as the key holds them
  // Target tiles as masks: those counted as covered at the last check, those a
  // block stands on, and those a wall or a key covers (changing only when a key
  // is taken).
  std::vector<std::uint64_t> tileActive_, tileUnderBlock_, tileFixed_;
  int tileCount_ = 0;  // tiles counted as covered
  int tiles_ = 0;      // the level's, kept here for the frame loop
  int checkInterval_ = 1;
  bool doorOnTile_ = false;
  // Whether what covers the tiles may have changed since the last check
  // (only followed while no door stands on a tile).
  bool coverChanged_ = true;
  int tick_ = 0;
  bool doorsOpen_ = false;
  int moves_ = 0, keys_ = 0, crystals_ = 0;
  int gone_ = 0;
  bool outOfArea_ = false;
  // Visible blocks standing exactly in each area cell, and the XOR of their
  // indices + 1 (the one block there when the count is 1).
  std::vector<std::uint8_t> moverCount_;
  std::vector<std::int16_t> moverXor_;

  // The resting state last loaded from a key: the next load puts back only
  // what the commands since then changed, then changes only what its key has
  // differently.
  struct Resting {
    int x, y;
    std::uint8_t visible;
  };
  bool snapshotValid_ = false;
  std::vector<std::uint8_t> snapshotKey_;
  std::vector<Resting> snapshotMovers_;
  std::vector<std::uint64_t> snapshotItemBits_, snapshotTileActive_, snapshotTileFixed_;
  int snapshotKeys_ = 0, snapshotCrystals_ = 0, snapshotTileCount_ = 0, snapshotTick_ = 0;
  bool snapshotDoorsOpen_ = false, snapshotCoverChanged_ = true;
  bool itemsChanged_ = false;  // an item was taken since the last load
  // Movers changed since the last load, the player always among them: the
  // others are at rest and stay so until something touches them. As bits too
  // (for the first 64 movers), to visit them in list order.
  std::vector<int> touched_;
  std::uint64_t touchedBits_ = 0;
  int keySize_ = 0;
};

}  // namespace solver
