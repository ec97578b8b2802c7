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
#include "levels/map_editor_state.h"
#include "support/headless_fixture.h"
#include "tool/replay.h"
#include "tool/solve_command.h"
#include "tool/solver_model.h"
#include "world/game_object.h"
#include "world/target_tile.h"

namespace {

using solver::Outcome;

long EnvOr(const char* name, long fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtol(value, nullptr, 10) : fallback;
}

// A random level of at most 7 x 7 cells: mostly walled in, sometimes open to
// the void, sometimes against the edge of the grid.
LevelData RandomLevel(std::mt19937& rng) {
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
  for (int x = ox - 1; x <= ox + w; ++x) {
    for (int y = oy - 1; y <= oy + h; ++y) {
      if (x < 0 || y < 0 || x >= iMapWidth || y >= iMapHeight) continue;
      const bool border = x == ox - 1 || y == oy - 1 || x == ox + w || y == oy + h;
      if (border) {
        cells[0][x][y] = walled ? 2 : 0;
        continue;
      }
      const int g = below(100);
      cells[0][x][y] = g < 8 ? 2 : g < 12 ? 0 : g < 12 + iceShare ? 3 : 1;
      const int o = below(100);
      // door, crate, stone, boulder, crystal, key
      cells[1][x][y] = o < 5 ? 1 : o < 19 ? 2 : o < 24 ? 3 : o < 32 ? 4 : o < 37 ? 5 : o < 40 ? 6 : 0;
      if (chance(12)) cells[2][x][y] = 1;
    }
  }
  cells[2][ox + below(w)][oy + below(h)] = 2;
  bool hasKey = false;
  for (int x = ox; x < ox + w; ++x)
    for (int y = oy; y < oy + h; ++y) hasKey = hasKey || cells[1][x][y] == 6;
  if (!hasKey) {
    // Far off in a walled pocket, so the level does not end at its first frame.
    cells[0][28][23] = 1;
    cells[1][28][23] = 6;
    cells[0][27][23] = cells[0][29][23] = cells[0][28][22] = cells[0][28][24] = 2;
  }
  return level;
}

// The real objects after a replay, in the model's terms.
struct RealState {
  ReplayResult replay;
  std::vector<int> tileActive;
  int checkTick = 0;
};

RealState ReplayReal(HeadlessBackend& backend, const LevelData& level, const std::string& moves) {
  RealState real;
  TGAMEOBJECT::RemoveAll();
  LevelDataToGrid(level);
  TMAPEDITORSTATE::PlayCurrentMap();
  real.replay = ReplayBuiltLevel(backend, moves, 3000);
  for (const auto& object : liGameObjects) {
    if (const auto* tile = dynamic_cast<const TTARGETTILE*>(object.get())) {
      real.tileActive.push_back(tile->iActive);
      real.checkTick = tile->iCheckTick;
    }
  }
  TGAMEOBJECT::RemoveAll();
  return real;
}

std::string Describe(const solver::RestState& s) {
  std::ostringstream out;
  out << "player (" << s.player.x << "," << s.player.y << ") dir " << s.player.dir << "; moves " << s.moves
      << " keys " << s.keysCollected << " crystals " << s.crystalsCollected << " tick " << s.checkTick
      << "; objects";
  for (const auto& o : s.objects)
    out << " (" << o.x << "," << o.y << " d" << o.dir << (o.visible ? "" : " gone") << ")";
  return out.str();
}

// Differences between the model's state and the real objects, "" when equal.
std::string Compare(const solver::Level& level, const solver::RestState& model, long modelFrames,
                    bool completed, const RealState& real, bool withFacing, bool withTiles) {
  std::ostringstream diff;
  const ReplayResult& r = real.replay;
  if (r.restTimeout) diff << " the real level did not come to rest;";
  if (r.completed != completed) diff << " completed " << r.completed << " vs model " << completed << ";";
  if (r.moves != model.moves) diff << " moves " << r.moves << " vs model " << model.moves << ";";
  if (r.keysCollected != model.keysCollected)
    diff << " keys " << r.keysCollected << " vs " << model.keysCollected << ";";
  if (r.crystalsCollected != model.crystalsCollected)
    diff << " crystals " << r.crystalsCollected << " vs " << model.crystalsCollected << ";";
  if (r.frames != modelFrames) diff << " frames " << r.frames << " vs model " << modelFrames << ";";
  const auto& objects = level.objects();
  if (r.objects.size() != objects.size() + 1) {
    diff << " object count " << r.objects.size() << ";";
    return diff.str();
  }
  for (std::size_t i = 0; i <= objects.size(); ++i) {
    const ReplayObject& o = r.objects[i];
    const solver::ObjectState& m = i < objects.size() ? model.objects[i] : model.player;
    const bool visible = o.visible != 0;
    if (visible != m.visible) diff << " object " << i << " (" << o.id << ") visible " << visible << ";";
    // A burst crate that never moves again stands anywhere as far as the key knows.
    if ((visible || withFacing) && (o.x != m.x * 40 || o.y != m.y * 40))
      diff << " object " << i << " (" << o.id << ") at (" << o.x / 40.0 << "," << o.y / 40.0 << ") vs ("
           << m.x << "," << m.y << ");";
    if (withFacing && o.dir != m.dir)
      diff << " object " << i << " (" << o.id << ") dir " << o.dir << " vs " << m.dir << ";";
  }
  if (withTiles) {
    for (std::size_t t = 0; t < real.tileActive.size(); ++t)
      if (real.tileActive[t] != model.tileActive[t])
        diff << " tile " << t << " active " << real.tileActive[t] << ";";
    if (!real.tileActive.empty() && real.checkTick != model.checkTick)
      diff << " tick " << real.checkTick << " vs " << model.checkTick << ";";
  }
  return diff.str();
}

class SolverModelTest : public HeadlessFixture {};

TEST_F(SolverModelTest, EveryCommandFromEveryRestingStateMatchesTheRealObjects) {
  const long levels = EnvOr("GLENROW_MODEL_LEVELS", 2000);
  const long depth = EnvOr("GLENROW_MODEL_DEPTH", 3);
  const long seed = EnvOr("GLENROW_MODEL_SEED", 20240611);
  std::mt19937 rng(static_cast<unsigned>(seed));
  long compared = 0;
  int failures = 0;
  for (long n = 0; n < levels && failures < 5; ++n) {
    const LevelData data = RandomLevel(rng);
    const solver::Level level(SolverGridOf(data));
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
  RecordProperty("commands_compared", static_cast<int>(compared));
}

// The real objects of the built level in the model's terms, after a replay.
RealState ReadReal(ReplayResult replay) {
  RealState real;
  real.replay = std::move(replay);
  for (const auto& object : liGameObjects) {
    if (const auto* tile = dynamic_cast<const TTARGETTILE*>(object.get())) {
      real.tileActive.push_back(tile->iActive);
      real.checkTick = tile->iCheckTick;
    }
  }
  return real;
}

TEST_F(SolverModelTest, ShippedLevelsFollowTheRealObjectsAlongTheirSolutions) {
  const std::filesystem::path root = SourceDir() / "Media" / "Levels";
  const auto packs = ReadDir(root.string());
  if (!packs) GTEST_SKIP() << "no Media/Levels";
  int levels = 0;
  for (const auto& pack : *packs) {
    const auto names = PackLevelNames((root / pack).string());
    if (!names) continue;
    for (const auto& name : *names) {
      std::string error;
      const auto data = ReadLevelFile((root / pack / name).string(), LevelFileKind::Binary, &error);
      ASSERT_TRUE(data.has_value()) << error;
      const solver::Level level(SolverGridOf(*data));
      solver::SolveOptions options;
      options.maxStates = 1'000'000;
      const solver::SolveResult solved = solver::Solve(SolverGridOf(*data), options);
      if (!solved.solvable) continue;  // the shipped packs test reports it
      ++levels;
      // Command by command, on the real objects and in the model side by side.
      TGAMEOBJECT::RemoveAll();
      LevelDataToGrid(*data);
      TMAPEDITORSTATE::PlayCurrentMap();
      solver::Sim sim(level);
      for (std::size_t i = 0; i < solved.solution.size(); ++i) {
        const char command = solved.solution[i];
        const RealState real = ReadReal(ReplayBuiltLevel(backend(), std::string(1, command), 3000));
        const int dir = static_cast<int>(std::string("URDL").find(command));
        const solver::RestState before = sim.Save();
        const solver::StepResult step = sim.Apply(dir);
        long frames = step.frames;
        const bool completed = step.outcome == Outcome::Completed;
        if (!completed && step.frames == 1) frames += sim.Settle().frames;
        const std::string diff = Compare(level, sim.Save(), frames, completed, real, true, true);
        ASSERT_TRUE(diff.empty()) << pack << "/" << name << " after " << solved.solution.substr(0, i + 1)
                                  << ":" << diff << "\nmodel before: " << Describe(before);
      }
      TGAMEOBJECT::RemoveAll();
    }
  }
  if (levels == 0) GTEST_SKIP() << "no shipped levels";
}

}  // namespace
