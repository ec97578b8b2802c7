// The solver's rules model against the real objects: on random small levels,
// every command from every resting state reachable in a few commands must
// give the same next resting state (positions, facing, visibility, counters,
// tile coverage and phase, frames) as the replay core with the real objects.
//
// GLENROW_MODEL_LEVELS (default 2000) and GLENROW_MODEL_DEPTH (default 3)
// make the run deeper; GLENROW_MODEL_SEED picks other levels.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "levels/level_text.h"
#include "screens/map_editor_state.h"
#include "solver/solver_model.h"
#include "support/headless_fixture.h"
#include "support/model_compare.h"
#include "tool/replay.h"
#include "tool/solve_command.h"
#include "world/game_object.h"
#include "world/target_tile.h"

namespace {

using solver::Outcome;

long EnvOr(const char* name, long fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtol(value, nullptr, 10) : fallback;
}

// A random level of at most 7 x 7 cells: mostly walled in, sometimes open to
// the void, sometimes against the edge of the grid. With pits, some ground is
// an open pit (never under a crystal or key, nor under the player's start).
LevelData RandomLevel(std::mt19937& rng, bool pits = false) {
  auto chance = [&rng](int percent) { return static_cast<int>(rng() % 100) < percent; };
  auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  LevelData level;
  auto& cells = level.cells;
  const int w = 3 + below(5);
  const int h = 3 + below(5);
  const bool walled = chance(70);
  int ox = 10 + below(5);
  int oy = 8 + below(5);
  if (chance(15)) ox = chance(50) ? 1 : iMapWidth - 1 - w;
  if (chance(15)) oy = chance(50) ? 1 : iMapHeight - 1 - h;
  if (!walled && chance(50)) ox = chance(50) ? 0 : iMapWidth - w;
  const int iceShare = below(50);
  const int pitShare = pits ? 5 + below(20) : 0;
  constexpr int kObjects[] = {code::Door, code::Crate, code::Stone, code::Boulder, code::Crystal, code::Key};
  for (int x = ox - 1; x <= ox + w; ++x) {
    for (int y = oy - 1; y <= oy + h; ++y) {
      if (x < 0 || y < 0 || x >= iMapWidth || y >= iMapHeight) continue;
      const bool border = x == ox - 1 || y == oy - 1 || x == ox + w || y == oy + h;
      if (border) {
        cells[layer::Ground][x][y] = walled ? code::Wall : code::Empty;
        continue;
      }
      const int g = below(100);
      cells[layer::Ground][x][y] = g < 8               ? code::Wall
                                   : g < 12            ? code::Empty
                                   : g < 12 + iceShare ? code::Ice
                                                       : code::Floor;
      const int o = below(100);
      // door, crate, stone, boulder, crystal, key
      const int object = o < 5 ? 0 : o < 19 ? 1 : o < 24 ? 2 : o < 32 ? 3 : o < 37 ? 4 : o < 40 ? 5 : -1;
      cells[layer::Object][x][y] = object < 0 ? code::Empty : kObjects[object];
      if (chance(12)) cells[layer::Marker][x][y] = code::TargetTile;
      if (pits && below(100) < pitShare && cells[layer::Object][x][y] != code::Crystal &&
          cells[layer::Object][x][y] != code::Key)
        cells[layer::Ground][x][y] = code::Pit;
    }
  }
  const int sx = ox + below(w);
  const int sy = oy + below(h);
  cells[layer::Marker][sx][sy] = code::PlayerStart;
  if (cells[layer::Ground][sx][sy] == code::Pit) cells[layer::Ground][sx][sy] = code::Floor;
  bool hasKey = false;
  for (int x = ox; x < ox + w; ++x)
    for (int y = oy; y < oy + h; ++y) hasKey = hasKey || cells[layer::Object][x][y] == code::Key;
  if (!hasKey) {
    // Far off in a walled pocket, so the level does not end at its first frame.
    cells[layer::Ground][28][23] = code::Floor;
    cells[layer::Object][28][23] = code::Key;
    cells[layer::Ground][27][23] = cells[layer::Ground][29][23] = cells[layer::Ground][28][22] =
        cells[layer::Ground][28][24] = code::Wall;
  }
  return level;
}

class SolverModelTest : public HeadlessFixture {
 protected:
  void CompareRandomLevels(bool pits, long seed);
};

TEST_F(SolverModelTest, EveryCommandFromEveryRestingStateMatchesTheRealObjects) {
  CompareRandomLevels(false, EnvOr("GLENROW_MODEL_SEED", 20240611));
}

TEST_F(SolverModelTest, WithPitsEveryCommandFromEveryRestingStateMatchesTheRealObjects) {
  CompareRandomLevels(true, EnvOr("GLENROW_MODEL_SEED", 20240611) + 1);
}

void SolverModelTest::CompareRandomLevels(bool pits, long seed) {
  const long levels = EnvOr("GLENROW_MODEL_LEVELS", 2000);
  const long depth = EnvOr("GLENROW_MODEL_DEPTH", 3);
  std::mt19937 rng(static_cast<unsigned>(seed));
  long withPits = 0;
  long compared = 0;
  int failures = 0;
  for (long n = 0; n < levels && failures < 5; ++n) {
    const LevelData data = RandomLevel(rng, pits);
    const solver::Level level(SolverGridOf(data));
    if (!level.pits().empty()) ++withPits;
    solver::Sim sim(level);
    solver::Sim keyed(level);
    std::vector<std::uint8_t> key(sim.keySize());

    struct Node {
      solver::RestState state;
      std::string path;
      long frames;
    };
    std::vector<Node> layer{{level.InitialState(), "", 0}};
    std::map<std::vector<std::uint8_t>, bool> seen;
    for (long d = 0; d < depth && !layer.empty() && failures < 5; ++d) {
      std::vector<Node> next;
      for (const Node& node : layer) {
        for (int dir = 0; dir < 4 && failures < 5; ++dir) {
          const std::string path = node.path + solver::kCommandLetters[dir];
          sim.Load(node.state);
          const solver::StepResult step = sim.Apply(dir);
          if (step.outcome == Outcome::OutOfArea) continue;  // the solver never goes there
          const RealState real = ReplayReal(backend(), data, path);
          ++compared;
          const std::string where = "level " + std::to_string(n) + ", commands " + path + "\n" +
                                    FormatLevelText(data) + "\nmodel before: " + Describe(node.state);
          if (step.outcome == Outcome::NeverRests) {
            if (!real.replay.restTimeout) {
              ADD_FAILURE() << "model never rests, the real level does: " << where;
              ++failures;
            }
            continue;
          }
          const solver::RestState after = sim.Save();
          const bool completed = step.outcome == Outcome::Completed;
          long frames = node.frames + step.frames;
          solver::RestState shown = after;
          if (!completed && step.frames == 1) {
            // After the last command replay steps at least one more frame.
            solver::Sim tail = sim;
            frames += tail.Settle().frames;
            shown = tail.Save();
          }
          const std::string diff = Compare(level, shown, frames, completed, real, true, true);
          if (!diff.empty()) {
            ADD_FAILURE() << diff << "\n" << where << "\nmodel after: " << Describe(shown);
            ++failures;
            continue;
          }

          // The solver's path: only the key of the state, then the same command.
          sim.Load(node.state);
          sim.SaveKey(key.data());
          keyed.LoadKey(key.data());
          const solver::StepResult keyedStep = keyed.Apply(dir);
          solver::RestState keyedAfter = keyed.Save();
          keyedAfter.moves += node.state.moves;
          if (keyedStep.outcome != step.outcome || keyedStep.moves != step.moves ||
              keyedStep.frames != step.frames || keyedStep.moved != step.moved) {
            ADD_FAILURE() << "from its key the model steps differently\n" << where;
            ++failures;
            continue;
          }
          long keyedFrames = node.frames + keyedStep.frames;
          if (!completed && keyedStep.frames == 1) {
            solver::Sim tail = keyed;
            keyedFrames += tail.Settle().frames;
            keyedAfter = tail.Save();
            keyedAfter.moves += node.state.moves;
          }
          const std::string keyedDiff =
              Compare(level, keyedAfter, keyedFrames, completed, real, false, level.tilesMatter());
          if (!keyedDiff.empty()) {
            ADD_FAILURE() << "from its key:" << keyedDiff << "\n" << where;
            ++failures;
            continue;
          }

          if (step.outcome != Outcome::Rest) continue;
          sim.Load(after);
          sim.SaveKey(key.data());
          if (seen.emplace(key, true).second) next.push_back({after, path, node.frames + step.frames});
        }
      }
      layer = std::move(next);
    }
  }
  EXPECT_GT(compared, levels);
  // Most pit levels must really hold pits, or the pit rules go unproven.
  if (pits) {
    EXPECT_GT(withPits, levels / 2);
  }
  RecordProperty("commands_compared", static_cast<int>(compared));
}

}  // namespace
