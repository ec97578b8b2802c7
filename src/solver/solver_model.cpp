/*
 * Plays a command on a compact copy of a level, frame by frame until it ends or comes to rest, and
 * turns resting states into byte keys and back. Level holds what stays fixed; Sim holds what
 * changes. A caller loads a state with Load or LoadKey, runs Apply or Settle, then reads it with
 * Save or SaveKey. In a frame the blocks, the target tiles and the player act in that order; Able
 * asks whether a move can be made, Make starts it and Step carries it through. Sim lists the
 * movers it touches, so LoadKey can undo a run cheaply, and Place and Lift must frame every change
 * of a block's cell.
 */
#include "solver/solver_model.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "levels/level_grid.h"
#include "world/game_object.h"  // the world's step timing, checked against the model's
#include "world/grid_codes.h"

namespace solver {

namespace {

// The real game stops waiting for rest after this many frames of one command.
constexpr int kFrameLimit = static_cast<int>(kModelRestLimit);
// Frames of one step of one cell (40 pixels at 2 pixels per frame).
constexpr int kStepFrames = 20;

// The model keeps its own copies of these for speed; they must stay the game's.
static_assert(kGridWidth == iMapWidth && kGridHeight == iMapHeight && kGridLayers == iMapLayers);
static_assert(kStepFrames * fMoveSpeed == static_cast<float>(iTileSize));
// Enough room for every object that can stand in one cell.
constexpr int kMaxHits = 96;
// Stands in a key for a block that has burst or filled a pit. It cannot be a cell's area index, so
// SaveKey writes it for an invisible mover and LoadKey hides the mover again on reading it.
constexpr std::uint16_t kNoCell = 0xFFFF;

// Rounds up: 64 bits take 1 word, 65 take 2. With 0 bits there are 0 words, so a level without
// items or tiles has empty bit arrays.
int Words(int bits) { return (bits + 63) / 64; }

// Key bytes have no alignment to rely on, so the word is copied out instead of read through a cast
// pointer.
std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// Small copies and compares of keys, without a library call: whole words,
// the last one overlapping the one before.
inline void CopyBytes(std::uint8_t* to, const std::uint8_t* from, int n) {
  // For n = 13 the loop copies bytes 0 to 7 and the last word bytes 5 to 12; for n = 8 the loop
  // does nothing and the last word is the whole copy. The two ranges must not overlap each other.
  if (n >= 8) {
    for (int i = 0; i < n - 8; i += 8) {
      const std::uint64_t w = Load64(from + i);
      std::memcpy(to + i, &w, 8);
    }
    const std::uint64_t last = Load64(from + n - 8);
    std::memcpy(to + n - 8, &last, 8);
    return;
  }
  // Below 8 bytes the length is split into 4, 2 and 1, so 7 takes all three steps and nothing past
  // n is touched.
  int i = 0;
  if (n - i >= 4) {
    std::memcpy(to + i, from + i, 4);
    i += 4;
  }
  if (n - i >= 2) {
    std::memcpy(to + i, from + i, 2);
    i += 2;
  }
  if (n - i >= 1) to[i] = from[i];
}

inline bool SameBytes(const std::uint8_t* a, const std::uint8_t* b, int n) {
  if (n >= 8) {
    for (int i = 0; i < n - 8; i += 8) {
      if (Load64(a + i) != Load64(b + i)) return false;
    }
    return Load64(a + n - 8) == Load64(b + n - 8);
  }
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  for (; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Bit masks as key bytes (bit j of byte b is bit 8 b + j) and back.
inline void PutBits(std::uint8_t* to, const std::uint64_t* words, std::size_t bytes) {
  // The word is read only when there is a byte to write; with bytes = 0 the pointer may come from
  // an empty vector.
  if (bytes == 1) {
    to[0] = static_cast<std::uint8_t>(words[0]);
    return;
  }
  for (std::size_t b = 0; b < bytes; ++b) to[b] = static_cast<std::uint8_t>(words[b >> 3] >> (8 * (b & 7)));
}
inline void GetBits(std::uint64_t* words, std::size_t wordCount, const std::uint8_t* from,
                    std::size_t bytes) {
  if (bytes == 1) {
    words[0] = from[0];
    return;
  }
  // The words are cleared first because the bytes are only or-ed in. Bits past the last byte thus
  // stay 0, as whole words are later compared and counted.
  for (std::size_t w = 0; w < wordCount; ++w) words[w] = 0;
  for (std::size_t b = 0; b < bytes; ++b)
    words[b >> 3] |= static_cast<std::uint64_t>(from[b]) << (8 * (b & 7));
}

// Word arrays of a handful of words (most levels: one).
void CopyWords(std::vector<std::uint64_t>& to, const std::vector<std::uint64_t>& from) {
  // Nothing is resized here: both arrays must already have the same length, which the Sim
  // constructor sees to.
  if (to.size() == 1) {
    to[0] = from[0];
  } else {
    std::copy(from.begin(), from.end(), to.begin());
  }
}

// Low byte first, whatever the machine's own order, to match how LoadKey and MoveLoaded put the
// two bytes together.
void Put16(std::uint8_t* to, std::uint16_t v) {
  to[0] = static_cast<std::uint8_t>(v & 0xFF);
  to[1] = static_cast<std::uint8_t>(v >> 8);
}

// Bits set in a word, without a library call where the target lacks the instruction.
int Bits(std::uint64_t v) {
  // Sums the bits in pairs, then in fours, then in bytes; the multiplication adds the eight byte
  // counts into the top byte. The largest result, 64, fits there.
  v = v - ((v >> 1) & 0x5555555555555555ull);
  v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((v * 0x0101010101010101ull) >> 56);
}

int CheckIntervalFor(int tiles) {
  // The tiles add 0.3 per tile in single precision and check when their
  // frame count reaches the sum.
  volatile float delay = 0.0f;
  // volatile makes each sum be stored as a float, so no wider register precision slips in; near a
  // whole number that could shift the interval by a frame.
  for (int i = 0; i < tiles; ++i) delay = delay + 0.3f;
  // The first whole frame count not below the sum: 4 tiles give about 1.2, hence 2 frames. It is
  // at least 1, also without tiles, so the remainders taken by it in FastForwardTiles never divide
  // by 0.
  int k = 1;
  while (static_cast<float>(k) < delay) ++k;
  return k;
}

}  // namespace

// Three passes over the grid, one a layer, each column by column. This order fixes the numbering
// of pits, objects, items and tiles, which the key's bits and the order of updates in a frame
// follow, so changing it changes keys and play. Area cells outside the map keep the ground None.
Level::Level(const Grid& grid)
    : ground_(kAreaWidth * kAreaHeight, Kind::None),
      staticAt_(kAreaWidth * kAreaHeight, -1),
      tileAt_(kAreaWidth * kAreaHeight, -1) {
  for (int x = 0; x < kGridWidth; ++x) {
    for (int y = 0; y < kGridHeight; ++y) {
      if (const GridCode* entry = FindGridCode(layer::Ground, grid.at(layer::Ground, x, y))) {
        ground_[AreaIndex(x, y)] = entry->kind;
        if (entry->kind == Kind::Pit) pits_.push_back(AreaIndex(x, y));
      }
    }
  }
  for (int x = 0; x < kGridWidth; ++x) {
    for (int y = 0; y < kGridHeight; ++y) {
      const GridCode* entry = FindGridCode(layer::Object, grid.at(layer::Object, x, y));
      if (entry == nullptr) continue;
      const Kind kind = entry->kind;
      const int index = static_cast<int>(objects_.size());
      objects_.push_back({kind, x, y});
      // Movers get a list index like the rest but are left out of staticAt_, since their cell
      // changes; Sim keeps its own count of the blocks in each cell.
      if (Moves(kind)) {
        movers_.push_back(index);
        continue;
      }
      // A door or an item: it stands where it is until it opens or is taken.
      if (kind == Kind::Door) ++doorCount_;
      if (kind == Kind::Crystal) ++crystalsTotal_;
      if (kind == Kind::Key) ++keysTotal_;
      if (Collectable(kind)) items_.push_back(index);
      // The entry stays for good, even once the item is taken or the doors open; whether something
      // still stands there is for Sim to say.
      staticAt_[AreaIndex(x, y)] = static_cast<std::int16_t>(index);
    }
  }
  for (int x = 0; x < kGridWidth; ++x) {
    for (int y = 0; y < kGridHeight; ++y) {
      const int marker = grid.at(layer::Marker, x, y);
      if (marker == code::TargetTile) {
        tileAt_[AreaIndex(x, y)] = static_cast<std::int16_t>(tileX_.size());
        tileX_.push_back(x);
        tileY_.push_back(y);
      } else if (marker == code::PlayerStart) {
        // If the layer holds several starts, the last one scanned counts.
        playerX_ = x;
        playerY_ = y;
      }
    }
  }
  // Both results need the finished tile list, and the door test needs staticAt_ as well, so they
  // come after all three passes.
  checkInterval_ = CheckIntervalFor(tileCount());
  for (int t = 0; t < tileCount(); ++t) {
    const int s = staticAt_[AreaIndex(tileX_[t], tileY_[t])];
    doorOnTile_ = doorOnTile_ || (s >= 0 && objects_[s].kind == Kind::Door);
  }
}

// A tile that a block covers from the start is still inactive here; it turns active only at the
// first tile check. Visible on a door means shut.
RestState Level::InitialState() const {
  RestState s;
  for (const auto& object : objects_) s.objects.push_back({object.x, object.y, 0, true});
  s.player = {playerX_, playerY_, 0, true};
  s.tileActive.assign(tileX_.size(), 0);
  s.pitsFilled.assign(pits_.size(), 0);
  return s;
}

Sim::Sim(const Level& level)
    : level_(level),
      ground_(level.ground_),
      itemVisible_(level.objects().size(), 1),
      itemBit_(level.objects().size(), -1),
      itemBits_(Words(static_cast<int>(level.items().size())), 0),
      tileActive_(Words(level.tileCount()), 0),
      tileUnderBlock_(Words(level.tileCount()), 0),
      tileFixed_(Words(level.tileCount()), 0),
      moverCount_(kAreaWidth * kAreaHeight, 0),
      moverXor_(kAreaWidth * kAreaHeight, 0) {
  // Doors and movers keep itemBit_ at -1, so only collectable objects may be passed to SetItem.
  for (std::size_t j = 0; j < level.items().size(); ++j)
    itemBit_[level.items()[j]] = static_cast<std::int16_t>(j);
  for (const int index : level.movers()) {
    const auto& object = level.objects()[index];
    Mover m;
    m.kind = object.kind;
    m.listIndex = static_cast<std::int16_t>(index);
    m.x = object.x;
    m.y = object.y;
    m_.push_back(m);
  }
  // The player comes last in m_, so the indexes below player_ are exactly the blocks, and loops up
  // to player_ leave the player out.
  Mover p;
  p.kind = Kind::Player;
  p.listIndex = -1;
  p.x = level.playerX();
  p.y = level.playerY();
  m_.push_back(p);
  player_ = static_cast<int>(m_.size()) - 1;
  for (auto& m : m_) m.queue.reserve(64);
  touched_.reserve(m_.size());
  tiles_ = level.tileCount();
  checkInterval_ = level.checkInterval();
  doorOnTile_ = level.doorOnTile_;
  // Adds up the key's parts: 2 bytes for each mover's cell, the item bits, then (where tiles
  // matter) the tile bits and one byte of check phase, then the pit bits. With 3 blocks, 10 items,
  // 5 tiles that matter and 1 pit this is 2 + 6 + 2 + 1 + 1 + 1 = 13 bytes. SaveKey, LoadKey and
  // PatchSnapshot must keep to the same layout.
  keySize_ = 2 + 2 * player_ + (static_cast<int>(level.items_.size()) + 7) / 8;
  if (level.tilesMatter()) keySize_ += (level.tileCount() + 7) / 8 + 1;
  keySize_ += static_cast<int>(level.pits().size() + 7) / 8;
  // The snapshot's arrays get their final size here, because the copies into them never resize.
  snapshotKey_.resize(keySize_);
  snapshotMovers_.resize(m_.size());
  snapshotItemBits_ = itemBits_;
  snapshotTileActive_ = tileActive_;
  snapshotTileFixed_ = tileFixed_;
  Load(level.InitialState());
}

// --- loading and saving -------------------------------------------------------

void Sim::ClearIndex() {
  // Clears just the cells blocks stand in now, not the whole area, so it must run before their
  // positions are overwritten. moverXor_ may keep old values: Place sets it afresh when a cell's
  // count is 0.
  for (int i = 0; i < player_; ++i) {
    const Mover& m = m_[i];
    if (Level::InArea(m.x, m.y)) moverCount_[Level::AreaIndex(m.x, m.y)] = 0;
  }
  std::fill(tileUnderBlock_.begin(), tileUnderBlock_.end(), 0);
}

// Keeps the flag and the key's bit in step. The collected counts and the fixed cover of tiles are
// left to the caller.
void Sim::SetItem(int listIndex, bool visible) {
  itemVisible_[listIndex] = visible ? 1 : 0;
  const int j = itemBit_[listIndex];
  const std::uint64_t bit = std::uint64_t{1} << (j & 63);
  if (visible) {
    itemBits_[j >> 6] |= bit;
  } else {
    itemBits_[j >> 6] &= ~bit;
  }
}

// Works from the ground and the visible items, so it is called again after items were set. A door
// is not counted: its cover depends on doorsOpen_, which Covered looks at itself.
void Sim::ResetFixedCover() {
  std::fill(tileFixed_.begin(), tileFixed_.end(), 0);
  for (int t = 0; t < level_.tileCount(); ++t) {
    const int c = Level::AreaIndex(level_.tileX_[t], level_.tileY_[t]);
    const int s = level_.staticAt_[c];
    // Fixed cover: the ground, or an item standing there that covers.
    const bool item = s >= 0 && Collectable(level_.objects()[s].kind) && itemVisible_[s] &&
                      CoversTarget(level_.objects()[s].kind);
    if (CoversTarget(ground_[c]) || item) tileFixed_[t >> 6] |= std::uint64_t{1} << (t & 63);
  }
}

void Sim::Load(const RestState& state) {
  // The old snapshot no longer describes this state, so the next LoadKey has to read its whole key
  // instead of patching.
  snapshotValid_ = false;
  coverChanged_ = true;
  ForgetTouched();
  ClearIndex();
  const auto& objects = level_.objects();
  for (int i = 0; i < player_; ++i) {
    Mover& m = m_[i];
    const ObjectState& s = state.objects[m.listIndex];
    m.x = s.x;
    m.y = s.y;
    m.dir = static_cast<std::uint8_t>(s.dir);
    m.visible = s.visible ? 1 : 0;
    m.state = m.progress = m.onRoll = m.gone = 0;
    m.queue.clear();
  }
  Mover& p = m_[player_];
  p.x = state.player.x;
  p.y = state.player.y;
  p.dir = static_cast<std::uint8_t>(state.player.dir);
  p.state = p.progress = 0;
  p.queue.clear();
  // Enters the blocks in the cell index and marks the tiles under them; Place passes over those
  // invisible or outside the area.
  for (int i = 0; i < player_; ++i) Place(i);

  bool doorsClosed = true;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const bool visible = state.objects[i].visible;
    // All doors share one flag, so the last door in the list decides; with no door in the level
    // doorsClosed stays true.
    if (objects[i].kind == Kind::Door) doorsClosed = visible;
    if (objects[i].kind == Kind::Crystal || objects[i].kind == Kind::Key)
      SetItem(static_cast<int>(i), visible);
  }
  ResetFixedCover();
  // Taken from the state as given, whereas LoadKey has to count the taken items.
  keys_ = state.keysCollected;
  crystals_ = state.crystalsCollected;
  doorsOpen_ = !doorsClosed;
  tileCount_ = 0;
  std::fill(tileActive_.begin(), tileActive_.end(), 0);
  for (int t = 0; t < level_.tileCount(); ++t) {
    // A state whose lists are shorter than the level's is accepted: the missing tiles count as
    // inactive, and the missing pits below as open.
    if (t < static_cast<int>(state.tileActive.size()) && state.tileActive[t]) {
      tileActive_[t >> 6] |= std::uint64_t{1} << (t & 63);
      ++tileCount_;
    }
  }
  for (std::size_t j = 0; j < level_.pits().size(); ++j) {
    const bool filled = j < state.pitsFilled.size() && state.pitsFilled[j] != 0;
    ground_[level_.pits()[j]] = filled ? Kind::FilledPit : Kind::Pit;
  }
  pitsChanged_ = false;
  tick_ = state.checkTick;
  moves_ = state.moves;
  gone_ = 0;
  outOfArea_ = false;
}

RestState Sim::Save() const {
  RestState s;
  const auto& objects = level_.objects();
  s.objects.resize(objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Each object is first written at its starting cell, which is right for doors and items; the
    // movers' entries are then overwritten with where they stand now.
    const bool visible = objects[i].kind == Kind::Door ? !doorsOpen_ : itemVisible_[i] != 0;
    s.objects[i] = {objects[i].x, objects[i].y, 0, visible};
  }
  for (int i = 0; i < player_; ++i) {
    const Mover& m = m_[i];
    s.objects[m.listIndex] = {m.x, m.y, m.dir, m.visible != 0};
  }
  const Mover& p = m_[player_];
  s.player = {p.x, p.y, p.dir, true};
  s.tileActive.resize(level_.tileCount());
  for (int t = 0; t < level_.tileCount(); ++t) s.tileActive[t] = TileBit(tileActive_, t) ? 1 : 0;
  for (const int c : level_.pits()) s.pitsFilled.push_back(ground_[c] == Kind::FilledPit ? 1 : 0);
  s.checkTick = tick_;
  s.moves = moves_;
  s.keysCollected = keys_;
  s.crystalsCollected = crystals_;
  return s;
}

// Writes keySize_ bytes, so the buffer must have that room. Facing and the move count are left
// out: states that differ only in these get the same key.
void Sim::SaveKey(std::uint8_t* key) const {
  auto put16 = [&key](std::uint16_t v) {
    *key++ = static_cast<std::uint8_t>(v & 0xFF);
    *key++ = static_cast<std::uint8_t>(v >> 8);
  };
  auto cell = [this](int i) {
    const Mover& m = m_[i];
    return m.visible ? static_cast<std::uint16_t>(Level::AreaIndex(m.x, m.y)) : kNoCell;
  };
  if (snapshotValid_) {
    // Untouched movers stand where the loaded key has them.
    CopyBytes(key, snapshotKey_.data(), keySize_);
    // Cell 0 of the key is the player's and block i has the two bytes at 2 + 2 * i. Everything
    // after the cells is written anew below, snapshot or not.
    for (const int i : touched_) Put16(key + (i == player_ ? kKeyPlayerOffset : 2 + 2 * i), cell(i));
    key += 2 + 2 * player_;
  } else {
    put16(cell(player_));
    for (int i = 0; i < player_; ++i) put16(cell(i));
  }
  const std::size_t itemBytes = (level_.items_.size() + 7) / 8;
  PutBits(key, itemBits_.data(), itemBytes);
  key += itemBytes;
  if (level_.tilesMatter()) {
    const std::size_t tileBytes = (static_cast<std::size_t>(tiles_) + 7) / 8;
    PutBits(key, tileActive_.data(), tileBytes);
    key += tileBytes;
    *key++ = static_cast<std::uint8_t>(tick_);
  }
  const auto& pits = level_.pits();
  // Pit j is bit j % 8 of byte j / 8 here: pit 10 is bit 2 of the second byte. LoadPits reads them
  // the same way.
  for (std::size_t b = 0; b < pits.size(); b += 8) {
    std::uint8_t bits = 0;
    for (std::size_t j = b; j < std::min(pits.size(), b + 8); ++j)
      if (ground_[pits[j]] == Kind::FilledPit) bits |= static_cast<std::uint8_t>(1u << (j - b));
    *key++ = bits;
  }
}

void Sim::LoadPits(const std::uint8_t* bits) {
  const auto& pits = level_.pits();
  for (std::size_t j = 0; j < pits.size(); ++j)
    ground_[pits[j]] = ((bits[j >> 3] >> (j & 7)) & 1u) != 0 ? Kind::FilledPit : Kind::Pit;
  pitsChanged_ = false;
}

void Sim::ForgetTouched() {
  // Only the marks are dropped; the movers stay as they are. The player is put back on the list at
  // once, as AtRest and the frame loops look at touched movers alone, and Run takes a list of one
  // to mean that no block was touched.
  for (const int i : touched_) m_[i].touched = 0;
  touched_.clear();
  touchedBits_ = 0;
  Touch(player_);
  itemsChanged_ = false;
}

void Sim::TakeSnapshot(const std::uint8_t* key) {
  // Call it only at rest: facing, step progress and queues are not kept, and RestoreSnapshot
  // simply sets them to 0 or empty.
  CopyBytes(snapshotKey_.data(), key, keySize_);
  for (std::size_t i = 0; i < m_.size(); ++i) snapshotMovers_[i] = {m_[i].x, m_[i].y, m_[i].visible};
  if (!itemBits_.empty()) CopyWords(snapshotItemBits_, itemBits_);
  if (tiles_ > 0) {
    CopyWords(snapshotTileActive_, tileActive_);
    CopyWords(snapshotTileFixed_, tileFixed_);
  }
  snapshotKeys_ = keys_;
  snapshotCrystals_ = crystals_;
  snapshotTileCount_ = tileCount_;
  snapshotTick_ = tick_;
  snapshotDoorsOpen_ = doorsOpen_;
  snapshotCoverChanged_ = coverChanged_;
  snapshotValid_ = true;
}

void Sim::RestoreSnapshot() {
  // Only touched movers moved, changed facing or burst.
  for (const int i : touched_) {
    Mover& m = m_[i];
    const bool block = i != player_;
    // Lift only a block that is in the cell index now. One in mid-step was lifted when its step
    // began, and a burst or dropped one is invisible; lifting either again would spoil the cell's
    // count.
    if (block && m.visible && m.progress == 0 && Level::InArea(m.x, m.y)) Lift(i);
    const Resting& r = snapshotMovers_[i];
    m.x = r.x;
    m.y = r.y;
    m.visible = r.visible;
    m.dir = m.state = m.progress = m.onRoll = m.gone = 0;
    m.queue.clear();
    m.touched = 0;
    // The block may share the cell for a moment with one not yet put back, which the count and the
    // xor of the cell allow for.
    if (block && m.visible) Place(i);
  }
  touched_.clear();
  touchedBits_ = 0;
  Touch(player_);
  // During a run only TakeItem changes the item bits and the fixed cover, and it sets this flag,
  // so most restores skip the copies.
  if (itemsChanged_) {
    for (const int index : level_.items_) {
      const int j = itemBit_[index];
      itemVisible_[index] = static_cast<std::uint8_t>((snapshotItemBits_[j >> 6] >> (j & 63)) & 1u);
    }
    CopyWords(itemBits_, snapshotItemBits_);
    if (tiles_ > 0) CopyWords(tileFixed_, snapshotTileFixed_);
    keys_ = snapshotKeys_;
    crystals_ = snapshotCrystals_;
    itemsChanged_ = false;
  }
  if (tiles_ > 0) CopyWords(tileActive_, snapshotTileActive_);
  if (pitsChanged_) LoadPits(snapshotKey_.data() + keyPitOffset());
  // Must follow the loop over the movers, since Lift and Place set the flag whenever a tile's
  // cover changes.
  coverChanged_ = snapshotCoverChanged_;
  tileCount_ = snapshotTileCount_;
  tick_ = snapshotTick_;
  doorsOpen_ = snapshotDoorsOpen_;
  moves_ = 0;
  gone_ = 0;
  outOfArea_ = false;
}

void Sim::LoadKey(const std::uint8_t* key) {
  if (snapshotValid_) {
    // Back to the last key loaded, then change what differs (the next state
    // the search loads is most often one command away from the last).
    RestoreSnapshot();
    if (!SameBytes(key, snapshotKey_.data(), keySize_)) PatchSnapshot(key);
    return;
  }
  const std::uint8_t* const whole = key;
  ForgetTouched();
  auto get16 = [&key]() {
    const std::uint16_t v = static_cast<std::uint16_t>(key[0] | (key[1] << 8));
    key += 2;
    return v;
  };
  ClearIndex();
  // The reverse of AreaIndex. With a kAreaHeight of 20 and a kMargin of 2, for instance, cell 45
  // would be x = 2 - 2 = 0 and y = 5 - 2 = 3.
  auto setCell = [](Mover& m, std::uint16_t c) {
    m.x = c / kAreaHeight - kMargin;
    m.y = c % kAreaHeight - kMargin;
  };
  Mover& p = m_[player_];
  setCell(p, get16());
  p.state = p.progress = 0;
  p.dir = 0;
  p.queue.clear();
  for (int i = 0; i < player_; ++i) {
    Mover& m = m_[i];
    const std::uint16_t c = get16();
    m.state = m.progress = m.onRoll = m.gone = 0;
    m.dir = 0;
    m.queue.clear();
    if (c == kNoCell) {
      // A burst crate: it never moves again, wherever it stands.
      m.visible = 0;
      // Far outside the area, so that no test of a cell can find it.
      m.x = m.y = -1000;
    } else {
      m.visible = 1;
      setCell(m, c);
      Place(i);
    }
  }
  const auto& items = level_.items_;
  const auto& objects = level_.objects();
  // The key holds no counts: each item whose bit is 0 has been taken, and it counts as a key or
  // else as a crystal.
  keys_ = crystals_ = 0;
  for (std::size_t b = 0; b < items.size(); b += 8) {
    const std::uint8_t bits = *key++;
    for (std::size_t j = b; j < std::min(items.size(), b + 8); ++j) {
      const bool visible = (bits >> (j - b)) & 1u;
      SetItem(items[j], visible);
      if (!visible) ++(objects[items[j]].kind == Kind::Key ? keys_ : crystals_);
    }
  }
  ResetFixedCover();
  const int tiles = level_.tileCount();
  tileCount_ = 0;
  tick_ = 0;
  std::fill(tileActive_.begin(), tileActive_.end(), 0);
  coverChanged_ = true;
  if (level_.tilesMatter()) {
    const std::size_t tileBytes = (static_cast<std::size_t>(tiles) + 7) / 8;
    GetBits(tileActive_.data(), tileActive_.size(), key, tileBytes);
    key += tileBytes;
    for (const std::uint64_t word : tileActive_) tileCount_ += Bits(word);
    tick_ = *key++;
  }
  if (!level_.pits().empty()) LoadPits(whole + keyPitOffset());
  // After any frame the doors follow the count; before the first they are closed.
  doorsOpen_ = tiles > 0 && tileCount_ == tiles;
  moves_ = 0;
  gone_ = 0;
  outOfArea_ = false;
  // Place has set the flag along the way. If the active tiles already match what covers them,
  // clearing it lets FastForwardTiles skip the checks.
  coverChanged_ = !CoverSettled();
  // Last, as it copies the finished state; from here on LoadKey takes the short way.
  TakeSnapshot(whole);
}

// Compares with cover by blocks, ground and items only. A door's cover is not seen, which is why
// FastForwardTiles also asks doorOnTile_ before it skips checks. Without tiles the answer is true.
bool Sim::CoverSettled() const {
  for (std::size_t w = 0; w < tileActive_.size(); ++w) {
    if (tileActive_[w] != (tileUnderBlock_[w] | tileFixed_[w])) return false;
  }
  return true;
}

// q is the place in the key: 0 is the player, q is block q - 1. It expects the state at rest, as
// RestoreSnapshot leaves it, so each visible block inside the area is in the index and can be
// lifted without a look at its progress. For the player Lift and Place do nothing.
void Sim::MoveLoaded(int q, const std::uint8_t* key) {
  const int i = q == 0 ? player_ : q - 1;
  const int c = key[2 * q] | (key[2 * q + 1] << 8);
  Mover& m = m_[i];
  if (m.visible && Level::InArea(m.x, m.y)) Lift(i);
  if (c == kNoCell) {
    m.visible = 0;
    m.x = m.y = -1000;
  } else {
    m.visible = 1;
    m.x = c / kAreaHeight - kMargin;
    m.y = c % kAreaHeight - kMargin;
    Place(i);
  }
  snapshotMovers_[i] = {m.x, m.y, m.visible};
}

void Sim::PatchSnapshot(const std::uint8_t* key) {
  const std::uint8_t* was = snapshotKey_.data();
  // The cells: the player's first, then the blocks', 2 bytes each; four at
  // a time while whole words remain.
  const int cells = player_ + 1;
  int q = 0;
  for (; q + 4 <= cells; q += 4) {
    // Each 16-bit lane of the word is one cell. This takes the first byte in memory as the lowest,
    // as on a little-endian machine. If the lowest bit that differs is bit 32, the lane is 2, so
    // with q = 4 it is key place 6, block 5.
    std::uint64_t differ = Load64(key + 2 * q) ^ Load64(was + 2 * q);
    while (differ != 0) {
      const int lane = __builtin_ctzll(differ) / 16;
      differ &= ~(std::uint64_t{0xFFFF} << (16 * lane));
      MoveLoaded(q + lane, key);
    }
  }
  for (; q < cells; ++q) {
    if (key[2 * q] != was[2 * q] || key[2 * q + 1] != was[2 * q + 1]) MoveLoaded(q, key);
  }
  const auto& items = level_.items_;
  const auto& objects = level_.objects();
  const int itemOffset = keyItemOffset();
  bool itemsDiffer = false;
  for (std::size_t b = 0; b < items.size(); b += 8) {
    const int at = itemOffset + static_cast<int>(b / 8);
    const std::uint8_t bits = key[at];
    if (bits == was[at]) continue;
    itemsDiffer = true;
    for (std::size_t j = b; j < std::min(items.size(), b + 8); ++j) {
      const bool visible = (bits >> (j - b)) & 1u;
      // In a byte that differs most bits may still be equal; skipping those keeps the counts
      // right, since each real change moves a count by one: down if the item is back, up if it is
      // taken.
      if (visible == (itemVisible_[items[j]] != 0)) continue;
      SetItem(items[j], visible);
      int& count = objects[items[j]].kind == Kind::Key ? keys_ : crystals_;
      count += visible ? -1 : 1;
    }
  }
  if (itemsDiffer) {
    // Items can cover tiles, so the fixed cover is worked out again and kept in the snapshot too.
    // Leaving out either copy would bring back the old key's items at the next restore.
    ResetFixedCover();
    if (!itemBits_.empty()) CopyWords(snapshotItemBits_, itemBits_);
    if (tiles_ > 0) CopyWords(snapshotTileFixed_, tileFixed_);
    snapshotKeys_ = keys_;
    snapshotCrystals_ = crystals_;
  }
  if (level_.tilesMatter()) {
    const std::size_t tileBytes = (static_cast<std::size_t>(tiles_) + 7) / 8;
    const std::uint8_t* tiles = key + itemOffset + (items.size() + 7) / 8;
    GetBits(tileActive_.data(), tileActive_.size(), tiles, tileBytes);
    tileCount_ = 0;
    for (const std::uint64_t word : tileActive_) tileCount_ += Bits(word);
    tick_ = tiles[tileBytes];
    doorsOpen_ = tileCount_ == tiles_;
    CopyWords(snapshotTileActive_, tileActive_);
    snapshotTileCount_ = tileCount_;
    snapshotTick_ = tick_;
    snapshotDoorsOpen_ = doorsOpen_;
  }
  if (!level_.pits().empty()) {
    const int at = keyPitOffset();
    // The pit bits end the key, so the rest of its length is theirs.
    if (!SameBytes(key + at, was + at, keySize_ - at)) LoadPits(key + at);
  }
  coverChanged_ = !CoverSettled();
  snapshotCoverChanged_ = coverChanged_;
  // Only now: was points into snapshotKey_, and all comparisons above need the old key.
  CopyBytes(snapshotKey_.data(), key, keySize_);
}

// --- frames -----------------------------------------------------------------

StepResult Sim::Apply(int dir) { return Run(dir); }

// The -1 means no command. At least one frame is still played, even if everything already rests.
StepResult Sim::Settle() { return Run(-1); }

StepResult Sim::Run(int dir) {
  StepResult r;
  const int moves0 = moves_;
  bool plain = false;
  if (dir >= 0 && touched_.size() == 1 && gone_ == 0 && !outOfArea_ && !completed()) {
    // Nothing but the player was touched since the level came to rest: while
    // the cells ahead hold only floor, ice or a wall, the player's steps are
    // played without the general frame loop.
    const Mover& p = m_[player_];
    if (p.state == 0 && p.queue.empty()) {
      const int c = PlainCell(p.x + kDx[dir], p.y + kDy[dir]);
      // A cell with no ground at all is left to the general loop.
      plain = c >= 0 && ground_[c] != Kind::None;
      if (plain && PlainMove(dir, ground_[c], r)) {
        r.moves = moves_ - moves0;
        return r;
      }
    }
  }
  // If PlainMove handed over midway, plain is still true: the command has been taken and r holds
  // its frames so far. Another Frame(dir) would give the command twice.
  if (!plain) {
    Frame(dir);
    r.frames = 1;
    r.moved = moves_ > moves0;
  }
  for (;;) {
    // Completion is asked first, so a level finished in a frame counts as completed even if
    // something is still moving or has left the area.
    if (completed()) {
      r.outcome = Outcome::Completed;
      break;
    }
    if (outOfArea_) {
      r.outcome = Outcome::OutOfArea;
      break;
    }
    if (AtRest()) {
      r.outcome = Outcome::Rest;
      break;
    }
    // A boulder beyond the area keeps its state at 1, so AtRest can never be true again. Once
    // nothing else moves the run would change nothing more, and it ends here instead of going on
    // to the frame limit.
    if ((gone_ > 0 && OnlyGoneMoving()) || r.frames >= kFrameLimit) {
      r.outcome = Outcome::NeverRests;
      break;
    }
    // Frames in which every mover only advances are passed in one go.
    const int quiet = QuietFrames();
    if (quiet > 0) {
      FastForward(quiet);
      r.frames += quiet;
    }
    Frame(-1);
    ++r.frames;
  }
  r.moves = moves_ - moves0;
  return r;
}

bool Sim::PlainMove(int dir, Kind ground, StepResult& r) {
  // The frames Run would step: in the first the tiles update, then the
  // player takes the command; each step's frames but the last pass quietly,
  // and in the last the player arrives and, on ground it slides on, takes the
  // next step.
  Mover& p = m_[player_];
  UpdateTiles();
  p.dir = static_cast<std::uint8_t>(dir);
  r.frames = 1;
  // The player has only turned: one frame passes, moved stays false, and the command is over.
  if (RuleFor(Kind::Player, ground) == Act::Refuse) return true;
  r.moved = true;
  for (;;) {
    ++moves_;  // a step begins
    const bool slides = RuleFor(Kind::Player, ground) == Act::Slide;
    Kind next = Kind::Floor;
    if (slides) {
      // The player's position still names the cell being left, so the cell after the one being
      // entered lies two ahead: sliding from x = 3 onto ice at 4, it looks at 5.
      const int c = PlainCell(p.x + 2 * kDx[dir], p.y + 2 * kDy[dir]);
      next = c >= 0 ? ground_[c] : Kind::None;
      if (next == Kind::None) {
        // Something else lies beyond: the general loop goes on from the
        // start of this step, the slide's move queued.
        p.state = 1;
        // The state Make would have left: a step begun with no progress yet and the slide waiting
        // in the queue. The move is already counted, so the general loop must not count it again.
        p.queue.push_back(static_cast<std::uint8_t>(dir));
        return false;
      }
    }
    // 19 quiet frames and then the arrival's own tile update make up the 20 frames of a step. A
    // slide over three cells thus takes 1 + 3 * 20 = 61 frames and counts three moves.
    FastForwardTiles(kStepFrames - 1);
    UpdateTiles();
    p.x += kDx[dir];
    p.y += kDy[dir];
    r.frames += kStepFrames;
    if (!slides || RuleFor(Kind::Player, next) == Act::Refuse) return true;
    ground = next;
  }
}

// An untouched mover has not been asked to do anything since the load, so the touched ones are
// enough. A boulder gone for good still has state 1 and keeps this false.
bool Sim::AtRest() const {
  for (const int i : touched_) {
    const Mover& m = m_[i];
    if (m.state != 0 || !m.queue.empty()) return false;
  }
  return true;
}

bool Sim::OnlyGoneMoving() const {
  for (const int i : touched_) {
    const Mover& m = m_[i];
    if (!m.gone && (m.state != 0 || !m.queue.empty())) return false;
  }
  return true;
}

// How many frames can pass in which no step ends and no queued move begins. With progress at 7 it
// is 20 - 1 - 7 = 12, which leaves the mover at 19; the next Frame then completes the step with
// all its effects. A standing mover with a queued move acts in the very next frame, hence 0.
int Sim::QuietFrames() const {
  int quiet = kStepFrames;
  for (const int i : touched_) {
    const Mover& m = m_[i];
    if (m.gone) continue;
    if (m.state != 0) {
      quiet = std::min(quiet, kStepFrames - 1 - m.progress);
    } else if (!m.queue.empty()) {
      return 0;
    }
  }
  return quiet;
}

void Sim::FastForward(int frames) {
  for (const int i : touched_) {
    Mover& m = m_[i];
    if (m.gone) continue;
    if (m.state != 0) {
      // As in Step, a block leaves its cell in the first frame of its step, not on arrival. The
      // tiles are passed after this loop, so that they find it gone, as they do in Frame.
      if (m.progress == 0) Lift(i);
      m.progress = static_cast<std::uint8_t>(m.progress + frames);
    }
    if (m.kind == Kind::Boulder) m.onRoll = m.state;
  }
  FastForwardTiles(frames);
}

void Sim::FastForwardTiles(int frames) {
  const int tiles = tiles_;
  if (tiles == 0) return;
  const int k = checkInterval_;
  if (!coverChanged_ && !doorOnTile_) {
    // No check can change anything: only the phase moves on.
    tick_ = (tick_ + frames) % k;
    doorsOpen_ = tileCount_ == tiles;
    return;
  }
  int f = 0;
  while (f < frames) {
    // With an interval of 3 and a phase of 0, two frames pass and the third checks. If the check
    // falls beyond the frames asked for, only the phase grows.
    const int before = k - 1 - tick_;  // frames before the next check
    if (before >= frames - f) {
      tick_ += frames - f;
      doorsOpen_ = tileCount_ == tiles;
      return;
    }
    tick_ += before;
    f += before;
    const bool doorsBefore = doorsOpen_;
    const bool changed = UpdateTiles() || doorsBefore != doorsOpen_;
    ++f;
    // Nothing moves into or out of a cell until the frames are over, so the
    // next check finds what this one found; only a door standing on a tile
    // can make checks differ (it covers its tile while the doors are shut).
    if (!changed || !level_.doorOnTile_) {
      // The phase starts at 0 after a check. With 19 frames, an interval of 3 and the check in
      // frame 3, 16 are left and the phase ends at 16 % 3 = 1.
      tick_ = (frames - f) % k;
      return;
    }
  }
}

void Sim::Frame(int dir) {
  // List order: ground (nothing to do), the layer-1 objects (only blocks act),
  // the target tiles, the player.
  // Only touched blocks can act; a block touched during the loop acts in this
  // frame when it comes later in the list.
  auto update = [this](int i) {
    if (m_[i].kind == Kind::Boulder) {
      UpdateBoulder(i);
    } else {
      UpdateBlock(i);
    }
  };
  if (player_ <= 64) {
    // The mask leaves the player's bit out. 64 blocks need their own case, here and for i = 63
    // below, because shifting a 64-bit word by 64 is undefined. touchedBits_ is read anew each
    // round, so that blocks touched meanwhile are found.
    const std::uint64_t blocks = player_ == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << player_) - 1;
    for (int i = -1;;) {
      const std::uint64_t later = i >= 63 ? 0 : touchedBits_ & blocks & (~std::uint64_t{0} << (i + 1));
      if (later == 0) break;
      i = __builtin_ctzll(later);
      update(i);
    }
  } else {
    for (int i = 0; i < player_; ++i) {
      if (m_[i].touched) update(i);
    }
  }
  // The tiles see the blocks as this frame left them, and the player, acting last, meets the doors
  // as the tiles just set them.
  UpdateTiles();
  UpdatePlayer(dir);
}

// Plays one frame of a step and returns true in the frame it ends. The position changes only then;
// in between the mover stands in no cell, and Collect and PlainCell pass it over.
bool Sim::Step(Mover& m, int i) {
  if (m.progress == 0) Lift(i);
  if (++m.progress < kStepFrames) return false;
  m.progress = 0;
  m.state = 0;
  m.x += kDx[m.dir];
  m.y += kDy[m.dir];
  if (!Level::InArea(m.x, m.y)) {
    if (m.kind == Kind::Boulder) {
      // Nothing lies further out: it rolls on for ever.
      m.gone = 1;
      // Step has just set the state to 0; 1 marks the boulder as moving for ever.
      m.state = 1;
      ++gone_;
    } else {
      // For a player or another block outside the area the run ends at Run's next test.
      outOfArea_ = true;
    }
  } else if (!Drop(m, Level::AreaIndex(m.x, m.y))) {
    // Only after the position has changed, and not for a mover that filled the ground it came to.
    Place(i);
  }
  return true;
}

bool Sim::Drop(Mover& m, int c) {
  const Kind ground = ground_[c];
  if (RuleFor(m.kind, ground) != Act::Drop) return false;
  // The mover is gone (it was lifted when its step began) and the ground filled.
  ground_[c] = Kind::FilledPit;
  m.visible = 0;
  // A slide still queued would otherwise make the vanished block act again in a later frame.
  m.queue.clear();
  pitsChanged_ = true;
  return true;
}

// A queued move waits for the frame after arrival, so a sliding block takes 21 frames a cell,
// while the player and a boulder, which go on in the arrival frame, take 20.
void Sim::UpdateBlock(int i) {
  Mover& m = m_[i];
  if (m.state != 0) {
    Step(m, i);
  } else if (!m.queue.empty()) {
    const int e = m.queue.back();
    m.queue.pop_back();
    if (Able(i, e)) Make(i, e);
  }
}

void Sim::UpdateBoulder(int i) {
  Mover& m = m_[i];
  if (m.gone) return;  // rolls on through the void; nothing out there to meet
  m.onRoll = 0;
  if (m.state == 0) return;
  // Set before Step and Able, because a boulder may hand its move on to another mover only while
  // it rolls. It goes on in the same direction until Able refuses.
  m.onRoll = 1;
  if (Step(m, i) && !m.gone && m.visible) {
    if (Able(i, m.dir)) Make(i, m.dir);
  }
}

bool Sim::CheckTiles() {
  const int tiles = tiles_;
  bool changed = false;
  if (!level_.doorOnTile_) {
    // What covers a tile does not depend on the doors: every tile at once.
    coverChanged_ = false;
    int count = 0;
    for (std::size_t w = 0; w < tileActive_.size(); ++w) {
      // One operation for up to 64 tiles. The unused high bits are 0 in both masks, so the count
      // below holds real tiles only.
      const std::uint64_t now = tileUnderBlock_[w] | tileFixed_[w];
      changed = changed || now != tileActive_[w];
      tileActive_[w] = now;
      count += Bits(now);
    }
    tileCount_ = count;
    doorsOpen_ = tileCount_ == tiles;
    return changed;
  }
  // Each tile checks, then sets the doors, before the next tile checks (a
  // door standing on a tile sees the doors as the tiles before it left them).
  for (int t = 0; t < tiles; ++t) {
    const std::uint64_t bit = std::uint64_t{1} << (t & 63);
    std::uint64_t& word = tileActive_[t >> 6];
    const bool was = (word & bit) != 0;
    // An active tile is taken out of the count before it is looked at again, but doorsOpen_ is not
    // updated yet: Covered must see the doors as the tile before left them.
    if (was) {
      word &= ~bit;
      if (tileCount_ > 0) --tileCount_;
    }
    const bool now = Covered(t);
    if (now) {
      word |= bit;
      ++tileCount_;
    }
    changed = changed || was != now;
    doorsOpen_ = tileCount_ == tiles;
  }
  return changed;
}

void Sim::UpdatePlayer(int dir) {
  Mover& p = m_[player_];
  if (p.state != 0) Step(p, player_);
  // Under way, the player ignores the command. On arrival it goes on in the same frame, and a
  // queued slide comes before any command.
  if (p.state != 0) return;
  if (!p.queue.empty()) {
    const int e = p.queue.back();
    p.queue.pop_back();
    if (Able(player_, e)) Make(player_, e);
  } else if (dir >= 0) {
    p.dir = static_cast<std::uint8_t>(dir);
    if (Able(player_, dir)) Make(player_, dir);
  }
}

// --- cells and the move protocol ------------------------------------------------

int Sim::Collect(int x, int y, Hit* out) const {
  // Outside the area there is nothing to hit, so nothing refuses and a mover can walk out; Step
  // then notes that it has left.
  if (!Level::InArea(x, y)) return 0;
  const int c = Level::AreaIndex(x, y);
  int n = 0;
  if (ground_[c] != Kind::None) out[n++] = {ground_[c], 0};
  // The door, crystal or key of the cell and the blocks in it, in list order.
  const int s = level_.staticAt_[c];
  bool staticPending = false;
  Kind staticWhat = Kind::Door;
  if (s >= 0) {
    staticWhat = level_.objects()[s].kind;
    staticPending = staticWhat == Kind::Door ? !doorsOpen_ : itemVisible_[s] != 0;
  }
  auto addMover = [&](int i) {
    const Mover& m = m_[i];
    if (staticPending && s < m.listIndex) {
      // Puts the door or item in its place by list index: with the item at 5 and blocks at 3 and 7
      // the order is 3, 5, 7. The order matters, as Able stops at the first refusal and Make acts
      // on the hits in turn.
      out[n++] = {staticWhat, static_cast<std::int16_t>(s)};
      staticPending = false;
    }
    // The three places held back are for the door or item, the target tile and the player, which
    // may still follow.
    if (n < kMaxHits - 3) out[n++] = {m.kind, static_cast<std::int16_t>(i)};
  };
  const int count = moverCount_[c];
  if (count == 1) {
    // With one block in the cell, moverXor_ is its index + 1, so no search is needed. With several
    // it does not name them, and all blocks are looked through.
    addMover(moverXor_[c] - 1);
  } else if (count > 1) {
    for (int i = 0; i < player_; ++i) {
      const Mover& m = m_[i];
      if (m.visible && m.progress == 0 && m.x == x && m.y == y) addMover(i);
    }
  }
  if (staticPending) out[n++] = {staticWhat, static_cast<std::int16_t>(s)};
  if (level_.tileAt_[c] >= 0) out[n++] = {Kind::TargetTile, level_.tileAt_[c]};
  const Mover& p = m_[player_];
  if (p.progress == 0 && p.x == x && p.y == y) out[n++] = {Kind::Player, static_cast<std::int16_t>(player_)};
  return n;
}

int Sim::PlainCell(int x, int y) const {
  if (!Level::InArea(x, y)) return -1;
  const int c = Level::AreaIndex(x, y);
  // A cell that ever held a door or item is never plain, even when that is open or taken; Collect
  // then sorts it out. Target tiles do not matter here, and the ground may be of any kind, also
  // None.
  if (moverCount_[c] != 0 || level_.staticAt_[c] >= 0) return -1;
  const Mover& p = m_[player_];
  if (p.progress == 0 && p.x == x && p.y == y) return -1;
  return c;
}

// Not a mere question: it turns and touches the mover and those it would push, even if the answer
// is no. Touching is what lets RestoreSnapshot set their facing back.
bool Sim::Able(int i, int d) {
  Touch(i);
  Mover& m = m_[i];
  m.dir = static_cast<std::uint8_t>(d);
  if (WaitsForRest(m.kind) && m.state != 0) return false;
  // Most often only ground (and perhaps a target tile) is there.
  const int plain = PlainCell(m.x + kDx[d], m.y + kDy[d]);
  if (plain >= 0) return RuleFor(m.kind, ground_[plain]) != Act::Refuse;
  Hit hits[kMaxHits];
  const int n = Collect(m.x + kDx[d], m.y + kDy[d], hits);
  for (int k = 0; k < n; ++k) {
    const Hit h = hits[k];
    switch (RuleFor(m.kind, h.what)) {
      case Act::Refuse:
        return false;
      case Act::Push:
        // One hit that cannot give way is enough to refuse the whole move, so a row of blocks
        // moves only if its last one can.
        if (!Able(h.index, d)) return false;
        break;
      case Act::HandOn:
        if (!m.onRoll || !Able(h.index, d)) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

void Sim::TakeItem(int index) {
  // An item already taken must not be counted twice.
  if (!itemVisible_[index]) return;
  SetItem(index, false);
  itemsChanged_ = true;
  const auto& item = level_.objects()[index];
  ++(item.kind == Kind::Key ? keys_ : crystals_);
  if (CoversTarget(item.kind)) {
    const int c = Level::AreaIndex(item.x, item.y);
    const int t = level_.tileAt_[c];
    // The tile loses its fixed cover only if the ground below does not cover it as well. This
    // happens as the step begins, not on arrival.
    if (t >= 0 && !CoversTarget(ground_[c])) {
      tileFixed_[t >> 6] &= ~(std::uint64_t{1} << (t & 63));
      coverChanged_ = true;
    }
  }
}

void Sim::Burst(int i) {
  Mover& block = m_[i];
  if (!block.visible) return;
  Touch(i);
  // Before the block turns invisible, as Lift passes over invisible movers and the cell would keep
  // counting it.
  Lift(i);
  block.visible = 0;
}

// Carries out a move that Able has just allowed for the same mover and direction; it tests nothing
// again and relies on the facing Able set. Pushed movers start in the same call. m stays valid
// through the recursion because m_ never grows after construction.
void Sim::Make(int i, int d) {
  Touch(i);
  Mover& m = m_[i];
  const std::uint8_t dir = static_cast<std::uint8_t>(d);
  // Slides come through here too, so each cell the player enters counts as a move.
  if (m.kind == Kind::Player) ++moves_;
  auto act = [&m, dir](Act what) {
    // Applied hit by hit: ground may queue a slide, and a later hit in the same cell that stops
    // the mover takes it away again.
    if (what == Act::Stop || what == Act::Drop) m.queue.clear();
    if (what == Act::Slide) m.queue.push_back(dir);
  };
  const int plain = PlainCell(m.x + kDx[d], m.y + kDy[d]);
  if (plain >= 0) {
    // Only ground there.
    act(RuleFor(m.kind, ground_[plain]));
    m.state = 1;
    return;
  }
  Hit hits[kMaxHits];
  const int n = Collect(m.x + kDx[d], m.y + kDy[d], hits);
  for (int k = 0; k < n; ++k) {
    const Hit h = hits[k];
    const Act what = RuleFor(m.kind, h.what);
    switch (what) {
      case Act::Push:
        Make(h.index, d);
        break;
      case Act::Collect:
        TakeItem(h.index);
        break;
      case Act::Smash:
        Burst(h.index);
        break;
      case Act::HandOn:
        // The hit mover takes over the move; this one stays where it is.
        Make(h.index, d);
        return;
      default:
        act(what);
        break;
    }
  }
  // The step is only marked as begun; position and cell index change when Step runs.
  m.state = 1;
}

bool Sim::Covered(int t) const {
  if (TileBit(tileUnderBlock_, t) || TileBit(tileFixed_, t)) return true;
  const int s = level_.staticAt_[Level::AreaIndex(level_.tileX_[t], level_.tileY_[t])];
  // A shut door covers its tile, but opens once all tiles are active, so the answer can change
  // from one tile to the next within a check.
  return s >= 0 && level_.objects()[s].kind == Kind::Door && CoversTarget(Kind::Door) && !doorsOpen_;
}

void Sim::Place(int i) {
  if (i == player_) return;
  const Mover& m = m_[i];
  if (!m.visible || !Level::InArea(m.x, m.y)) return;
  const int c = Level::AreaIndex(m.x, m.y);
  if (moverCount_[c]++ == 0) {
    // The xor of index + 1 over the blocks in the cell. Blocks 2 and 5 give 3 ^ 6 = 5; after block
    // 2 is lifted, 5 ^ 3 = 6 names block 5 again. The + 1 lets block 0 leave a trace.
    moverXor_[c] = static_cast<std::int16_t>(i + 1);
    const int t = level_.tileAt_[c];
    if (t >= 0) {
      tileUnderBlock_[t >> 6] |= std::uint64_t{1} << (t & 63);
      coverChanged_ = true;
    }
  } else {
    moverXor_[c] = static_cast<std::int16_t>(moverXor_[c] ^ (i + 1));
  }
}

// The block's position and visibility must still be those it was placed with, or another cell's
// count would be lowered. Call it before changing either.
void Sim::Lift(int i) {
  if (i == player_) return;
  const Mover& m = m_[i];
  if (!m.visible || !Level::InArea(m.x, m.y)) return;
  const int c = Level::AreaIndex(m.x, m.y);
  assert(moverCount_[c] > 0);
  moverXor_[c] = static_cast<std::int16_t>(moverXor_[c] ^ (i + 1));
  // The tile stays covered while another block is still in the cell; only the last one to leave
  // clears its bit.
  if (--moverCount_[c] == 0) {
    const int t = level_.tileAt_[c];
    if (t >= 0) {
      tileUnderBlock_[t >> 6] &= ~(std::uint64_t{1} << (t & 63));
      coverChanged_ = true;
    }
  }
}

}  // namespace solver
