#include "solver/solver.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace solver {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// The search keeps keys in whole 8-byte words, the bytes after the model's
// key zero.
int KeyWords(int keySize) { return (keySize + 7) / 8; }

std::uint64_t Word(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

inline std::uint64_t HashWords(const std::uint8_t* p, int words) {
  // FNV-1a over 8-byte words, then a final mix.
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (int i = 0; i < words; ++i) {
    h = (h ^ Word(p + 8 * i)) * 0x100000001b3ull;
    h ^= h >> 29;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

inline bool KeysEqual(const std::uint8_t* a, const std::uint8_t* b, int words) {
  for (int i = 0; i < words; ++i) {
    if (Word(a + 8 * i) != Word(b + 8 * i)) return false;
  }
  return true;
}

inline void CopyKey(std::uint8_t* to, const std::uint8_t* from, int words) {
  for (int i = 0; i < words; ++i) {
    const std::uint64_t w = Word(from + 8 * i);
    std::memcpy(to + 8 * i, &w, 8);
  }
}

// Memory for the search's big tables: zeroed by the system, in huge pages
// where it has them, committed only where touched.
class ZeroedMemory {
 public:
  ZeroedMemory() = default;
  explicit ZeroedMemory(std::size_t bytes) {
    bytes_ = (std::max<std::size_t>(bytes, 1) + kHuge - 1) / kHuge * kHuge;
    void* memory =
        mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    madvise(memory, bytes_, MADV_HUGEPAGE);
    data_ = static_cast<std::uint8_t*>(memory);
  }
  ~ZeroedMemory() {
    if (data_ != nullptr) munmap(data_, bytes_);
  }
  ZeroedMemory(ZeroedMemory&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}
  ZeroedMemory& operator=(ZeroedMemory&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(bytes_, other.bytes_);
    return *this;
  }

  std::uint8_t* data() const { return data_; }
  std::size_t bytes() const { return bytes_; }

  // Makes room for at least this many bytes, keeping the contents (the
  // system moves the pages; nothing is copied).
  void Grow(std::size_t bytes) {
    if (bytes <= bytes_) return;
    if (data_ == nullptr) {
      *this = ZeroedMemory(bytes);
      return;
    }
    const std::size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
    void* memory = mremap(data_, bytes_, rounded, MREMAP_MAYMOVE);
    if (memory == MAP_FAILED) {
      // Where the system cannot move pages, a new block and a copy.
      ZeroedMemory bigger(rounded);
      std::memcpy(bigger.data_, data_, bytes_);
      *this = std::move(bigger);
      return;
    }
    data_ = static_cast<std::uint8_t*>(memory);
    bytes_ = rounded;
    madvise(data_, bytes_, MADV_HUGEPAGE);
  }

 private:
  static constexpr std::size_t kHuge = std::size_t{2} << 20;
  std::uint8_t* data_ = nullptr;
  std::size_t bytes_ = 0;
};

// Every resting state seen: its key (in whole words), its best cost so far,
// how it was reached and its bound, one record per state, one after another
// in room reserved from the search's state limit and committed only as it
// fills (a state's number is its place; records never move). An
// open-addressed index of 4-byte slots finds a key: each slot holds the
// state's number and, in the bits the number leaves free, a tag of the key's
// hash, so most probes never touch a record. The index is sized from the
// search's state limit: it starts small, grows four times over while the
// search is young, and then takes its full size at once, long before the
// end (only a search storing far more states than it expands ever needs
// more). A rebuild lets the old index go before the new one comes.
class StateStore {
 public:
  // Room in the full index for this many states; keys of this many words.
  StateStore(int keyWords, std::uint64_t states)
      : keyWords_(keyWords),
        keySize_(8 * keyWords),
        recordSize_(keySize_ + kFieldsSize),
        fullSlots_(SlotsFor(std::max<std::uint64_t>(states, kFirstSlots))),
        records_(static_cast<std::size_t>(states) * static_cast<std::size_t>(recordSize_)) {
    Rebuild(std::min(fullSlots_, kFirstSlots));
  }

  std::uint32_t size() const { return size_; }
  // Bytes held: the records written (the rest of their room is only
  // reserved, never touched) and the index.
  std::size_t bytes() const {
    constexpr std::size_t kPage = std::size_t{2} << 20;
    const std::size_t records = static_cast<std::size_t>(size_) * static_cast<std::size_t>(recordSize_);
    return (records + kPage - 1) / kPage * kPage + index_.bytes();
  }

  const std::uint8_t* key(std::uint32_t s) const { return Record(s); }
  std::uint32_t cost(std::uint32_t s) const { return Field32(s, 0); }
  std::uint32_t parent(std::uint32_t s) const { return Field32(s, 4); }
  int waits(std::uint32_t s) const { return Record(s)[keySize_ + 8] | (Record(s)[keySize_ + 9] << 8); }
  int command(std::uint32_t s) const { return Record(s)[keySize_ + 10] & 3; }
  bool closed(std::uint32_t s) const { return (Record(s)[keySize_ + 10] & kClosed) != 0; }
  void Close(std::uint32_t s) { Record(s)[keySize_ + 10] |= kClosed; }
  void Reopen(std::uint32_t s) { Record(s)[keySize_ + 10] &= static_cast<std::uint8_t>(~kClosed); }
  // The bound of moves still needed from a reached state (it depends on the
  // key alone), or kBoundUnknown when it is too large to keep.
  static constexpr std::uint32_t kBoundUnknown = 0xFFFF;
  std::uint32_t bound(std::uint32_t s) const {
    return static_cast<std::uint32_t>(Record(s)[keySize_ + 11] | (Record(s)[keySize_ + 12] << 8));
  }
  void Reach(std::uint32_t s, std::uint32_t cost, int waits, std::uint32_t parent, int command,
             std::uint32_t bound) {
    std::uint8_t* fields = Record(s) + keySize_;
    std::memcpy(fields, &cost, 4);
    std::memcpy(fields + 4, &parent, 4);
    fields[8] = static_cast<std::uint8_t>(waits & 0xFF);
    fields[9] = static_cast<std::uint8_t>(waits >> 8);
    fields[10] = static_cast<std::uint8_t>((fields[10] & kClosed) | command);
    bound = std::min(bound, kBoundUnknown);
    fields[11] = static_cast<std::uint8_t>(bound & 0xFF);
    fields[12] = static_cast<std::uint8_t>(bound >> 8);
  }

  std::uint64_t Hash(const std::uint8_t* key) const { return HashWords(key, keyWords_); }
  void PrefetchState(std::uint32_t s) const { __builtin_prefetch(Record(s)); }
  // Asks the memory for the slot a key will probe first.
  void Prefetch(std::uint64_t hash) const { __builtin_prefetch(&Slots()[Home(hash)]); }

  // Asks the memory for the record of the first state whose tag matches the
  // key's (most often the key's own), once its slots have arrived.
  void PrefetchRecord(std::uint64_t hash) const {
    const std::uint32_t* slots = Slots();
    const std::uint32_t tag = static_cast<std::uint32_t>(hash) & tagMask_;
    for (std::uint64_t i = Home(hash);; i = i + 1 == slots_ ? 0 : i + 1) {
      const std::uint32_t slot = slots[i];
      if (slot == 0) return;
      if ((slot & tagMask_) == tag) {
        __builtin_prefetch(Record((slot >> tagBits_) - 1));
        return;
      }
    }
  }

  // The state with this key, added when new (then *added is true).
  std::uint32_t Intern(const std::uint8_t* key, bool* added) { return Intern(key, Hash(key), added); }
  std::uint32_t Intern(const std::uint8_t* key, std::uint64_t hash, bool* added) {
    if (size_ + 1 > limit_) {
      Rebuild(slots_ * 16 <= fullSlots_ ? slots_ * 4 : std::max(fullSlots_, slots_ * 2));
    }
    std::uint32_t* slots = Slots();
    const std::uint32_t tag = static_cast<std::uint32_t>(hash) & tagMask_;
    std::uint64_t i = Home(hash);
    for (;; i = i + 1 == slots_ ? 0 : i + 1) {
      const std::uint32_t slot = slots[i];
      if (slot == 0) break;
      if ((slot & tagMask_) != tag) continue;
      const std::uint32_t s = (slot >> tagBits_) - 1;
      if (KeysEqual(Record(s), key, keyWords_)) {
        *added = false;
        return s;
      }
    }
    const std::uint32_t s = size_++;
    const std::size_t end = static_cast<std::size_t>(size_) * static_cast<std::size_t>(recordSize_);
    if (end > records_.bytes()) records_.Grow(2 * end);
    slots[i] = ((s + 1) << tagBits_) | tag;
    std::uint8_t* record = Record(s);
    CopyKey(record, key, keyWords_);
    record[keySize_ + 10] = 0;
    Reach(s, kNone, 0, kNone, 0, 0);
    *added = true;
    return s;
  }

 private:
  // After the key: cost (4 bytes), parent (4), waits (2), command and closed
  // (1), bound (2).
  static constexpr int kFieldsSize = 13;
  static constexpr std::uint8_t kClosed = 4;
  static constexpr std::uint64_t kFirstSlots = 1 << 12;
  // Slots filled at most to this share, so probes stay short.
  static constexpr double kMaxLoad = 0.8;

  static std::uint64_t SlotsFor(std::uint64_t states) {
    return static_cast<std::uint64_t>(static_cast<double>(states) / kMaxLoad) + 1;
  }

  // A new index of this many slots holding every state.
  void Rebuild(std::uint64_t slots) {
    slots = std::min<std::uint64_t>({slots, 0x7FFFFFFFu, SIZE_MAX / sizeof(std::uint32_t)});
    slots_ = slots;
    limit_ = static_cast<std::uint32_t>(static_cast<double>(slots) * kMaxLoad);
    // The state numbers take the low bits they need; the tag takes the rest.
    const int numberBits = static_cast<int>(std::bit_width(static_cast<std::uint64_t>(limit_) + 1));
    tagBits_ = std::max(0, 32 - numberBits);
    tagMask_ = tagBits_ == 0 ? 0u : (1u << tagBits_) - 1;
    index_ = ZeroedMemory(0);  // the old index goes before the new one comes
    index_ = ZeroedMemory(static_cast<std::size_t>(slots * sizeof(std::uint32_t)));
    std::uint32_t* table = Slots();
    // In batches: the slots of a batch are on their way from memory together.
    constexpr std::uint32_t kBatch = 32;
    std::uint64_t hashes[kBatch];
    for (std::uint32_t first = 0; first < size_; first += kBatch) {
      const std::uint32_t n = std::min(kBatch, size_ - first);
      for (std::uint32_t k = 0; k < n; ++k) {
        hashes[k] = Hash(Record(first + k));
        __builtin_prefetch(&table[Home(hashes[k])], 1);
      }
      for (std::uint32_t k = 0; k < n; ++k) {
        std::uint64_t i = Home(hashes[k]);
        while (table[i] != 0) i = i + 1 == slots_ ? 0 : i + 1;
        table[i] = ((first + k + 1) << tagBits_) | (static_cast<std::uint32_t>(hashes[k]) & tagMask_);
      }
    }
  }

  std::uint32_t* Slots() const { return reinterpret_cast<std::uint32_t*>(index_.data()); }
  std::uint64_t Home(std::uint64_t hash) const {
    return static_cast<std::uint64_t>((static_cast<unsigned __int128>(hash) * slots_) >> 64);
  }
  std::uint8_t* Record(std::uint32_t s) const {
    return records_.data() + static_cast<std::size_t>(s) * static_cast<std::size_t>(recordSize_);
  }
  std::uint32_t Field32(std::uint32_t s, int at) const {
    std::uint32_t v;
    std::memcpy(&v, Record(s) + keySize_ + at, 4);
    return v;
  }

  int keyWords_;
  int keySize_;
  int recordSize_;
  std::uint64_t fullSlots_;
  std::uint64_t slots_ = 0;
  std::uint32_t limit_ = 0;
  int tagBits_ = 0;
  std::uint32_t tagMask_ = 0;
  std::uint32_t size_ = 0;
  ZeroedMemory records_;  // one after another by state number, never moved but by the system
  ZeroedMemory index_;
};

// Whether the doors can never open: some target tile can only be covered by
// a block that would have to pass a door first (or the level has no tiles).
bool DoorsStayShut(const Level& level) {
  if (level.doorCount() == 0) return false;
  if (level.tileCount() == 0) return true;
  auto isDoor = [&level](int x, int y) {
    const auto* object = level.StaticAt(x, y);
    return object != nullptr && object->kind == Kind::Door;
  };
  // Cells a block can reach while the doors are shut, whoever pushes it.
  std::vector<std::uint8_t> reach(kAreaWidth * kAreaHeight, 0);
  std::vector<std::pair<int, int>> queue;
  for (const int i : level.movers()) {
    const auto& object = level.objects()[i];
    reach[Level::AreaIndex(object.x, object.y)] = 1;
    queue.emplace_back(object.x, object.y);
  }
  for (std::size_t q = 0; q < queue.size(); ++q) {
    for (int d = 0; d < 4; ++d) {
      const int x = queue[q].first + kDx[d];
      const int y = queue[q].second + kDy[d];
      if (!Level::InArea(x, y) || level.WallAt(x, y) || isDoor(x, y)) continue;
      std::uint8_t& seen = reach[Level::AreaIndex(x, y)];
      if (seen) continue;
      seen = 1;
      queue.emplace_back(x, y);
    }
  }
  for (int t = 0; t < level.tileCount(); ++t) {
    const int x = level.tileX(t);
    const int y = level.tileY(t);
    const auto* object = level.StaticAt(x, y);
    const bool coverable = level.WallAt(x, y) || reach[Level::AreaIndex(x, y)] ||
                           (object != nullptr && (object->kind == Kind::Door || object->kind == Kind::Key));
    if (!coverable) return true;
  }
  return false;
}

// Whether the doors can still open from a resting state, for a level whose
// doors follow its target tiles: every tile not covered for good (by a wall,
// a door or a key) needs a block of its own that can still get there. A block
// moves one cell only with something behind it (the player, a block pushing
// or rolling on, or its own slide), so it never leaves a cell towards a wall
// behind it; which tiles a block in each cell could reach that way is found
// once. Only asked while the doors are shut and some required item lies beyond
// them (in another room of the walls and doors than the player).
class DoorsCanOpen {
 public:
  DoorsCanOpen(const Level& level, const Sim& sim, const std::vector<int>& itemCells)
      : blocks_(sim.keyItemOffset() / 2 - 1), itemCells_(itemCells) {
    const int tiles = level.tileCount();
    if (!level.tilesMatter() || tiles > 64) return;
    const int cells = kAreaWidth * kAreaHeight;
    tileOffset_ = sim.keyItemOffset() + static_cast<int>(level.items().size() + 7) / 8;
    tileBytes_ = (tiles + 7) / 8;
    tiles_ = tiles;
    auto open = [&level](int x, int y) { return Level::InArea(x, y) && !level.WallAt(x, y); };
    // Rooms: cells joined without passing a wall or a door.
    room_.assign(cells, -1);
    int rooms = 0;
    for (int x = -kMargin; x < kGridWidth + kMargin; ++x) {
      for (int y = -kMargin; y < kGridHeight + kMargin; ++y) {
        if (!open(x, y) || IsDoor(level, x, y) || room_[Level::AreaIndex(x, y)] >= 0) continue;
        std::vector<std::pair<int, int>> queue{{x, y}};
        room_[Level::AreaIndex(x, y)] = rooms;
        for (std::size_t q = 0; q < queue.size(); ++q) {
          for (int d = 0; d < 4; ++d) {
            const int nx = queue[q].first + kDx[d];
            const int ny = queue[q].second + kDy[d];
            if (!open(nx, ny) || IsDoor(level, nx, ny) || room_[Level::AreaIndex(nx, ny)] >= 0) continue;
            room_[Level::AreaIndex(nx, ny)] = rooms;
            queue.emplace_back(nx, ny);
          }
        }
        ++rooms;
      }
    }
    reach_.assign(cells, 0);
    tileOf_.assign(cells, -1);
    for (int t = 0; t < tiles; ++t) {
      const int x = level.tileX(t);
      const int y = level.tileY(t);
      const auto* object = level.StaticAt(x, y);
      if (level.WallAt(x, y) ||
          (object != nullptr && (object->kind == Kind::Door || object->kind == Kind::Key)))
        continue;
      const std::uint64_t bit = std::uint64_t{1} << t;
      needed_ |= bit;
      tileOf_[Level::AreaIndex(x, y)] = static_cast<std::int8_t>(t);
      // Back from the tile: a block reaches cell (x, y) from (x - dx, y - dy)
      // when the cell behind that one is open too.
      std::vector<std::pair<int, int>> queue{{x, y}};
      reach_[Level::AreaIndex(x, y)] |= bit;
      for (std::size_t q = 0; q < queue.size(); ++q) {
        for (int d = 0; d < 4; ++d) {
          const int fx = queue[q].first - kDx[d];
          const int fy = queue[q].second - kDy[d];
          if (!open(fx, fy) || !open(fx - kDx[d], fy - kDy[d])) continue;
          std::uint64_t& seen = reach_[Level::AreaIndex(fx, fy)];
          if (seen & bit) continue;
          seen |= bit;
          queue.emplace_back(fx, fy);
        }
      }
    }
    active_ = needed_ != 0;
  }

  // The tiles a block must still enter before the doors can open, when the
  // player has to pass them (some required item left lies beyond them): each
  // tile neither checked as covered nor under a block now. 0 otherwise.
  std::uint64_t ToEnter(const std::uint8_t* key, const int* left, int n) const {
    if (!active_) return 0;
    const std::uint8_t* tiles = key + tileOffset_;
    std::uint64_t checked = 0;
    for (int b = 0; b < tileBytes_; ++b) checked |= std::uint64_t{tiles[b]} << (8 * b);
    const std::uint64_t open = needed_ & ~checked;
    if (open == 0 || std::popcount(checked) >= tiles_) return 0;
    const int player = key[0] | (key[1] << 8);
    const int room = player < static_cast<int>(room_.size()) ? room_[player] : -1;
    if (room < 0) return 0;
    bool beyond = false;
    for (int a = 0; a < n && !beyond; ++a) beyond = room_[itemCells_[left[a]]] != room;
    if (!beyond) return 0;
    std::uint64_t under = 0;
    for (int i = 0; i < blocks_; ++i) {
      const int cell = key[2 + 2 * i] | (key[3 + 2 * i] << 8);
      if (cell == 0xFFFF || cell >= static_cast<int>(tileOf_.size())) continue;
      if (tileOf_[cell] >= 0) under |= std::uint64_t{1} << tileOf_[cell];
    }
    return open & ~under;
  }
  std::uint64_t needed() const { return active_ ? needed_ : 0; }

  // False when the doors are shut, some of the required items left (left,
  // indices into the item cells) lie beyond them, and the blocks can no
  // longer cover every tile.
  bool CanOpen(const std::uint8_t* key, const int* left, int n) const {
    if (!active_) return true;
    const std::uint8_t* tiles = key + tileOffset_;
    int covered = 0;
    for (int b = 0; b < tileBytes_; ++b) covered += std::popcount(static_cast<unsigned>(tiles[b]));
    if (covered >= tiles_) return true;  // open now
    const int player = key[0] | (key[1] << 8);
    const int room = player < static_cast<int>(room_.size()) ? room_[player] : -1;
    if (room < 0) return true;
    bool beyond = false;
    for (int a = 0; a < n && !beyond; ++a) beyond = room_[itemCells_[left[a]]] != room;
    if (!beyond) return true;
    // A block for every tile: augmenting paths over the tiles each block can reach.
    int blocks = 0;
    std::uint64_t reachable = 0;
    for (int i = 0; i < blocks_; ++i) {
      const int cell = key[2 + 2 * i] | (key[3 + 2 * i] << 8);
      if (cell == 0xFFFF) continue;
      const std::uint64_t mask = reach_[cell] & needed_;
      if (mask == 0) continue;
      masks_[blocks++] = mask;
      reachable |= mask;
      if (blocks == kMaxBlocks) return true;
    }
    if ((reachable & needed_) != needed_ || blocks < std::popcount(needed_)) return false;
    std::fill(std::begin(owner_), std::begin(owner_) + tiles_, -1);
    for (int b = 0; b < blocks; ++b) {
      std::uint64_t visited = 0;
      Augment(b, visited);
    }
    for (std::uint64_t rest = needed_; rest != 0; rest &= rest - 1)
      if (owner_[std::countr_zero(rest)] < 0) return false;
    return true;
  }

 private:
  static constexpr int kMaxBlocks = 64;
  static bool IsDoor(const Level& level, int x, int y) {
    const auto* object = level.StaticAt(x, y);
    return object != nullptr && object->kind == Kind::Door;
  }
  bool Augment(int b, std::uint64_t& visited) const {
    for (std::uint64_t rest = masks_[b] & ~visited; rest != 0; rest &= rest - 1) {
      const int t = std::countr_zero(rest);
      visited |= std::uint64_t{1} << t;
      if (owner_[t] < 0 || Augment(owner_[t], visited)) {
        owner_[t] = b;
        return true;
      }
    }
    return false;
  }

  int blocks_;  // blocks in the key
  std::vector<int> itemCells_;
  bool active_ = false;
  std::vector<std::int8_t> tileOf_;  // by area index: the needed tile there, or -1
  int tileOffset_ = 0, tileBytes_ = 0, tiles_ = 0;
  std::uint64_t needed_ = 0;          // tiles a block must cover
  std::vector<int> room_;             // by area index; -1 for walls and doors
  std::vector<std::uint64_t> reach_;  // by area index: tiles a block there could reach
  mutable std::uint64_t masks_[kMaxBlocks] = {};
  mutable int owner_[64] = {};
};

// A lower bound of the moves still needed: every move takes the player one
// cell, walls never move, and the player must still step into every item it
// has to collect (a door that can never open is a wall). The bound is the walk to the nearest of those items
// plus the weight of a spanning tree over them, with distances around the walls. A move changes it by at most
// one, so the search stays exact.
class MovesBound {
 public:
  MovesBound(const Level& level, const Sim& sim, bool allCrystals, bool blocksStuck)
      : itemOffset_(sim.keyItemOffset()), doorsShut_(DoorsStayShut(level)) {
    const auto& items = level.items();
    for (std::size_t j = 0; j < items.size(); ++j) {
      const auto& object = level.objects()[items[j]];
      if (object.kind == Kind::Key || allCrystals) {
        required_.push_back(static_cast<int>(j));
        cells_.push_back(Level::AreaIndex(object.x, object.y));
      }
    }
    const int n = static_cast<int>(required_.size());
    distance_.assign(n, std::vector<std::uint16_t>(kAreaWidth * kAreaHeight, kFar));
    for (int j = 0; j < n; ++j) distance_[j] = SpreadFrom(level, {cells_[j]});
    nodes_ = n;
    between_.assign(n * n, kFar);
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b) between_[a * n + b] = distance_[a][cells_[b]];
    left_.resize(n);
    best_.resize(n + 1);
    if (blocksStuck && !doorsShut_) {
      cover_.emplace(level, sim, cells_);
      AddTileRegions(level);
    }
  }

  // kFar when some item can never be reached.
  std::uint32_t operator()(const std::uint8_t* key) {
    const int player = key[Sim::kKeyPlayerOffset] | (key[Sim::kKeyPlayerOffset + 1] << 8);
    const std::uint8_t* bits = key + itemOffset_;
    int n = 0;
    std::uint32_t nearest = kFar;
    for (int r = 0; r < static_cast<int>(required_.size()); ++r) {
      const int j = required_[r];
      if (((bits[j >> 3] >> (j & 7)) & 1u) == 0) continue;
      left_[n++] = r;
      nearest = std::min<std::uint32_t>(nearest, distance_[r][player]);
    }
    if (n == 0) return 0;
    if (nearest >= kFar) return kFar;
    if (cover_ && !cover_->CanOpen(key, left_.data(), n)) return kFar;
    const int items = n;
    if (!regions_.empty()) {
      // The player must stand where a step can bring a block onto each tile
      // still to be entered before the doors open: those places join the tree.
      for (std::uint64_t rest = cover_->ToEnter(key, left_.data(), items); rest != 0; rest &= rest - 1) {
        const int node = regionNode_[std::countr_zero(rest)];
        left_[n++] = node;
        nearest = std::min<std::uint32_t>(nearest, distance_[node][player]);
      }
      if (nearest >= kFar) return kFar;
    }
    // The walk to the first item, then a tree that joins all of them (Prim).
    std::uint32_t total = nearest;
    const int size = nodes_;
    best_[0] = 0;
    for (int a = 1; a < n; ++a) best_[a] = between_[left_[0] * size + left_[a]];
    for (int done = 1; done < n; ++done) {
      int pick = done;
      for (int a = done + 1; a < n; ++a)
        if (best_[a] < best_[pick]) pick = a;
      if (best_[pick] >= kFar) return kFar;
      total += best_[pick];
      std::swap(left_[pick], left_[done]);
      std::swap(best_[pick], best_[done]);
      const int from = left_[done];
      for (int a = done + 1; a < n; ++a) {
        const std::uint32_t d = between_[from * size + left_[a]];
        if (d < best_[a]) best_[a] = d;
      }
    }
    return total;
  }

  static constexpr std::uint32_t kFar = 0xFFFF;

 private:
  // Every move of a step goes the player's way, and whatever it moves moves
  // that way too, in one line ahead of the player (a push, a row, a slide, a
  // roll, a block handing its move on). So a block enters a tile only in a
  // step that starts with the player in line behind it, two or more cells
  // back, with no wall between: the places from which each tile can be
  // entered, and the moves from every cell into the nearest of them.
  void AddTileRegions(const Level& level) {
    const std::uint64_t needed = cover_->needed();
    if (needed == 0) return;
    const int items = nodes_;
    std::vector<int> tiles;
    for (std::uint64_t rest = needed; rest != 0; rest &= rest - 1) tiles.push_back(std::countr_zero(rest));
    const int n = items + static_cast<int>(tiles.size());
    regionNode_.assign(64, -1);
    std::vector<std::vector<int>> places(tiles.size());
    for (std::size_t k = 0; k < tiles.size(); ++k) {
      const int t = tiles[k];
      regionNode_[t] = items + static_cast<int>(k);
      const int tx = level.tileX(t);
      const int ty = level.tileY(t);
      for (int d = 0; d < 4; ++d) {
        int x = tx - kDx[d];
        int y = ty - kDy[d];
        if (!Level::InArea(x, y) || level.WallAt(x, y)) continue;  // where the block comes from
        for (x -= kDx[d], y -= kDy[d]; Level::InArea(x, y) && !level.WallAt(x, y); x -= kDx[d], y -= kDy[d])
          places[k].push_back(Level::AreaIndex(x, y));
      }
      distance_.push_back(SpreadFrom(level, places[k]));
    }
    std::vector<std::uint32_t> between(n * n, kFar);
    for (int a = 0; a < n; ++a) {
      for (int b = 0; b < n; ++b) {
        if (a < items && b < items) {
          between[a * n + b] = between_[a * items + b];
          continue;
        }
        // Either way round, from the nearest place of one to the other.
        std::uint32_t w = kFar;
        const std::vector<int> at_a = a < items ? std::vector<int>{cells_[a]} : places[a - items];
        for (const int c : at_a) w = std::min<std::uint32_t>(w, distance_[b][c]);
        const std::vector<int> at_b = b < items ? std::vector<int>{cells_[b]} : places[b - items];
        for (const int c : at_b) w = std::min<std::uint32_t>(w, distance_[a][c]);
        between[a * n + b] = w;
      }
    }
    between_.swap(between);
    nodes_ = n;
    regions_ = std::move(tiles);
    left_.resize(n);
    best_.resize(n + 1);
  }

  // Moves from every cell of the area into the nearest of the cells given,
  // around the walls (only an open cell can be entered; any cell can be left).
  std::vector<std::uint16_t> SpreadFrom(const Level& level, const std::vector<int>& starts) const {
    std::vector<std::uint16_t> dist(kAreaWidth * kAreaHeight, kFar);
    std::vector<int> queue;
    for (const int c : starts) {
      if (dist[c] == kFar && !Closed(level, c / kAreaHeight - kMargin, c % kAreaHeight - kMargin)) {
        dist[c] = 0;
        queue.push_back(c);
      }
    }
    for (std::size_t q = 0; q < queue.size(); ++q) {
      const int c = queue[q];
      const int x = c / kAreaHeight - kMargin;
      const int y = c % kAreaHeight - kMargin;
      if (dist[c] != 0 && Closed(level, x, y)) continue;
      for (int d = 0; d < 4; ++d) {
        const int nx = x + kDx[d];
        const int ny = y + kDy[d];
        if (!Level::InArea(nx, ny)) continue;
        const int nc = Level::AreaIndex(nx, ny);
        if (dist[nc] != kFar) continue;
        dist[nc] = static_cast<std::uint16_t>(dist[c] + 1);
        queue.push_back(nc);
      }
    }
    return dist;
  }

  // Walls, and doors that never open.
  bool Closed(const Level& level, int x, int y) const {
    if (level.WallAt(x, y)) return true;
    const auto* object = level.StaticAt(x, y);
    return doorsShut_ && object != nullptr && object->kind == Kind::Door;
  }

  int itemOffset_;
  bool doorsShut_;
  std::optional<DoorsCanOpen> cover_;
  std::vector<int> required_;  // indices into Level::items()
  std::vector<int> cells_;
  std::vector<std::vector<std::uint16_t>> distance_;
  std::vector<std::uint32_t> between_;  // nodes_ x nodes_: the items', then the tiles' places
  int nodes_ = 0;
  std::vector<int> regions_;     // the tiles with places, in node order
  std::vector<int> regionNode_;  // by tile: its node, or -1
  std::vector<int> left_;
  std::vector<std::uint32_t> best_;
};

// The search itself: A* over resting states, by moves made plus the bound of
// moves still needed, and within that by refused commands used to wait (a
// door about to follow its tiles); waiting costs no move, and of two equally
// short solutions the one with fewer such commands wins. Each bucket is
// worked as a stack, so the search goes deep among equally promising states.
class Search {
 public:
  Search(const Level& level, const SolveOptions& options)
      : level_(level),
        options_(options),
        sim_(level),
        keySize_(sim_.keySize()),
        keyWords_(KeyWords(keySize_)),
        store_(keyWords_, StatesFor(options.maxStates)),
        bound_(level, sim_, options.allCrystals, options.blocksStuck),
        anyBound_(level, sim_, false, options.blocksStuck),
        here_(8 * keyWords_, 0),
        children_(4 * 8 * keyWords_, 0),
        learnt_(options.learnt),
        thorough_(options.learnt != nullptr && options.learnThoroughly),
        beyond_(thorough_ ? static_cast<std::uint32_t>(std::max(0, options.learnBeyond)) : 0) {
    if (learnt_ != nullptr) learnt_->UseLayout(level, sim_);
    if (options.learntAny != nullptr) options.learntAny->UseLayout(level, sim_);
  }

  // Runs to the end or the state limit and fills the result's search fields.
  void Run(SolveResult& result) {
    std::vector<std::uint8_t> root(8 * keyWords_, 0);
    if (options_.start != nullptr) sim_.Load(*options_.start);
    sim_.SaveKey(root.data());
    bool added = false;
    const std::uint32_t rootId = store_.Intern(root.data(), &added);
    const std::uint32_t rootBound = BoundOf(root.data(), store_.Hash(root.data()));
    store_.Reach(rootId, 0, 0, kNone, 0, rootBound);
    if (rootBound != MovesBound::kFar) {
      Push(rootBound, 0, rootId);
    } else {
      NoteDeadEnd(root.data(), store_.Hash(root.data()));
    }

    for (std::size_t f = 0; f < buckets_.size() && !gaveUp_ && !explored_; ++f) {
      if (bestCost_ != kNone && f > bestCost_ + beyond_) break;
      for (std::size_t w = 0; w < buckets_[f].size() && !gaveUp_ && !explored_; ++w) {
        if (bestCost_ != kNone && beyond_ == 0 && f == bestCost_ && static_cast<int>(w) >= bestWaits_) break;
        WorkBucket(f, w);
      }
      live_ -= CountEntries(f);
      std::vector<std::vector<std::uint32_t>>().swap(buckets_[f]);
    }

    const bool noWay =
        options_.allCrystals && !gaveUp_ && bestCost_ == kNone && !sawEnd_ && !crystalsDecided_;
    result.noWayAtAll = noWay;
    result.gaveUp = gaveUp_;
    result.states = expanded_;
    result.stored = store_.size();
    if (bestCost_ != kNone) {
      result.solvable = true;
      result.moves = static_cast<int>(bestCost_);
      result.solution = PathTo(bestParent_) + kCommandLetters[bestCommand_];
    }
    if (learnt_ != nullptr && !gaveUp_) {
      // The answer is ready before the lessons are drawn from it.
      if (options_.settled) {
        result.peakBytes = store_.bytes() + peakLive_ * sizeof(std::uint32_t);
        options_.settled(result);
      }
      Learn(noWay ? options_.learntAny : nullptr);
    }
    result.peakBytes = store_.bytes() + peakLive_ * sizeof(std::uint32_t) + lessonBytes_;
  }

 private:
  // States the table is sized for: every state a search of that many
  // expansions stores, as the packs' searches go (their largest store about
  // 1.2 per state expanded), with room to spare.
  static std::uint64_t StatesFor(long maxStates) {
    return static_cast<std::uint64_t>(static_cast<double>(std::max(1L, maxStates)) * 1.5) + 64;
  }

  void Push(std::uint32_t f, int waits, std::uint32_t s) {
    if (buckets_.size() <= f) buckets_.resize(f + 1);
    if (buckets_[f].size() <= static_cast<std::size_t>(waits)) buckets_[f].resize(waits + 1);
    buckets_[f][waits].push_back(s);
    peakLive_ = std::max(peakLive_, ++live_);
  }
  std::size_t CountEntries(std::size_t f) const {
    std::size_t n = 0;
    for (const auto& bucket : buckets_[f]) n += bucket.size();
    return n;
  }

  // Expands the states of one bucket until it is empty or the search ends.
  void WorkBucket(std::size_t f, std::size_t w) {
    // Expanding pushes states, which may move the buckets: no reference is kept.
    while (!buckets_[f][w].empty()) {
      auto& bucket = buckets_[f][w];
      const std::uint32_t s = bucket.back();
      bucket.pop_back();
      // The state under it is the next one taken unless this one's children
      // come first: its record is asked for now.
      if (!bucket.empty()) store_.PrefetchState(bucket.back());
      --live_;
      if (store_.closed(s)) continue;
      const std::uint32_t cost = store_.cost(s);
      const int waits = store_.waits(s);
      CopyKey(here_.data(), store_.key(s), keyWords_);
      std::uint32_t bound = store_.bound(s);
      if (bound == StateStore::kBoundUnknown) bound = BoundOf(here_.data(), store_.Hash(here_.data()));
      // Reached again more cheaply since.
      if (cost + bound != f || static_cast<std::size_t>(waits) != w) continue;
      if (expanded_ >= options_.maxStates && beyond_ > 0 && bestCost_ != kNone && f >= bestCost_) {
        // Settled, and as much learnt beyond the best way as the cap allows.
        explored_ = true;
        return;
      }
      if (expanded_ >= options_.maxStates ||
          (options_.cancel != nullptr && options_.cancel->load(std::memory_order_relaxed))) {
        gaveUp_ = true;
        return;
      }
      store_.Close(s);
      ++expanded_;
      ReportProgress(f);
      if (options_.pause && (expanded_ & 0xFFF) == 0) options_.pause();
      const std::uint32_t parent = store_.parent(s);
      if (parent != kNone) store_.PrefetchState(parent);
      Expand(s, cost, waits, f, parent);
    }
  }

  // Steps every command from state s, then looks the new states up together,
  // their slots already on their way from memory.
  void Expand(std::uint32_t s, std::uint32_t cost, int waits, std::size_t f, std::uint32_t parent) {
    // A child back at this state or at the one it was reached from (both
    // expanded already) needs no look-up.
    const std::uint8_t* parentKey = parent != kNone ? store_.key(parent) : nullptr;
    std::uint64_t hashes[4];
    bool fresh[4] = {false, false, false, false};
    int totals[4] = {0, 0, 0, 0};
    int totalWaits[4] = {0, 0, 0, 0};
    std::uint32_t moveCost[4] = {0, 0, 0, 0};
    for (int d = 0; d < 4; ++d) {
      sim_.LoadKey(here_.data());
      const StepResult r = sim_.Apply(d);
      if (r.outcome == Outcome::NeverRests || r.outcome == Outcome::OutOfArea) continue;
      totals[d] = static_cast<int>(cost) + r.moves;
      totalWaits[d] = waits + (r.moved ? 0 : 1);
      if (r.outcome == Outcome::Completed) {
        if (thorough_) {
          const bool crystalsOk = !options_.allCrystals || sim_.crystalsCollected() >= level_.crystalsTotal();
          Record(s, crystalsOk ? kGoal : kGoalWithout, static_cast<std::uint32_t>(r.moves));
        }
        Finish(s, d, static_cast<std::uint32_t>(totals[d]), totalWaits[d]);
        continue;
      }
      std::uint8_t* key = children_.data() + d * 8 * keyWords_;
      sim_.SaveKey(key);
      if (KeysEqual(key, here_.data(), keyWords_)) continue;
      if (parentKey != nullptr && KeysEqual(key, parentKey, keyWords_)) {
        if (thorough_) Record(s, parent, static_cast<std::uint32_t>(r.moves));
        continue;
      }
      moveCost[d] = static_cast<std::uint32_t>(r.moves);
      if (totalWaits[d] > 0xFFFF) continue;
      hashes[d] = store_.Hash(key);
      store_.Prefetch(hashes[d]);
      if (learnt_ != nullptr) learnt_->Prefetch(hashes[d]);
      fresh[d] = true;
    }
    for (int d = 0; d < 4; ++d) {
      if (fresh[d]) store_.PrefetchRecord(hashes[d]);
    }
    for (int d = 0; d < 4; ++d) {
      if (!fresh[d]) continue;
      const std::uint8_t* key = children_.data() + d * 8 * keyWords_;
      const std::uint32_t total = static_cast<std::uint32_t>(totals[d]);
      bool added = false;
      const std::uint32_t t = store_.Intern(key, hashes[d], &added);
      if (thorough_) Record(s, t, moveCost[d]);
      if (!added) {
        // Learnt bounds can be larger for a state than for the one before
        // it, so a state expanded already may turn out to have a shorter way:
        // it is opened again (never with the walk's bound alone, which
        // grows by at most one a move).
        const bool reopen = learnt_ != nullptr && store_.closed(t) && total < store_.cost(t);
        if ((store_.closed(t) && !reopen) || total > store_.cost(t) ||
            (total == store_.cost(t) && totalWaits[d] >= store_.waits(t))) {
          continue;
        }
        if (reopen) store_.Reopen(t);
      }
      // A state reached before keeps its bound; one never reached (cost
      // unset) had none worth keeping.
      std::uint32_t h = !added && store_.cost(t) != kNone ? store_.bound(t) : StateStore::kBoundUnknown;
      if (h == StateStore::kBoundUnknown) h = BoundOf(key, hashes[d]);
      if (h == MovesBound::kFar) {
        NoteDeadEnd(key, hashes[d]);
        continue;
      }
      // No state needs fewer moves than the one it came from, less the
      // moves between them.
      if (total + h < f) {
        assert(learnt_ != nullptr);
        h = static_cast<std::uint32_t>(f) - total;
      }
      store_.Reach(t, total, totalWaits[d], s, d, h);
      Push(total + h, totalWaits[d], t);
    }
  }

  // The level ends in the frame after command d from s: a solution, or a dead
  // end without every crystal.
  void Finish(std::uint32_t s, int d, std::uint32_t total, int waits) {
    const bool crystalsOk = !options_.allCrystals || sim_.crystalsCollected() >= level_.crystalsTotal();
    sawEnd_ = true;
    if (crystalsOk && (total < bestCost_ || (total == bestCost_ && waits < bestWaits_))) {
      bestCost_ = total;
      bestWaits_ = waits;
      bestParent_ = s;
      bestCommand_ = d;
    }
  }

  void ReportProgress(std::size_t f) {
    if (!options_.progress || (expanded_ & 0x3FFF) != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastReport_ <= std::chrono::milliseconds(250)) return;
    lastReport_ = now;
    options_.progress({expanded_, static_cast<int>(f), std::chrono::duration<double>(now - start_).count()});
  }

  // The bound of a key: the walk's, or a larger one learnt before.
  std::uint32_t BoundOf(const std::uint8_t* key, std::uint64_t hash) {
    const std::uint32_t walk = bound_(key);
    if (learnt_ == nullptr || learnt_->size() == 0 || walk == MovesBound::kFar) return walk;
    return std::max(walk, learnt_->Get(key, hash));
  }

  // A state left out as a dead end: whether it is one for any way at all, or
  // only for a way with every crystal (then a search without the crystals
  // may still find one through it).
  void NoteDeadEnd(const std::uint8_t* key, std::uint64_t hash) {
    if (!options_.allCrystals || crystalsDecided_) return;
    if (anyBound_(key) == MovesBound::kFar) return;
    if (options_.learntAny != nullptr && options_.learntAny->Get(key, hash) >= MovesBound::kFar) return;
    crystalsDecided_ = true;
  }

  // What this settled search teaches later ones: each state it expanded
  // needs at least the fewest moves from the start less its own (every state
  // a dead end when there was no way), where that beats the walk. A search
  // that found no way at all teaches deadEnds (the bounds for any way) too.
  void Learn(LearntBounds* deadEnds) {
    std::vector<std::uint8_t> anyWay;
    const std::vector<std::uint32_t> ways =
        thorough_ && bestCost_ != kNone ? FewestToEnd(&anyWay) : std::vector<std::uint32_t>();
    LearntBounds* anyDeadEnds = deadEnds != nullptr ? deadEnds : options_.learntAny;
    auto deadForAny = [&](std::uint32_t s) {
      return deadEnds != nullptr || (anyDeadEnds != nullptr && !anyWay.empty() && !anyWay[s]);
    };
    // (A state learnt beyond the best way may have cost more than it.)
    auto boundOf = [&](std::uint32_t s) {
      std::uint32_t bound = bestCost_ == kNone            ? MovesBound::kFar
                            : store_.cost(s) >= bestCost_ ? 0
                                                          : bestCost_ - store_.cost(s);
      if (!ways.empty()) bound = std::max(bound, ways[s]);
      return bound;
    };
    auto beatsHeld = [&](std::uint32_t s, std::uint32_t bound) {
      return bound > store_.bound(s) || store_.bound(s) == StateStore::kBoundUnknown;
    };
    // The tables grow once for everything learnt here, not doubling by doubling.
    std::size_t dead = 0, raised = 0;
    for (std::uint32_t s = 0; s < store_.size(); ++s) {
      if (!store_.closed(s)) continue;
      dead += deadForAny(s) ? 1 : 0;
      raised += beatsHeld(s, boundOf(s)) ? 1 : 0;
    }
    if (dead > 0) anyDeadEnds->Reserve(anyDeadEnds->size() + dead);
    learnt_->Reserve(learnt_->size() + raised);
    for (std::uint32_t s = 0; s < store_.size(); ++s) {
      if (!store_.closed(s)) continue;
      if (deadForAny(s)) anyDeadEnds->Raise(store_.key(s), store_.Hash(store_.key(s)), MovesBound::kFar);
      const std::uint32_t bound = boundOf(s);
      if (beatsHeld(s, bound)) learnt_->Raise(store_.key(s), store_.Hash(store_.key(s)), bound);
    }
    if (thorough_) learnt_->Fit();
  }

  // For each state expanded, the fewest moves to the end over the moves seen,
  // where a state never expanded counts with its bound: a lower bound of the
  // moves it needs (by induction along its best way). Found from the ends
  // backwards, cheapest first. For a search with every crystal, anyWay tells
  // too which states expanded may still have some way at all (one that ends
  // the level, or that leads to a state not expanded which may have one); the
  // rest are dead ends for every goal.
  std::vector<std::uint32_t> FewestToEnd(std::vector<std::uint8_t>* anyWay) {
    const std::uint32_t n = store_.size();
    constexpr std::uint32_t kUnset = 0xFFFFFFFFu;
    std::vector<std::uint32_t> value(n, kUnset);
    std::vector<std::vector<std::uint32_t>> buckets;
    auto offer = [&](std::uint32_t s, std::uint32_t v) {
      if (v >= value[s]) return;
      value[s] = v;
      if (buckets.size() <= v) buckets.resize(v + 1);
      buckets[v].push_back(s);
    };
    // The moves that end the level seed the values (and the ways at all);
    // the others are found through the state they lead to.
    std::vector<std::uint32_t> ends;  // states with a move that ends the level
    std::vector<std::uint32_t> first(n + 1, 0);
    for (const Move m : moves_) {
      if (m.to() < kGoalWithout) {
        ++first[m.to() + 1];
        continue;
      }
      if (m.to() == kGoal) offer(m.from(), m.cost());
      ends.push_back(m.from());
    }
    for (std::uint32_t s = 0; s < n; ++s) first[s + 1] += first[s];
    std::vector<std::uint32_t> into(first[n]);
    {
      std::vector<std::uint32_t> at(first.begin(), first.end() - 1);
      for (std::uint32_t k = 0; k < moves_.size(); ++k)
        if (moves_[k].to() < kGoalWithout) into[at[moves_[k].to()]++] = k;
    }
    for (std::uint32_t s = 0; s < n; ++s) {
      if (store_.closed(s)) continue;
      std::uint32_t b = store_.cost(s) == kNone ? StateStore::kBoundUnknown : store_.bound(s);
      if (b == StateStore::kBoundUnknown) b = BoundOf(store_.key(s), store_.Hash(store_.key(s)));
      if (b < MovesBound::kFar) offer(s, b);
    }
    for (std::uint32_t v = 0; v < buckets.size(); ++v) {
      for (std::size_t k = 0; k < buckets[v].size(); ++k) {
        const std::uint32_t s = buckets[v][k];
        if (value[s] != v) continue;
        for (std::uint32_t e = first[s]; e < first[s + 1]; ++e) {
          const Move m = moves_[into[e]];
          if (store_.closed(m.from())) offer(m.from(), v + m.cost());
        }
      }
      std::vector<std::uint32_t>().swap(buckets[v]);
    }
    for (std::uint32_t& v : value)
      if (v == kUnset) v = MovesBound::kFar;
    if (options_.allCrystals) {
      std::vector<std::uint8_t>& alive = *anyWay;
      alive.assign(n, 0);
      std::vector<std::uint32_t> queue;
      for (std::uint32_t s = 0; s < n; ++s) {
        if (!store_.closed(s) && anyBound_(store_.key(s)) < MovesBound::kFar) {
          alive[s] = 1;
          queue.push_back(s);
        }
      }
      for (const std::uint32_t s : ends) {
        if (!alive[s]) {
          alive[s] = 1;
          queue.push_back(s);
        }
      }
      for (std::size_t q = 0; q < queue.size(); ++q) {
        for (std::uint32_t e = first[queue[q]]; e < first[queue[q] + 1]; ++e) {
          const std::uint32_t from = moves_[into[e]].from();
          if (alive[from]) continue;
          alive[from] = 1;
          queue.push_back(from);
        }
      }
    }
    lessonBytes_ =
        moves_.size() * sizeof(Move) + (first.size() + into.size() + value.size() + ends.size()) * 4;
    std::deque<Move>().swap(moves_);
    return value;
  }

  std::string PathTo(std::uint32_t s) const {
    std::string path;
    for (; store_.parent(s) != kNone; s = store_.parent(s))
      path.push_back(kCommandLetters[store_.command(s)]);
    std::reverse(path.begin(), path.end());
    return path;
  }

  const Level& level_;
  const SolveOptions& options_;
  Sim sim_;
  int keySize_;
  int keyWords_;
  StateStore store_;
  MovesBound bound_;
  MovesBound anyBound_;  // the bound for any way, to tell dead ends apart
  bool sawEnd_ = false;  // some command completed the level, with or without every crystal
  // Some state was left out as a dead end only for want of a crystal.
  bool crystalsDecided_ = false;
  std::vector<std::uint8_t> here_, children_;
  std::vector<std::vector<std::vector<std::uint32_t>>> buckets_;
  std::size_t live_ = 0, peakLive_ = 0;  // bucket entries
  std::uint32_t bestCost_ = kNone;
  int bestWaits_ = 0;
  std::uint32_t bestParent_ = kNone;
  int bestCommand_ = 0;
  LearntBounds* learnt_;
  // Every move between states seen, kept for a thorough lesson.
  // A move between two states in 8 bytes: the states' numbers in 28 bits
  // each, its moves in 8 (a longer one is kept as 255, which only makes
  // what is learnt from it smaller, never wrong).
  struct Move {
    std::uint64_t bits = 0;
    std::uint32_t from() const { return static_cast<std::uint32_t>(bits & kMoveIds); }
    std::uint32_t to() const { return static_cast<std::uint32_t>((bits >> 28) & kMoveIds); }
    std::uint32_t cost() const { return static_cast<std::uint32_t>(bits >> 56); }
  };
  static constexpr std::uint64_t kMoveIds = (std::uint64_t{1} << 28) - 1;
  static constexpr std::uint32_t kGoal = static_cast<std::uint32_t>(kMoveIds);
  static constexpr std::uint32_t kGoalWithout = kGoal - 1;  // the end without every crystal
  void Record(std::uint32_t from, std::uint32_t to, std::uint32_t cost) {
    // (A search this large would need far more memory than any machine has.)
    if (from >= kGoalWithout || (to >= kGoalWithout && to != kGoal && to != kGoalWithout)) {
      thorough_ = false;
      std::deque<Move>().swap(moves_);
      return;
    }
    moves_.push_back({from | (std::uint64_t{to} << 28) | (std::uint64_t{std::min(cost, 255u)} << 56)});
  }
  bool thorough_;
  // In blocks, so that growing it never copies what it holds.
  std::deque<Move> moves_;
  std::size_t lessonBytes_ = 0;  // the most the lesson held beside the store
  long expanded_ = 0;
  bool gaveUp_ = false;
  // Moves beyond the best way whose states a thorough search goes on to
  // learn, and whether the cap ended that.
  std::uint32_t beyond_;
  bool explored_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastReport_ = start_;
};

}  // namespace

KeyPacking::KeyPacking(const Level& level, const Sim& sim)
    : keySize_(sim.keySize()), keyWords_(KeyWords(keySize_)), cellFields_(sim.keyItemOffset() / 2) {
  // The cells joined to where a mover starts, around the walls: no mover ever
  // stands anywhere else.
  codeOf_.assign(kAreaWidth * kAreaHeight, 0xFFFF);
  std::vector<std::uint8_t> seen(codeOf_.size(), 0);
  std::vector<std::pair<int, int>> queue{{level.playerX(), level.playerY()}};
  for (const int i : level.movers()) queue.emplace_back(level.objects()[i].x, level.objects()[i].y);
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const auto [x, y] = queue[q];
    if (!Level::InArea(x, y) || level.WallAt(x, y) || seen[Level::AreaIndex(x, y)]) continue;
    seen[Level::AreaIndex(x, y)] = 1;
    for (int d = 0; d < 4; ++d) queue.emplace_back(x + kDx[d], y + kDy[d]);
  }
  cellOf_.push_back(0xFFFF);
  for (std::size_t c = 0; c < seen.size(); ++c) {
    if (!seen[c]) continue;
    codeOf_[c] = static_cast<std::uint16_t>(cellOf_.size());
    cellOf_.push_back(static_cast<std::uint16_t>(c));
  }
  cellBits_ = static_cast<int>(std::bit_width(cellOf_.size() - 1));
  // The bytes after the cells: items, then the tiles and their phase, then
  // the pits; a byte of bits keeps only the bits in use.
  int at = sim.keyItemOffset();
  auto bits = [this, &at](int count) {
    for (; count > 0; count -= 8) bytes_.emplace_back(at++, std::min(count, 8));
  };
  bits(static_cast<int>(level.items().size()));
  if (level.tilesMatter()) {
    bits(level.tileCount());
    bits(8);
  }
  bits(static_cast<int>(level.pits().size()));
  int total = cellFields_ * cellBits_;
  for (const auto& [byte, used] : bytes_) total += used;
  packedWords_ = std::max(1, (total + 63) / 64);
  assert(at == keySize_);
}

bool KeyPacking::Pack(const std::uint8_t* key, std::uint64_t* packed) const {
  std::fill(packed, packed + packedWords_, 0);
  int bit = 0;
  auto put = [&packed, &bit](std::uint64_t value, int bits) {
    packed[bit >> 6] |= value << (bit & 63);
    if ((bit & 63) + bits > 64) packed[(bit >> 6) + 1] |= value >> (64 - (bit & 63));
    bit += bits;
  };
  for (int f = 0; f < cellFields_; ++f) {
    const int cell = key[2 * f] | (key[2 * f + 1] << 8);
    const std::uint16_t code = cell == 0xFFFF                            ? 0
                               : cell < static_cast<int>(codeOf_.size()) ? codeOf_[cell]
                                                                         : 0xFFFF;
    if (code == 0xFFFF) return false;
    put(code, cellBits_);
  }
  for (const auto& [byte, used] : bytes_) {
    if ((key[byte] >> used) != 0) return false;
    put(key[byte], used);
  }
  return true;
}

bool KeyPacking::Unpack(const std::uint64_t* packed, std::uint8_t* key) const {
  std::fill(key, key + 8 * keyWords_, 0);
  int bit = 0;
  auto get = [&packed, &bit](int bits) {
    std::uint64_t value = packed[bit >> 6] >> (bit & 63);
    if ((bit & 63) + bits > 64) value |= packed[(bit >> 6) + 1] << (64 - (bit & 63));
    bit += bits;
    return value & ((std::uint64_t{1} << bits) - 1);
  };
  for (int f = 0; f < cellFields_; ++f) {
    const std::size_t code = static_cast<std::size_t>(get(cellBits_));
    if (code >= cellOf_.size()) return false;
    const std::uint16_t cell = cellOf_[code];
    key[2 * f] = static_cast<std::uint8_t>(cell & 0xFF);
    key[2 * f + 1] = static_cast<std::uint8_t>(cell >> 8);
  }
  for (const auto& [byte, used] : bytes_) key[byte] = static_cast<std::uint8_t>(get(used));
  // Bits beyond the last field are never set by Pack.
  if (bit < 64 * packedWords_ && (packed[bit >> 6] >> (bit & 63)) != 0) return false;
  for (int w = (bit + 63) / 64; w < packedWords_; ++w)
    if (packed[w] != 0) return false;
  return true;
}

void LearntBounds::UseLayout(const Level& level, const Sim& sim) {
  auto packing = std::make_shared<const KeyPacking>(level, sim);
  if (packing_ && *packing_ == *packing) return;
  Clear();
  packing_ = std::move(packing);
  words_ = packing_->packedWords();
  scratch_.assign(words_, 0);
}

void LearntBounds::Clear() {
  size_ = slots_ = 0;
  std::vector<std::uint64_t>().swap(keys_);
  std::vector<std::uint16_t>().swap(bounds_);
}

bool LearntBounds::SameKey(std::size_t slot) const {
  const std::uint64_t* held = &keys_[slot * static_cast<std::size_t>(words_)];
  if (words_ == 1) return held[0] == scratch_[0];
  for (int w = 0; w < words_; ++w)
    if (held[w] != scratch_[static_cast<std::size_t>(w)]) return false;
  return true;
}

std::uint32_t LearntBounds::Get(const std::uint8_t* key, std::uint64_t hash) const {
  if (slots_ == 0 || !packing_->Pack(key, scratch_.data())) return 0;
  for (std::size_t i = Home(hash, slots_);; i = i + 1 == slots_ ? 0 : i + 1) {
    if (bounds_[i] == 0) return 0;
    if (SameKey(i)) return bounds_[i];
  }
}

void LearntBounds::Reserve(std::size_t states) {
  if (!packing_) return;
  // Room for them all at the fill growing keeps, made once.
  const std::size_t slots = states * 10 / 7 + 1;
  if (slots > slots_) Resize(std::max<std::size_t>(1024, slots));
}

void LearntBounds::Raise(const std::uint8_t* key, std::uint64_t hash, std::uint32_t bound) {
  if (bound == 0 || !packing_ || !packing_->Pack(key, scratch_.data())) return;
  if ((size_ + 1) * 10 > slots_ * 7) Grow();
  Insert(hash, static_cast<std::uint16_t>(std::min<std::uint32_t>(bound, 0xFFFF)));
}

void LearntBounds::Insert(std::uint64_t hash, std::uint16_t bound) {
  for (std::size_t i = Home(hash, slots_);; i = i + 1 == slots_ ? 0 : i + 1) {
    if (bounds_[i] == 0) {
      std::copy(scratch_.begin(), scratch_.end(), keys_.begin() + static_cast<std::ptrdiff_t>(i * words_));
      bounds_[i] = bound;
      ++size_;
      return;
    }
    if (SameKey(i)) {
      bounds_[i] = std::max(bounds_[i], bound);
      return;
    }
  }
}

void LearntBounds::Grow() { Resize(std::max<std::size_t>(1024, slots_ * 2)); }

void LearntBounds::Fit() {
  // Filled to about two thirds: probes stay short, and half of the room a
  // doubling left empty is given back.
  const std::size_t slots = std::max<std::size_t>(1024, size_ * 3 / 2 + 1);
  if (slots < slots_ * 3 / 4) Resize(slots);
}

void LearntBounds::Resize(std::size_t slots) {
  std::vector<std::uint64_t> keys(slots * words_);
  std::vector<std::uint16_t> bounds(slots, 0);
  // A slot's place comes from the hash of the whole key, as the searches ask.
  std::vector<std::uint8_t> key(8 * static_cast<std::size_t>(packing_->keyWords()));
  for (std::size_t j = 0; j < slots_; ++j) {
    if (bounds_[j] == 0) continue;
    const std::uint64_t* packed = &keys_[j * words_];
    [[maybe_unused]] const bool packedByUs = packing_->Unpack(packed, key.data());
    assert(packedByUs);
    std::size_t i = Home(HashWords(key.data(), packing_->keyWords()), slots);
    while (bounds[i] != 0) i = i + 1 == slots ? 0 : i + 1;
    std::copy(packed, packed + words_, &keys[i * words_]);
    bounds[i] = bounds_[j];
  }
  keys_.swap(keys);
  bounds_.swap(bounds);
  slots_ = slots;
}

namespace {

void AppendWord(std::string& out, std::uint64_t value, int bytes) {
  for (int b = 0; b < bytes; ++b) out.push_back(static_cast<char>((value >> (8 * b)) & 0xFF));
}

std::uint64_t ReadWord(const std::uint8_t*& at, int bytes) {
  std::uint64_t value = 0;
  for (int b = 0; b < bytes; ++b) value |= static_cast<std::uint64_t>(*at++) << (8 * b);
  return value;
}

// 7 bits a byte, low bits first; the top bit of a byte says another follows.
void AppendVarint(std::string& out, std::uint64_t value) {
  for (; value >= 0x80; value >>= 7) out.push_back(static_cast<char>((value & 0x7F) | 0x80));
  out.push_back(static_cast<char>(value));
}

bool ReadVarint(const std::uint8_t*& at, const std::uint8_t* end, std::uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (at == end) return false;
    const std::uint8_t byte = *at++;
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

}  // namespace

std::vector<LearntBounds::Entry> LearntBounds::Entries() const {
  std::vector<Entry> entries;
  entries.reserve(size_);
  for (std::size_t i = 0; i < slots_; ++i) {
    if (bounds_[i] == 0) continue;
    const auto* key = &keys_[i * words_];
    entries.push_back({std::vector<std::uint64_t>(key, key + words_), bounds_[i]});
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// A table as: packed words a key (4 bytes) and keys held (8), then the keys in
// order, word by word (each word as its difference from the word before it),
// then each key's bound, those and the differences 7 bits a byte. Ordered,
// the keys differ little from one to the next and pack well.
void LearntBounds::AppendTo(std::string& out) const {
  AppendWord(out, static_cast<std::uint64_t>(words_), 4);
  AppendWord(out, size_, 8);
  // The slots held, in the order of their keys.
  std::vector<std::size_t> order;
  order.reserve(size_);
  for (std::size_t i = 0; i < slots_; ++i)
    if (bounds_[i] != 0) order.push_back(i);
  const std::uint64_t* keys = keys_.data();
  const int words = words_;
  std::sort(order.begin(), order.end(), [keys, words](std::size_t a, std::size_t b) {
    return std::lexicographical_compare(keys + a * words, keys + (a + 1) * words, keys + b * words,
                                        keys + (b + 1) * words);
  });
  for (int w = 0; w < words_; ++w) {
    std::uint64_t before = 0;
    for (const std::size_t i : order) {
      const std::uint64_t word = keys_[i * words_ + w];
      AppendVarint(out, word - before);
      before = word;
    }
  }
  for (const std::size_t i : order) AppendVarint(out, bounds_[i]);
}

bool LearntBounds::ReadFrom(const std::uint8_t*& at, const std::uint8_t* end) {
  if (!packing_ || end - at < 12) return false;
  const std::uint8_t* p = at;
  if (ReadWord(p, 4) != static_cast<std::uint64_t>(words_)) return false;
  const std::uint64_t held = ReadWord(p, 8);
  // Each key takes a byte a word at least, and its bound one.
  if (held > static_cast<std::uint64_t>(end - p) / (static_cast<std::uint64_t>(words_) + 1)) return false;
  const auto count = static_cast<std::size_t>(held);
  // Where each column starts: a column of differences a word, then the bounds.
  std::vector<const std::uint8_t*> columns;
  for (int w = 0; w <= words_; ++w) {
    columns.push_back(p);
    std::uint64_t value = 0;
    for (std::size_t n = 0; n < count; ++n)
      if (!ReadVarint(p, end, value)) return false;
  }
  // The keys in order with their bounds, read from the columns side by side
  // (twice: every one is checked before any is added, and nothing is held
  // between, so reading back takes no more memory than the table).
  std::vector<std::uint64_t> packed(static_cast<std::size_t>(words_));
  std::vector<std::uint8_t> key(8 * static_cast<std::size_t>(packing_->keyWords()));
  auto each = [&](auto&& take) {
    std::vector<const std::uint8_t*> cursor = columns;
    std::fill(packed.begin(), packed.end(), 0);
    for (std::size_t n = 0; n < count; ++n) {
      std::uint64_t value = 0;
      for (int w = 0; w < words_; ++w) {
        ReadVarint(cursor[static_cast<std::size_t>(w)], end, value);
        packed[static_cast<std::size_t>(w)] += value;
      }
      ReadVarint(cursor.back(), end, value);
      if (value == 0 || value > 0xFFFF || !packing_->Unpack(packed.data(), key.data())) return false;
      take(static_cast<std::uint16_t>(value));
    }
    return true;
  };
  if (!each([](std::uint16_t) {})) return false;
  if (count > 0) Reserve(size_ + count);
  each([&](std::uint16_t bound) {
    std::copy(packed.begin(), packed.end(), scratch_.begin());
    Insert(HashWords(key.data(), packing_->keyWords()), bound);
  });
  at = p;
  return true;
}

SolveResult Solve(const Grid& grid, const SolveOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  SolveResult result;
  const Level level(grid);
  const bool crystalsOk = !options.allCrystals || level.crystalsTotal() == 0;
  // Without keys the first frame completes the level; no command is needed.
  if (level.keysTotal() > 0 || !crystalsOk) {
    try {
      Search search(level, options);
      search.Run(result);
    } catch (const std::bad_alloc&) {
      result = SolveResult{};
      result.gaveUp = true;
      result.outOfMemory = true;
    } catch (const std::length_error&) {
      result = SolveResult{};
      result.gaveUp = true;
      result.outOfMemory = true;
    }
  } else {
    result.solvable = true;
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

}  // namespace solver
