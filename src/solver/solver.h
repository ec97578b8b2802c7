// The level solver: the fewest moves (as iMovesMade counts them) that
// complete a level, found by an A* search over resting states of the rules
// model (the bound: the walk to every item still to collect, around the
// walls). The commands it returns are those `glenrow replay` takes, each
// given at the first frame of rest.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "solver/solver_model.h"

namespace solver {

// A level's state keys in few bits, for tables kept between searches: each
// cell of the key (the player's, each block's) as its place among the cells a
// mover can ever stand on (those joined to a mover's start around the walls;
// 0 for a block that is gone), then the item, tile and pit bits and the tiles'
// check phase, each in as many bits as it has.
class KeyPacking {
 public:
  KeyPacking(const Level& level, const Sim& sim);
  int keyWords() const { return keyWords_; }        // the model's key, in whole words
  int packedWords() const { return packedWords_; }  // a packed key
  // False for a key with a cell no mover can reach (then nothing is written).
  bool Pack(const std::uint8_t* key, std::uint64_t* packed) const;
  // False for packed bits that no key packs into (then key is unspecified).
  bool Unpack(const std::uint64_t* packed, std::uint8_t* key) const;
  bool operator==(const KeyPacking&) const = default;

 private:
  int keySize_ = 0, keyWords_ = 0, packedWords_ = 0;
  int cellFields_ = 0, cellBits_ = 0;
  // After the cells: (key byte, bits used) for each byte kept.
  std::vector<std::pair<int, int>> bytes_;
  std::vector<std::uint16_t> codeOf_;  // by area index; 0xFFFF where no mover can stand
  std::vector<std::uint16_t> cellOf_;  // by code: area index (code 0: gone)
};

// Lower bounds of the moves still needed from resting states of one level,
// learnt from earlier searches of it for the same goal. A search from R that
// settled on C moves reached each state it expanded in its fewest moves g, so
// that state needs at least C - g more (else R would have a shorter way
// through it). Kept between searches (hints of one level), they let a search
// from a nearby position skip what an earlier one already ruled out. Keys are
// held packed (KeyPacking): a few bytes a state.
class LearntBounds {
 public:
  std::size_t size() const { return size_; }
  std::size_t bytes() const { return keys_.size() * 8 + bounds_.size() * 2; }
  // The bound learnt for a key of the level (0 when none); hash is the
  // search's hash of the whole key.
  std::uint32_t Get(const std::uint8_t* key, std::uint64_t hash) const;
  // Asks the memory for the slot Get will look at first.
  void Prefetch(std::uint64_t hash) const {
    if (slots_ == 0) return;
    const std::size_t i = static_cast<std::size_t>((static_cast<unsigned __int128>(hash) * slots_) >> 64);
    __builtin_prefetch(&bounds_[i]);
    __builtin_prefetch(&keys_[i * words_]);
  }
  // Keeps the larger of the bound held and this one.
  void Raise(const std::uint8_t* key, std::uint64_t hash, std::uint32_t bound);
  // Makes room for this many keys at once (before many are raised).
  void Reserve(std::size_t states);
  // Sets the level's key layout; a table of another layout is emptied first.
  void UseLayout(const Level& level, const Sim& sim);
  void Clear();
  // Gives back the room growing left empty (once no more is learnt for a while).
  void Fit();
  // The bounds held, appended as bytes that a table of the same layout reads
  // back with ReadFrom (which adds them to its own, moving at past them).
  // ReadFrom refuses bytes of another layout, cut short, or holding a key no
  // state of the level has: false, and nothing is added.
  void AppendTo(std::string& out) const;
  // The keys held (packed) with their bounds, in the keys' order.
  struct Entry {
    std::vector<std::uint64_t> key;
    std::uint16_t bound = 0;
    bool operator==(const Entry&) const = default;
    bool operator<(const Entry& other) const {
      return key != other.key ? key < other.key : bound < other.bound;
    }
  };
  std::vector<Entry> Entries() const;
  bool ReadFrom(const std::uint8_t*& at, const std::uint8_t* end);

 private:
  void Grow();
  void Resize(std::size_t slots);
  bool SameKey(std::size_t slot) const;  // whether the slot holds the key in scratch_
  // Adds the key in scratch_ with its bound, or raises the bound it holds (room made already).
  void Insert(std::uint64_t hash, std::uint16_t bound);
  std::size_t Home(std::uint64_t hash, std::size_t slots) const {
    return static_cast<std::size_t>((static_cast<unsigned __int128>(hash) * slots) >> 64);
  }
  std::shared_ptr<const KeyPacking> packing_;
  int words_ = 0;  // packed words a slot
  std::size_t size_ = 0;
  std::size_t slots_ = 0;
  std::vector<std::uint64_t> keys_;             // words_ words per slot
  std::vector<std::uint16_t> bounds_;           // 0: an empty slot
  mutable std::vector<std::uint64_t> scratch_;  // the key asked for, packed
};

struct SolveProgress {
  long states = 0;  // states expanded so far
  int depth = 0;    // no solution is shorter than this many moves
  double seconds = 0.0;
};

struct SolveResult;

struct SolveOptions {
  bool allCrystals = true;  // a solution must collect every crystal
  // States expanded at most; the table of states seen is sized from it.
  long maxStates = 10'000'000;
  // Called now and then during a long search.
  std::function<void(const SolveProgress&)> progress;
  // Where the search starts (a resting state of the level); the level as built when null.
  const RestState* start = nullptr;
  // Another thread sets it to end the search early; the result then says gaveUp.
  const std::atomic<bool>* cancel = nullptr;
  // Called every few thousand states: a search sharing its thread with the
  // game's frames hands the thread back here.
  std::function<void()> pause;
  // Bounds learnt by earlier searches of this level for the same goal: the
  // search takes them into account, and adds what it learns once settled.
  LearntBounds* learnt = nullptr;
  // With learnt: also keep every move between the states expanded and learn
  // from all of them (each state's fewest moves to the end through the states
  // seen); more time and memory, for a search made ahead of the requests.
  bool learnThoroughly = false;
  // With learnThoroughly: once the best way is settled, go on through the
  // states up to this many moves longer (as far as maxStates allows), so that
  // positions off the best way are learnt too.
  int learnBeyond = 0;
  // For a search with every crystal: the bounds of the same level for any
  // way at all. A state they hold as a dead end is one for every goal, and a
  // search that settles without any way at all teaches them so too.
  LearntBounds* learntAny = nullptr;
  // With learnt: called once the search has settled (not when it gave up or
  // was ended), with its result, before it learns from what it saw; the
  // result Solve returns then says the same.
  std::function<void(const SolveResult&)> settled;
  // Leave out states whose blocks can no longer cover the target tiles that
  // keep the doors to a required item shut (hints; the figures of a level's
  // own search stay those of the walk's bound alone).
  bool blocksStuck = false;
};

struct SolveResult {
  bool solvable = false;
  bool gaveUp = false;  // the state limit ended the search before it was settled
  // The search could not get the memory it needed (gaveUp is set too): too
  // large to decide here. Everything it held is given back.
  bool outOfMemory = false;
  // A search with every crystal that settled without a way proved that no
  // way at all (with or without the crystals) exists from the start.
  bool noWayAtAll = false;
  int moves = 0;
  std::string solution;       // commands U R D L
  long states = 0;            // states expanded
  long stored = 0;            // distinct resting states seen
  std::size_t peakBytes = 0;  // the most memory the search held
  double seconds = 0.0;
};

SolveResult Solve(const Grid& grid, const SolveOptions& options = {});

}  // namespace solver
