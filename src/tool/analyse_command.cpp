/*
 * Measures levels and reports one row for each, as a text table or a JSON array. RunAnalyseCommand
 * turns its arguments into a list of levels, solves each twice (par, and any finish), replays the
 * par solution in the game itself, and then derives figures from the solver's model.
 * ReachableSpace searches the positions breadth first and works out which can still be finished;
 * TrapSteps asks it about wrong commands, or falls back on small solver searches when the space
 * was too large. TraceSolution replays a solution and compares the state before and after each
 * command, and its result feeds IdleBlocks and Mechanics. Rooms are reduced to bit rows so that
 * every level can be compared with all others at every offset.
 */
#include "tool/analyse_command.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "files/data_paths.h"
#include "files/file_io.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "solver/solver.h"
#include "tool/solve_command.h"
#include "world/grid_codes.h"

namespace {

constexpr int kExitRan = 0;
constexpr int kExitUnfinished = 1;
constexpr int kExitUsage = 2;
constexpr int kExitModelDisagrees = 3;

// The whole reachable space is searched up to this many positions; beyond,
// the dead share is "too large" and trap steps are proven one by one.
constexpr long kDefaultMaxPositions = 1'500'000;
// Positions a single proof that a wrong step is fatal may search.
constexpr long kTrapProofStates = 60'000;

constexpr int kNameWidth = 36;  // the text table's first column

// The three markers sit at the top of the 32-bit range, above any position number, so a plain `t <
// n` test separates real positions from them.
constexpr std::uint32_t kNoState = 0xFFFFFFFFu;
constexpr std::uint32_t kLost = 0xFFFFFFFEu;  // the command loses the level (void, endless roll)
constexpr std::uint32_t kGoal = 0xFFFFFFFDu;  // the command finishes the level

// The numbers are the directions Sim::Apply takes. Any character other than U, R or D counts as 3,
// so the solution string has to be well formed.
int DirOf(char c) {
  switch (c) {
    case 'U':
      return 0;
    case 'R':
      return 1;
    case 'D':
      return 2;
    default:
      return 3;
  }
}

// Every position reachable from the start, each with what its four commands
// lead to, and which of them can still be finished. Positions are numbered in
// the order the breadth-first search meets them.
class ReachableSpace {
 public:
  // Positions serve as their own work queue: s walks the numbers while Intern appends new ones,
  // and the loop ends when no command leads anywhere new. If maxPositions is reached first, the
  // constructor returns before MarkAlive, so next_ is partial and alive_ is empty; Alive and
  // deadCount mean nothing unless complete() is true.
  ReachableSpace(const solver::Level& level, long maxPositions)
      : sim_(level), words_((sim_.keySize() + 7) / 8), slots_(1u << 16, kNoState) {
    std::vector<std::uint64_t> key(words_, 0);
    sim_.SaveKey(reinterpret_cast<std::uint8_t*>(key.data()));
    Intern(key.data());
    std::vector<std::uint64_t> child(words_, 0);
    for (std::uint32_t s = 0; s < size(); ++s) {
      for (int d = 0; d < 4; ++d) {
        // Apply changes the simulator, so the parent position is loaded again before each
        // direction. It is looked up afresh each time because Intern may have reallocated keys_.
        std::copy_n(KeyOf(s), words_, key.data());
        sim_.LoadKey(reinterpret_cast<const std::uint8_t*>(key.data()));
        const solver::StepResult r = sim_.Apply(d);
        std::uint32_t next = kLost;
        if (r.outcome == solver::Outcome::Completed) {
          next = kGoal;
        } else if (r.outcome == solver::Outcome::Rest) {
          // Keys are compared and hashed as whole 64-bit words, while keySize() may end inside the
          // last one. Clearing the buffer keeps stale bytes out of that tail; otherwise one
          // position could be stored twice.
          std::fill(child.begin(), child.end(), 0);
          sim_.SaveKey(reinterpret_cast<std::uint8_t*>(child.data()));
          next = Find(child.data());
          if (next == kNoState) {
            // The limit applies only to a position not met before, so a space of exactly
            // maxPositions positions still completes.
            if (static_cast<long>(size()) >= maxPositions) {
              complete_ = false;
              return;
            }
            next = Intern(child.data());
          }
        }
        // Exactly one entry is added per direction, lost and finishing commands included, so
        // command d of position s is at next_[4 * s + d].
        next_.push_back(next);
      }
    }
    MarkAlive();
  }

  bool complete() const { return complete_; }
  std::uint32_t size() const { return static_cast<std::uint32_t>(keys_.size() / words_); }
  int words() const { return words_; }
  long deadCount() const { return static_cast<long>(std::count(alive_.begin(), alive_.end(), 0)); }
  // Whether a position (as a key of the model) can still be finished;
  // nullopt for one the search never met.
  std::optional<bool> Alive(const std::uint64_t* key) const {
    const std::uint32_t s = Find(key);
    if (s == kNoState) return std::nullopt;
    return alive_[s] != 0;
  }

 private:
  const std::uint64_t* KeyOf(std::uint32_t s) const {
    return keys_.data() + static_cast<std::size_t>(s) * words_;
  }

  // Folds the words in one after another. The shift brings high bits down, because the table index
  // is taken from the low bits alone.
  std::uint64_t Hash(const std::uint64_t* key) const {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < words_; ++i) {
      h = (h ^ key[i]) * 0xff51afd7ed558ccdull;
      h ^= h >> 32;
    }
    return h;
  }

  // Linear probing: start at the hashed slot and step on, wrapping round, until the key or an
  // empty slot turns up. It terminates because Intern keeps at least half the slots empty, and the
  // mask works because the slot count stays a power of two.
  std::uint32_t Find(const std::uint64_t* key) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      const std::uint32_t s = slots_[i];
      if (s == kNoState) return kNoState;
      if (std::equal(key, key + words_, KeyOf(s))) return s;
    }
  }

  // Appends a key under the next number without looking for a duplicate, so call Find first. The
  // key must not point into keys_, which may move during the insert.
  std::uint32_t Intern(const std::uint64_t* key) {
    const std::uint32_t s = size();
    keys_.insert(keys_.end(), key, key + words_);
    // The table doubles once it would be more than half full. With 65536 slots that happens at
    // position 32769, since 2 * 32769 = 65538; the 32768 earlier positions are placed again in
    // 131072 slots, and then the new one.
    if (2 * static_cast<std::size_t>(size()) > slots_.size()) {
      std::vector<std::uint32_t>(slots_.size() * 2, kNoState).swap(slots_);
      for (std::uint32_t t = 0; t < s; ++t) Place(t);
    }
    Place(s);
    return s;
  }

  void Place(std::uint32_t s) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = Hash(KeyOf(s)) & mask;
    while (slots_[i] != kNoState) i = (i + 1) & mask;
    slots_[i] = s;
  }

  // Backwards from the positions one command from the end.
  void MarkAlive() {
    // Builds the reverse edges in two flat arrays: the positions leading to t are from[start[t]]
    // up to from[start[t + 1] - 1]. For two positions with next_ = {1, 0, lost, 1, goal, 0, 1, 1},
    // position 0 has two incoming commands and position 1 has four, so start becomes {0, 2, 6} and
    // from becomes {0, 1, 0, 0, 1, 1}.
    const std::uint32_t n = size();
    std::vector<std::uint32_t> start(n + 1, 0);
    // Counts go one place to the right, so that the running sum below turns start[t] into the
    // number of edges belonging to positions before t.
    for (const std::uint32_t t : next_)
      if (t < n) ++start[t + 1];
    for (std::uint32_t s = 0; s < n; ++s) start[s + 1] += start[s];
    std::vector<std::uint32_t> from(start.back());
    // A separate write cursor per position; start itself must stay intact for the backward search.
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::size_t e = 0; e < next_.size(); ++e) {
      const std::uint32_t t = next_[e];
      // Four entries belong to each position, so entry e comes from position e / 4; entry 6, for
      // instance, is command 2 of position 1.
      if (t < n) from[fill[t]++] = static_cast<std::uint32_t>(e / 4);
    }
    alive_.assign(n, 0);
    std::vector<std::uint32_t> queue;
    for (std::uint32_t s = 0; s < n; ++s) {
      for (int d = 0; d < 4; ++d) {
        if (next_[4 * s + d] == kGoal && !alive_[s]) {
          alive_[s] = 1;
          queue.push_back(s);
        }
      }
    }
    // The queue grows while it is read, hence the index instead of iterators. A position is marked
    // before it is queued, so it enters only once even when several commands or cycles lead to it.
    for (std::size_t q = 0; q < queue.size(); ++q) {
      const std::uint32_t t = queue[q];
      for (std::uint32_t e = start[t]; e < start[t + 1]; ++e) {
        if (!alive_[from[e]]) {
          alive_[from[e]] = 1;
          queue.push_back(from[e]);
        }
      }
    }
  }

  solver::Sim sim_;
  // Has to be declared after sim_: members are initialised in declaration order, and this one is
  // computed from sim_.keySize().
  int words_;
  std::vector<std::uint64_t> keys_;
  std::vector<std::uint32_t> slots_;
  std::vector<std::uint32_t> next_;  // four per position
  std::vector<std::uint8_t> alive_;
  bool complete_ = true;
};

// What a solution does, command by command.
struct SolutionTrace {
  int pushes = 0;    // commands that set at least one block moving
  int rolls = 0;     // boulder movements
  int smashes = 0;   // crates burst
  int pitFills = 0;  // blocks dropped into a hole, filling it
  int slides = 0;    // commands in which the player slid on ice
  int chains = 0;    // commands that moved two boulders or more
  bool doorOpened = false;
  bool crystalStopsBlock = false;  // a block on the move came to rest against a crystal
  std::vector<bool> moved;         // per layer-1 object: moved at some point
};

bool IsBlock(solver::Kind kind) {
  return kind == solver::Kind::Crate || kind == solver::Kind::Stone || kind == solver::Kind::Boulder;
}

// Nothing is reported by the simulator about single blocks, so each event is inferred from the
// difference between two saved states. Object i is the same object in level.objects(), in both
// states and in trace.moved.
SolutionTrace TraceSolution(const solver::Grid& grid, const std::string& solution) {
  const solver::Level level(grid);
  solver::Sim sim(level);
  const auto& objects = level.objects();
  SolutionTrace trace;
  trace.moved.assign(objects.size(), false);
  for (const char c : solution) {
    const solver::RestState before = sim.Save();
    const solver::StepResult r = sim.Apply(DirOf(c));
    const solver::RestState after = sim.Save();
    // A command that carried the player over more than one cell counts as one slide, however long
    // it was.
    if (r.moves > 1) ++trace.slides;
    bool pushed = false;
    int boulders = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
      const auto& a = before.objects[i];
      const auto& b = after.objects[i];
      // An opened door shows up as an object that was visible before the command and is not
      // afterwards.
      if (objects[i].kind == solver::Kind::Door && a.visible && !b.visible) trace.doorOpened = true;
      if (!IsBlock(objects[i].kind)) continue;
      if (a.visible && !b.visible) {
        // A block that vanished where a hole was filled in this command fell
        // into it; a crate that vanished anywhere else was burst.
        bool fell = false;
        // Both tests are needed: the hole must be at the block's last position, and it must have
        // been filled by this very command. A hole filled earlier is ordinary floor for this
        // purpose and does not explain a vanished block.
        for (std::size_t p = 0; p < level.pits().size(); ++p) {
          fell = fell || (level.pits()[p] == solver::Level::AreaIndex(b.x, b.y) && !before.pitsFilled[p] &&
                          after.pitsFilled[p]);
        }
        if (fell) {
          ++trace.pitFills;
        } else if (objects[i].kind == solver::Kind::Crate) {
          ++trace.smashes;
        }
        trace.moved[i] = true;  // used up, not idle
      }
      // The test is on visibility before the command, so a block that moved and then vanished
      // still counts as a push, and a boulder also as a roll. A crate burst without changing place
      // adds to smashes but not to pushes.
      if (!a.visible || (a.x == b.x && a.y == b.y)) continue;
      trace.moved[i] = true;
      pushed = true;
      if (objects[i].kind == solver::Kind::Boulder) {
        ++trace.rolls;
        ++boulders;
      }
      // It would have gone on (a boulder rolls on, a block on ice slides on)
      // but for the crystal ahead.
      const bool wouldGoOn = objects[i].kind == solver::Kind::Boulder ||
                             (b.x >= 0 && b.x < solver::kGridWidth && b.y >= 0 && b.y < solver::kGridHeight &&
                              grid.at(0, b.x, b.y) == code::Ice);
      if (!b.visible || !wouldGoOn) continue;
      // One cell further in the block's last direction. Crystals are looked up at their place in
      // the level, with the state consulted only for whether they are still there.
      const int ax = b.x + solver::kDx[b.dir];
      const int ay = b.y + solver::kDy[b.dir];
      for (std::size_t j = 0; j < objects.size(); ++j) {
        if (objects[j].kind == solver::Kind::Crystal && after.objects[j].visible && objects[j].x == ax &&
            objects[j].y == ay) {
          trace.crystalStopsBlock = true;
        }
      }
    }
    if (pushed) ++trace.pushes;
    // Boulders are counted per command, so three moved by one command give three rolls but a
    // single chain.
    if (boulders >= 2) ++trace.chains;
    if (r.outcome != solver::Outcome::Rest) break;
  }
  return trace;
}

// The positions of everything but object `skip` (and the player) after each command.
std::vector<std::vector<solver::ObjectState>> Trajectory(const solver::Grid& grid,
                                                         const std::string& solution, int skip) {
  // Plays the solution and records a row per command, ending with the command that finishes or
  // loses the level. A skip of -1 matches no object and leaves nothing out.
  const solver::Level level(grid);
  solver::Sim sim(level);
  std::vector<std::vector<solver::ObjectState>> out;
  for (const char c : solution) {
    const solver::StepResult r = sim.Apply(DirOf(c));
    const solver::RestState s = sim.Save();
    std::vector<solver::ObjectState> row;
    for (std::size_t i = 0; i < s.objects.size(); ++i) {
      if (static_cast<int>(i) == skip) continue;
      // The third field is fixed at 0 so that it cannot make two otherwise equal plays differ;
      // only place and visibility count.
      row.push_back({s.objects[i].x, s.objects[i].y, 0, s.objects[i].visible});
    }
    // The player comes last in the row, with the visible field reused to say whether this command
    // finished the level. Two plays that differ only in finishing therefore compare unequal.
    row.push_back({s.player.x, s.player.y, 0, r.outcome == solver::Outcome::Completed});
    out.push_back(std::move(row));
    if (r.outcome != solver::Outcome::Rest) break;
  }
  return out;
}

// Blocks the par solution never moves and that change nothing when taken
// away: the solution plays exactly the same without them.
int IdleBlocks(const solver::Grid& grid, const std::string& solution, const SolutionTrace& trace) {
  // The trace must come from the same grid and solution, since its moved flags are read by object
  // index.
  const solver::Level level(grid);
  const auto& objects = level.objects();
  int idle = 0;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (!IsBlock(objects[i].kind) || trace.moved[i]) continue;
    solver::Grid without = grid;
    // Each block is removed on its own from a fresh copy, so two blocks that are only jointly
    // needed can both count as idle.
    without.at(1, objects[i].x, objects[i].y) = code::Empty;
    // The play with the block in place, its own positions left out.
    if (Trajectory(without, solution, -1) == Trajectory(grid, solution, static_cast<int>(i))) ++idle;
  }
  return idle;
}

// The mechanics a level uses: what it holds and what its par solution does.
std::vector<std::string> Mechanics(const LevelData& data, const solver::Level& level,
                                   const SolutionTrace& trace) {
  // The set drops repeats and gives the names in alphabetical order, which keeps the output stable
  // whatever order they were found in.
  std::set<std::string> found;
  for (int x = 0; x < iMapWidth; ++x) {
    for (int y = 0; y < iMapHeight; ++y) {
      if (data.cells[0][x][y] == code::Ice) found.insert("ice");
      if (data.cells[2][x][y] == code::TargetTile) {
        found.insert("target");
        if (data.cells[1][x][y] == code::Key) found.insert("key_on_target");
      }
    }
  }
  for (const auto& object : level.objects()) {
    switch (object.kind) {
      case solver::Kind::Door:
        found.insert("door");
        break;
      case solver::Kind::Crate:
        found.insert("crate");
        break;
      case solver::Kind::Stone:
        found.insert("stone");
        break;
      case solver::Kind::Boulder:
        found.insert("boulder");
        break;
      case solver::Kind::Crystal:
        found.insert("crystal");
        break;
      default:
        break;
    }
  }
  // A single key is not listed; the name appears from two keys upwards.
  if (level.keysTotal() > 1) found.insert("keys");
  if (trace.pushes > 0) found.insert("push");
  if (trace.slides > 0) found.insert("slide");
  if (trace.rolls > 0) found.insert("roll");
  if (trace.chains > 0) found.insert("chain");
  if (trace.smashes > 0) found.insert("smash");
  if (!level.pits().empty()) found.insert("pit");
  if (trace.pitFills > 0) found.insert("fill");
  if (trace.doorOpened) found.insert("door_opens");
  if (trace.crystalStopsBlock) found.insert("crystal_stopper");
  return {found.begin(), found.end()};
}

// Whether the level can still be finished from a position, proven by a
// search of limited size: nullopt when the search ran out first.
std::optional<bool> FinishableFrom(const solver::Grid& grid, const solver::RestState& state) {
  // Crystals are left out of the goal, because a position counts as lost only when the level
  // cannot be finished at all. The state is passed by pointer and must stay alive during the
  // search.
  solver::SolveOptions options;
  options.allCrystals = false;
  options.maxStates = kTrapProofStates;
  options.start = &state;
  const solver::SolveResult r = solver::Solve(grid, options);
  if (r.solvable) return true;
  // Running out of states proves nothing, so it is kept apart from a search that ended without
  // finding a finish.
  if (r.gaveUp) return std::nullopt;
  return false;
}

struct TrapCount {
  int steps = 0;     // steps with a wrong command proven fatal
  int unproven = 0;  // steps where a wrong command could be neither proven fatal nor safe
};

// Steps of the solution at which some other command leaves the level unfinishable.
TrapCount TrapSteps(const solver::Grid& grid, const std::string& solution, const ReachableSpace* space) {
  const solver::Level level(grid);
  solver::Sim sim(level);
  const int words = (sim.keySize() + 7) / 8;
  std::vector<std::uint64_t> here(words, 0), child(words, 0);
  auto* hereBytes = reinterpret_cast<std::uint8_t*>(here.data());
  auto* childBytes = reinterpret_cast<std::uint8_t*>(child.data());
  std::set<std::vector<std::uint64_t>> onPath;
  // Several steps can lead to the same position, so each answer is kept, including "ran out",
  // which would otherwise cost a full search again.
  std::map<std::vector<std::uint64_t>, std::optional<bool>> proven;
  TrapCount count;
  sim.SaveKey(hereBytes);
  for (const char c : solution) {
    onPath.insert(here);
    const int good = DirOf(c);
    bool trap = false;
    bool unsure = false;
    // One fatal command settles the step, so the remaining directions are not tried and the step
    // counts once.
    for (int d = 0; d < 4 && !trap; ++d) {
      if (d == good) continue;
      sim.LoadKey(hereBytes);
      const solver::StepResult r = sim.Apply(d);
      // Finishing early by another command is no trap.
      if (r.outcome == solver::Outcome::Completed) continue;
      if (r.outcome != solver::Outcome::Rest) {
        trap = true;
        continue;
      }
      std::fill(child.begin(), child.end(), 0);
      sim.SaveKey(childBytes);
      // A command that changes nothing, or returns to a position the solution has passed through,
      // leaves the rest of the solution playable. No proof is needed.
      if (child == here || onPath.count(child) != 0) continue;
      std::optional<bool> alive;
      if (space != nullptr) {
        alive = space->Alive(child.data());
      } else {
        auto found = proven.find(child);
        // The simulator still stands at the child here, so its saved state is what the search
        // starts from. It must be taken before the next LoadKey.
        if (found == proven.end()) found = proven.emplace(child, FinishableFrom(grid, sim.Save())).first;
        alive = found->second;
      }
      if (!alive.has_value()) {
        unsure = true;
      } else if (!*alive) {
        trap = true;
      }
    }
    // A proven trap outweighs an unsettled command in the same step, so no step is counted in both
    // fields.
    if (trap) {
      ++count.steps;
    } else if (unsure) {
      ++count.unproven;
    }
    // The trials left the simulator elsewhere; go back to the path before playing the solution's
    // own command.
    sim.LoadKey(hereBytes);
    if (sim.Apply(good).outcome != solver::Outcome::Rest) break;
    std::fill(here.begin(), here.end(), 0);
    sim.SaveKey(hereBytes);
  }
  return count;
}

// A room as rows of bits, one bit grid per kind of open cell.
struct Room {
  // Bit x of rows[y] is the cell at column x, so a row needs iMapWidth to fit in 32 bits.
  std::map<int, std::array<std::uint32_t, iMapHeight>> rows;  // by cell label
  int open = 0;
};

Room RoomOf(const LevelData& level) {
  Room room;
  for (int x = 0; x < iMapWidth; ++x) {
    for (int y = 0; y < iMapHeight; ++y) {
      const int ground = level.cells[0][x][y];
      if (ground == code::Empty || ground == code::Wall) continue;
      const int object = level.cells[1][x][y];
      // Multiplying by 8 frees the low three bits for target, door and key. Ground 5 with a target
      // and a key gives 40 + 1 + 4 = 45, and only cells with equal labels can match. Crates and
      // other objects do not change the label.
      int label = ground * 8;
      if (level.cells[2][x][y] == code::TargetTile) label |= 1;
      if (object == code::Door) label |= 2;
      if (object == code::Key) label |= 4;
      auto& rows = room.rows[label];
      rows[y] |= 1u << x;
      ++room.open;
    }
  }
  return room;
}

// Lays room a over room b at every offset and keeps the best count of matching cells. Dividing by
// the larger room keeps a small room inside a big one from scoring full marks: 20 cells all
// matched within a room of 40 give 0.5. An empty room scores 0, which also avoids dividing by
// zero.
double RoomOverlap(const Room& a, const Room& b) {
  if (a.open == 0 || b.open == 0) return 0.0;
  int best = 0;
  for (int dy = -(iMapHeight - 1); dy < iMapHeight; ++dy) {
    for (int dx = -(iMapWidth - 1); dx < iMapWidth; ++dx) {
      int matched = 0;
      for (const auto& [label, rowsA] : a.rows) {
        const auto found = b.rows.find(label);
        if (found == b.rows.end()) continue;
        const auto& rowsB = found->second;
        // Only rows that land inside the other room are visited. For dy = -2 the loop starts at y
        // = 2, which is compared with row 0.
        for (int y = std::max(0, -dy); y < iMapHeight && y + dy < iMapHeight; ++y) {
          // A shift by a negative count is undefined, so leftward offsets shift right by -dx. Bits
          // pushed past the map's width meet no bits in the other row and drop out of the count.
          const std::uint32_t shifted = dx >= 0 ? rowsA[y] << dx : rowsA[y] >> -dx;
          matched += std::popcount(shifted & rowsB[y + dy]);
        }
      }
      best = std::max(best, matched);
    }
  }
  return static_cast<double>(best) / std::max(a.open, b.open);
}

struct Entry {
  std::string name;  // "<pack>/<level>" for a pack's level, else the file name
  std::string path;
  LevelFileKind kind;
};

// A path ending in a slash would give an empty name; CollectEntries strips such slashes first.
std::string FileNameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Appends to entries in the order of the paths and stops at the first one that cannot be used, so
// after a false return the list may be partly filled.
bool CollectEntries(const std::vector<std::string>& paths, std::vector<Entry>* entries) {
  for (std::string path : paths) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const int type = FileType(path);
    if (type == 2) {
      const auto names = PackLevelNames(path);
      if (!names) {
        std::cerr << "glenrow analyse: cannot read the folder '" << path << "'\n";
        return false;
      }
      for (const auto& name : *names)
        entries->push_back({FileNameOf(path) + "/" + name, path + "/" + name, LevelFileKind::Binary});
    } else if (type == 1) {
      // A file named directly gets its kind from its path, whereas levels found in a folder are
      // always read as binary.
      entries->push_back({FileNameOf(path), path, LevelFileKindOf(path)});
    } else {
      std::cerr << "glenrow analyse: no such file or folder '" << path << "'\n";
      return false;
    }
  }
  return true;
}

struct Arguments {
  bool json = false;
  long maxStates = 4'000'000;
  long maxPositions = kDefaultMaxPositions;
  std::vector<std::string> paths;
};

bool ReadCount(const std::string& option, const std::vector<std::string>& args, std::size_t* i, long* out) {
  // Moves the caller's index on to the value, so the argument loop does not take the number for a
  // path. An option at the very end yields an empty string, which is refused below.
  const std::string n = *i + 1 < args.size() ? args[++*i] : "";
  char* end = nullptr;
  const long value = std::strtol(n.c_str(), &end, 10);
  // The whole text must be a number: for "12x" strtol stops at the x, and the value is refused.
  // Zero and negative numbers are refused too.
  if (n.empty() || *end != '\0' || value <= 0) {
    std::cerr << "glenrow analyse: " << option << " wants a positive whole number, not '" << n << "'\n";
    return false;
  }
  *out = value;
  return true;
}

bool ParseArguments(const std::vector<std::string>& args, Arguments* a) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--json") {
      a->json = true;
    } else if (args[i] == "--max-states") {
      if (!ReadCount(args[i], args, &i, &a->maxStates)) return false;
    } else if (args[i] == "--max-positions") {
      if (!ReadCount(args[i], args, &i, &a->maxPositions)) return false;
    } else if (args[i].size() > 1 && args[i][0] == '-' && args[i][1] == '-') {
      std::cerr << "glenrow analyse: unknown option '" << args[i] << "'\n";
      return false;
    } else {
      // Everything that does not begin with two dashes is a path, even with a single dash in
      // front.
      a->paths.push_back(args[i]);
    }
  }
  return true;
}

// With a scale of 1000, 0.12345 becomes 123.45, then 123, then 0.123.
double Rounded(double value, double scale) { return std::round(value * scale) / scale; }

}  // namespace

double RoomOverlap(const LevelData& a, const LevelData& b) { return RoomOverlap(RoomOf(a), RoomOf(b)); }

int RunAnalyseCommand(const std::vector<std::string>& args) {
  Arguments a;
  if (!ParseArguments(args, &a)) return kExitUsage;
  // The cast gives null when another backend is running; the replay further down needs the
  // headless one.
  auto* backend = dynamic_cast<HeadlessBackend*>(&Platform());
  if (backend == nullptr) {
    std::cerr << "glenrow analyse: needs the headless backend\n";
    return kExitUsage;
  }
  const auto shipped = ShippedPackFolders();
  // Missing shipped packs are fatal only when no level was named, since there would be nothing to
  // analyse.
  if (a.paths.empty()) {
    if (!shipped) {
      std::cerr << "glenrow analyse: cannot read the shipped level packs in '" << CurrentDataPaths().shipped
                << "Levels/'\n";
      return kExitUsage;
    }
    a.paths = *shipped;
  }
  std::vector<Entry> entries;
  if (!CollectEntries(a.paths, &entries)) return kExitUsage;
  // The rooms every level is compared with: the shipped levels and those named.
  std::vector<Entry> others;
  if (!shipped) {
    std::cerr << "glenrow analyse: no shipped packs found; rooms are compared among the levels named only\n";
  } else if (!CollectEntries(*shipped, &others)) {
    return kExitUsage;
  }
  others.insert(others.end(), entries.begin(), entries.end());
  std::vector<std::pair<Entry, Room>> rooms;
  {
    // A named level is often a shipped one as well. Comparing canonical paths keeps one room per
    // file, however its path was written.
    std::set<std::string> seen;
    for (const Entry& other : others) {
      std::error_code ec;
      const std::string canonical = std::filesystem::weakly_canonical(other.path, ec).string();
      if (!seen.insert(canonical).second) continue;
      const auto data = ReadLevelFile(other.path, other.kind);
      // A level that cannot be read is passed over silently here; if it was named, the main loop
      // reports it.
      if (data) rooms.emplace_back(other, RoomOf(*data));
    }
  }

  // An unfinished level changes the code only while it is still kExitRan, so it never hides a read
  // error or a disagreement. Those two overwrite whatever is there, so the later one stands.
  int exitCode = kExitRan;
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  if (!a.json) {
    std::cout << std::left << std::setw(kNameWidth) << "LEVEL" << std::setw(5) << "PAR" << std::setw(5)
              << "ANY" << std::setw(10) << "STATES" << std::setw(11) << "REACHABLE" << std::setw(7) << "DEAD"
              << std::setw(6) << "TRAPS" << std::setw(6) << "PUSH" << std::setw(6) << "ROLL" << std::setw(7)
              << "SMASH" << std::setw(5) << "IDLE" << std::setw(8) << "OVERLAP"
              << "MECHANICS\n";
  }
  for (const Entry& entry : entries) {
    const auto data = ReadLevelFile(entry.path, entry.kind);
    if (!data) {
      std::cerr << "glenrow analyse: " << data.message() << "\n";
      exitCode = kExitUsage;
      continue;
    }
    const solver::Grid grid = SolverGridOf(*data);
    solver::SolveOptions options;
    options.maxStates = a.maxStates;
    // The first search leaves allCrystals at its default and gives par; the second turns it off
    // and gives the shortest finish of any kind.
    const solver::SolveResult par = solver::Solve(grid, options);
    options.allCrystals = false;
    const solver::SolveResult any = solver::Solve(grid, options);
    nlohmann::ordered_json row;
    row["level"] = entry.name;
    row["path"] = entry.path;
    if (!par.solvable || par.gaveUp || !any.solvable) {
      row["solvable"] = false;
      row["error"] = par.gaveUp ? "the par search stopped at its limit (--max-states)" : "cannot be finished";
      std::cerr << "glenrow analyse: " << entry.path << ": " << row["error"].get<std::string>() << "\n";
      if (exitCode == kExitRan) exitCode = kExitUnfinished;
      if (a.json) {
        rows.push_back(row);
      } else {
        std::cout << std::left << std::setw(kNameWidth) << entry.name << "cannot be analysed\n";
      }
      continue;
    }
    // Checks the model against the game: the same commands must finish with the same number of
    // moves and all crystals. A mismatch sets the exit code, but the row is still worked out and
    // printed.
    const ReplayResult replay = ReplayLevelData(*backend, *data, par.solution);
    if (!replay.completed || replay.moves != par.moves || !replay.allCrystals) {
      std::cerr << "glenrow analyse: " << entry.path << ": the rules model disagrees with the game\n";
      exitCode = kExitModelDisagrees;
    }
    const solver::Level level(grid);
    const ReachableSpace space(level, a.maxPositions);
    const SolutionTrace trace = TraceSolution(grid, par.solution);
    const SolutionTrace anyTrace = TraceSolution(grid, any.solution);
    // An incomplete space has no alive marks to ask, so null is passed and the wrong commands are
    // proven one by one.
    const TrapCount traps = TrapSteps(grid, par.solution, space.complete() ? &space : nullptr);

    double overlap = 0.0;
    std::string overlapWith;
    {
      const Room room = RoomOf(*data);
      std::error_code ec;
      const auto self = std::filesystem::weakly_canonical(entry.path, ec);
      for (const auto& [other, otherRoom] : rooms) {
        // The level's own room is in the list and would match itself perfectly.
        if (std::filesystem::weakly_canonical(other.path, ec) == self) continue;
        const double o = RoomOverlap(room, otherRoom);
        // Being strictly greater, the first of several equal rooms is named, and with no match at
        // all the name stays empty.
        if (o > overlap) {
          overlap = o;
          overlapWith = other.name;
        }
      }
    }

    row["solvable"] = true;
    row["par"] = par.moves;
    row["any"] = any.moves;
    row["states"] = par.states;
    if (space.complete()) {
      row["reachable"] = space.size();
      // The start position is always stored, so the size is at least 1 and the division is
      // defined.
      row["dead_share"] = Rounded(static_cast<double>(space.deadCount()) / space.size(), 1000.0);
    } else {
      // Readers of the JSON must expect a string in these two fields as well as a number.
      row["reachable"] = "too large";
      row["dead_share"] = "too large";
    }
    row["trap_steps"] = traps.steps;
    row["trap_steps_unproven"] = traps.unproven;
    row["pushes"] = trace.pushes;
    row["rolls"] = trace.rolls;
    row["smashes"] = trace.smashes;
    row["pit_fills"] = trace.pitFills;
    row["any_pushes"] = anyTrace.pushes;
    row["idle_blocks"] = IdleBlocks(grid, par.solution, trace);
    row["crystal_stops_block"] = trace.crystalStopsBlock;
    row["mechanics"] = Mechanics(*data, level, trace);
    row["overlap"] = Rounded(overlap, 1000.0);
    row["overlap_with"] = overlapWith;
    row["solution"] = par.solution;
    row["any_solution"] = any.solution;
    if (a.json) {
      rows.push_back(row);
      continue;
    }
    std::ostringstream dead;
    if (space.complete()) {
      dead << std::fixed << std::setprecision(2) << row["dead_share"].get<double>();
    } else {
      dead << "large";
    }
    std::ostringstream over;
    over << std::fixed << std::setprecision(2) << overlap;
    std::string mechanics;
    for (const auto& m : row["mechanics"]) mechanics += (mechanics.empty() ? "" : ",") + m.get<std::string>();
    // Each row is flushed as soon as it is ready, so progress shows during a long run.
    std::cout << std::left << std::setw(kNameWidth) << entry.name << std::setw(5) << par.moves << std::setw(5)
              << any.moves << std::setw(10) << par.states << std::setw(11)
              << (space.complete() ? std::to_string(space.size()) : std::string("too large")) << std::setw(7)
              << dead.str() << std::setw(6) << traps.steps << std::setw(6) << trace.pushes << std::setw(6)
              << trace.rolls << std::setw(7) << trace.smashes << std::setw(5) << row["idle_blocks"].get<int>()
              << std::setw(8) << over.str() << mechanics << "\n"
              << std::flush;
  }
  // JSON is written once at the end as a single array, which also holds the rows of levels that
  // could not be analysed; unreadable files have no row.
  if (a.json) std::cout << rows.dump() << "\n";
  return exitCode;
}
