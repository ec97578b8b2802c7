#include "tool/solver.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace solver {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

std::uint64_t HashBytes(const std::uint8_t* p, int n) {
  // FNV-1a over 8-byte words, then a final mix.
  std::uint64_t h = 0xcbf29ce484222325ull;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0x100000001b3ull;
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

bool KeysEqual(const std::uint8_t* a, const std::uint8_t* b, int n) {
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

// Every resting state seen: its key, its best cost so far and how it was
// reached, in one record per state kept in fixed chunks (nothing is copied
// as the store grows). The hash slots hold a tag of the hash beside the
// index, so most probes never touch the records.
class StateStore {
 public:
  explicit StateStore(int keySize)
      : keySize_(keySize), recordSize_((kKeyAt + keySize + 3) & ~3), slots_(1u << 16, kEmpty) {}

  std::uint32_t size() const { return size_; }
  const std::uint8_t* key(std::uint32_t s) const { return Record(s) + kKeyAt; }
  std::uint32_t cost(std::uint32_t s) const { return Field32(s, kCostAt); }
  std::uint32_t parent(std::uint32_t s) const { return Field32(s, kParentAt); }
  int command(std::uint32_t s) const { return Record(s)[kCommandAt]; }
  bool closed(std::uint32_t s) const { return Record(s)[kClosedAt] != 0; }
  void Close(std::uint32_t s) { Record(s)[kClosedAt] = 1; }
  int waits(std::uint32_t s) const { return Record(s)[kWaitsAt] | (Record(s)[kWaitsAt + 1] << 8); }
  void Reach(std::uint32_t s, std::uint32_t cost, int waits, std::uint32_t parent, int command) {
    Record(s)[kWaitsAt] = static_cast<std::uint8_t>(waits & 0xFF);
    Record(s)[kWaitsAt + 1] = static_cast<std::uint8_t>(waits >> 8);
    std::memcpy(Record(s) + kCostAt, &cost, 4);
    std::memcpy(Record(s) + kParentAt, &parent, 4);
    Record(s)[kCommandAt] = static_cast<std::uint8_t>(command);
  }

  std::uint64_t Hash(const std::uint8_t* key) const { return HashBytes(key, keySize_); }
  // Asks the memory for the slot a key will probe first.
  void Prefetch(std::uint64_t hash) const { __builtin_prefetch(&slots_[(hash >> 32) & (slots_.size() - 1)]); }

  // The state with this key, added when new (then *added is true).
  std::uint32_t Intern(const std::uint8_t* key, bool* added) { return Intern(key, Hash(key), added); }
  std::uint32_t Intern(const std::uint8_t* key, std::uint64_t hash, bool* added) {
    if ((static_cast<std::uint64_t>(size_) + 1) * 2 > slots_.size()) Grow();
    const std::uint64_t mask = slots_.size() - 1;
    // The high half of the hash picks the slot and stays in it, so growing
    // the table needs no key again.
    const std::uint64_t tag = hash >> 32;
    std::uint64_t i = tag & mask;
    for (;; i = (i + 1) & mask) {
      const std::uint64_t slot = slots_[i];
      if (slot == kEmpty) break;
      if ((slot >> 32) != tag) continue;
      const std::uint32_t s = static_cast<std::uint32_t>(slot);
      if (KeysEqual(this->key(s), key, keySize_)) {
        *added = false;
        return s;
      }
    }
    const std::uint32_t s = size_++;
    if ((s >> kChunkBits) >= chunks_.size()) {
      chunks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(recordSize_)
                                                                       << kChunkBits));
    }
    slots_[i] = (tag << 32) | s;
    std::uint8_t* record = Record(s);
    std::memset(record, 0, kKeyAt);
    Reach(s, kNone, 0, kNone, 0);
    std::memcpy(record + kKeyAt, key, keySize_);
    *added = true;
    return s;
  }

 private:
  static constexpr std::uint64_t kEmpty = ~0ull;
  static constexpr int kChunkBits = 16;
  static constexpr int kCostAt = 0, kParentAt = 4, kCommandAt = 8, kClosedAt = 9, kWaitsAt = 10, kKeyAt = 12;

  std::uint8_t* Record(std::uint32_t s) const {
    return chunks_[s >> kChunkBits].get() +
           static_cast<std::size_t>(s & ((1u << kChunkBits) - 1)) * recordSize_;
  }
  std::uint32_t Field32(std::uint32_t s, int at) const {
    std::uint32_t v;
    std::memcpy(&v, Record(s) + at, 4);
    return v;
  }

  void Grow() {
    std::vector<std::uint64_t> slots(slots_.size() * 2, kEmpty);
    const std::uint64_t mask = slots.size() - 1;
    for (const std::uint64_t slot : slots_) {
      if (slot == kEmpty) continue;
      std::uint64_t i = (slot >> 32) & mask;
      while (slots[i] != kEmpty) i = (i + 1) & mask;
      slots[i] = slot;
    }
    slots_.swap(slots);
  }

  int keySize_;
  int recordSize_;
  std::uint32_t size_ = 0;
  std::vector<std::unique_ptr<std::uint8_t[]>> chunks_;
  std::vector<std::uint64_t> slots_;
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

// A lower bound of the moves still needed: every move takes the player one
// cell, walls never move, and the player must still step into every item it
// has to collect (a door that can never open is a wall). The bound is the walk to the nearest of those items
// plus the weight of a spanning tree over them, with distances around the walls. A move changes it by at most
// one, so the search stays exact.
class MovesBound {
 public:
  MovesBound(const Level& level, const Sim& sim, bool allCrystals)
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
    for (int j = 0; j < n; ++j) Spread(level, j);
    between_.assign(n * n, kFar);
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b) between_[a * n + b] = distance_[a][cells_[b]];
    left_.resize(n);
    best_.resize(n + 1);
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
    // The walk to the first item, then a tree that joins all of them (Prim).
    std::uint32_t total = nearest;
    const int size = static_cast<int>(required_.size());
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
  // Moves from every cell of the area into the item's cell, around the walls.
  void Spread(const Level& level, int j) {
    auto& dist = distance_[j];
    std::vector<int> queue{cells_[j]};
    const int x0 = cells_[j] / kAreaHeight - kMargin;
    const int y0 = cells_[j] % kAreaHeight - kMargin;
    if (Closed(level, x0, y0)) return;  // nobody can step into a wall
    dist[cells_[j]] = 0;
    for (std::size_t q = 0; q < queue.size(); ++q) {
      const int c = queue[q];
      const int x = c / kAreaHeight - kMargin;
      const int y = c % kAreaHeight - kMargin;
      // Only an open cell can be entered; any cell can be left.
      if (c != cells_[j] && Closed(level, x, y)) continue;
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
  }

  // Walls, and doors that never open.
  bool Closed(const Level& level, int x, int y) const {
    if (level.WallAt(x, y)) return true;
    const auto* object = level.StaticAt(x, y);
    return doorsShut_ && object != nullptr && object->kind == Kind::Door;
  }

  int itemOffset_;
  bool doorsShut_;
  std::vector<int> required_;  // indices into Level::items()
  std::vector<int> cells_;
  std::vector<std::vector<std::uint16_t>> distance_;
  std::vector<std::uint32_t> between_;
  std::vector<int> left_;
  std::vector<std::uint32_t> best_;
};

std::string PathTo(const StateStore& store, std::uint32_t s) {
  std::string path;
  for (; store.parent(s) != kNone; s = store.parent(s)) path.push_back(kCommandLetters[store.command(s)]);
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace

SolveResult Solve(const Grid& grid, const SolveOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&start]() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };

  SolveResult result;
  const Level level(grid);
  Sim sim(level);
  const bool crystalsOk0 = !options.allCrystals || level.crystalsTotal() == 0;
  if (level.keysTotal() == 0 && crystalsOk0) {
    // The first frame completes the level; no command is needed.
    result.solvable = true;
    result.seconds = elapsed();
    return result;
  }

  const int keySize = sim.keySize();
  StateStore store(keySize);
  MovesBound bound(level, sim, options.allCrystals);
  std::vector<std::uint8_t> root(keySize), here(keySize), children(4 * keySize);
  sim.SaveKey(root.data());
  bool added = false;
  const std::uint32_t rootId = store.Intern(root.data(), &added);
  store.Reach(rootId, 0, 0, kNone, 0);

  // Buckets of states by moves made plus the bound of moves still needed
  // (A*), and within that by refused commands used to wait (a door about to
  // follow its tiles); waiting costs no move, and of two equally short
  // solutions the one with fewer such commands wins. Each bucket is worked
  // as a stack, so the search goes deep among equally promising states.
  std::vector<std::vector<std::vector<std::uint32_t>>> buckets;
  auto push = [&buckets](std::uint32_t f, int waits, std::uint32_t s) {
    if (buckets.size() <= f) buckets.resize(f + 1);
    if (buckets[f].size() <= static_cast<std::size_t>(waits)) buckets[f].resize(waits + 1);
    buckets[f][waits].push_back(s);
  };
  const std::uint32_t rootBound = bound(root.data());
  if (rootBound != MovesBound::kFar) push(rootBound, 0, rootId);

  std::uint32_t bestCost = kNone;
  int bestWaits = 0;
  std::uint32_t bestParent = kNone;
  int bestCommand = 0;
  long expanded = 0;
  auto lastReport = start;

  for (std::size_t f = 0; f < buckets.size() && !result.gaveUp; ++f) {
    if (bestCost != kNone && f > bestCost) break;
    for (std::size_t w = 0; w < buckets[f].size() && !result.gaveUp; ++w) {
      if (bestCost != kNone && (f == bestCost && static_cast<int>(w) >= bestWaits)) break;
      while (!buckets[f][w].empty()) {
        const std::uint32_t s = buckets[f][w].back();
        buckets[f][w].pop_back();
        if (store.closed(s)) continue;
        const std::uint32_t cost = store.cost(s);
        const int waits = store.waits(s);
        std::memcpy(here.data(), store.key(s), keySize);
        // Reached again more cheaply since.
        if (cost + bound(here.data()) != f || static_cast<std::size_t>(waits) != w) continue;
        if (expanded >= options.maxStates) {
          result.gaveUp = true;
          break;
        }
        store.Close(s);
        ++expanded;
        if (options.progress && (expanded & 0x3FFF) == 0) {
          const auto now = std::chrono::steady_clock::now();
          if (now - lastReport > std::chrono::milliseconds(250)) {
            lastReport = now;
            options.progress({expanded, static_cast<int>(f), elapsed()});
          }
        }
        // Step every command first, then look the new states up together,
        // their hash slots already on their way from memory.
        std::uint64_t hashes[4];
        bool fresh[4] = {false, false, false, false};
        int totals[4] = {0, 0, 0, 0};
        int totalWaits[4] = {0, 0, 0, 0};
        for (int d = 0; d < 4; ++d) {
          sim.LoadKey(here.data());
          const StepResult r = sim.Apply(d);
          if (r.outcome == Outcome::NeverRests || r.outcome == Outcome::OutOfArea) continue;
          totals[d] = static_cast<int>(cost) + r.moves;
          totalWaits[d] = waits + (r.moved ? 0 : 1);
          if (r.outcome == Outcome::Completed) {
            // The level ends in that frame: a solution, or a dead end without every crystal.
            const bool crystalsOk = !options.allCrystals || sim.crystalsCollected() >= level.crystalsTotal();
            const std::uint32_t total = static_cast<std::uint32_t>(totals[d]);
            if (crystalsOk && (total < bestCost || (total == bestCost && totalWaits[d] < bestWaits))) {
              bestCost = total;
              bestWaits = totalWaits[d];
              bestParent = s;
              bestCommand = d;
            }
            continue;
          }
          std::uint8_t* key = children.data() + d * keySize;
          sim.SaveKey(key);
          if (!r.moved && KeysEqual(key, here.data(), keySize)) continue;
          if (totalWaits[d] > 0xFFFF) continue;
          hashes[d] = store.Hash(key);
          store.Prefetch(hashes[d]);
          fresh[d] = true;
        }
        for (int d = 0; d < 4; ++d) {
          if (!fresh[d]) continue;
          const std::uint8_t* key = children.data() + d * keySize;
          const std::uint32_t total = static_cast<std::uint32_t>(totals[d]);
          const std::uint32_t t = store.Intern(key, hashes[d], &added);
          if (!added && (store.closed(t) || total > store.cost(t) ||
                         (total == store.cost(t) && totalWaits[d] >= store.waits(t)))) {
            continue;
          }
          const std::uint32_t h = bound(key);
          if (h == MovesBound::kFar) continue;
          assert(total + h >= f);
          store.Reach(t, total, totalWaits[d], s, d);
          push(total + h, totalWaits[d], t);
        }
      }
    }
    std::vector<std::vector<std::uint32_t>>().swap(buckets[f]);
  }

  result.states = expanded;
  result.stored = store.size();
  if (bestCost != kNone) {
    result.solvable = true;
    result.moves = static_cast<int>(bestCost);
    result.solution = PathTo(store, bestParent) + kCommandLetters[bestCommand];
  }
  result.seconds = elapsed();
  return result;
}

}  // namespace solver
