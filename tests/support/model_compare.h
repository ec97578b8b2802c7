// Holding the solver's rules model against the real objects: the real level
// after a replay, read in the model's terms, and the differences between the two.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "levels/level_text.h"
#include "screens/map_editor_state.h"
#include "solver/solver_model.h"
#include "tool/replay.h"
#include "world/game_object.h"
#include "world/target_tile.h"

// The real objects after a replay, in the model's terms.
struct RealState {
  ReplayResult replay;  // its objects without the pits
  std::vector<int> pitsFilled;
  std::vector<int> tileActive;
  int checkTick = 0;
};

// The real objects of the built level in the model's terms, after a replay.
inline RealState ReadReal(ReplayResult replay) {
  RealState real;
  real.replay = std::move(replay);
  // The pits are ground: the model keeps only whether each is filled.
  std::vector<ReplayObject> objects;
  for (const ReplayObject& o : real.replay.objects)
    if (o.id != "PIT" && o.id != "PIT_FILLED") objects.push_back(o);
  real.replay.objects = std::move(objects);
  for (const auto& object : liGameObjects) {
    if (object->kind == Kind::Pit || object->kind == Kind::FilledPit)
      real.pitsFilled.push_back(object->kind == Kind::FilledPit ? 1 : 0);
    if (const auto* tile = dynamic_cast<const TTARGETTILE*>(object.get())) {
      real.tileActive.push_back(tile->iActive);
      real.checkTick = tile->iCheckTick;
    }
  }
  return real;
}

// Builds the level afresh and replays the commands (a rest limit of 3000
// frames is plenty for a small level).
inline RealState ReplayReal(HeadlessBackend& backend, const LevelData& level, const std::string& moves) {
  TGAMEOBJECT::RemoveAll();
  LevelDataToGrid(level);
  TMAPEDITORSTATE::PlayCurrentMap();
  RealState real = ReadReal(ReplayBuiltLevel(backend, moves, 3000));
  TGAMEOBJECT::RemoveAll();
  return real;
}

inline std::string Describe(const solver::RestState& s) {
  std::ostringstream out;
  out << "player (" << s.player.x << "," << s.player.y << ") dir " << s.player.dir << "; moves " << s.moves
      << " keys " << s.keysCollected << " crystals " << s.crystalsCollected << " tick " << s.checkTick
      << "; objects";
  for (const auto& o : s.objects)
    out << " (" << o.x << "," << o.y << " d" << o.dir << (o.visible ? "" : " gone") << ")";
  if (!s.pitsFilled.empty()) {
    out << "; pits filled";
    for (const auto filled : s.pitsFilled) out << " " << static_cast<int>(filled);
  }
  return out.str();
}

// Differences between the model's state and the real objects, "" when equal.
inline std::string Compare(const solver::Level& level, const solver::RestState& model, long modelFrames,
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
  if (real.pitsFilled.size() != model.pitsFilled.size()) {
    diff << " pit count " << real.pitsFilled.size() << " vs model " << model.pitsFilled.size() << ";";
  } else {
    for (std::size_t j = 0; j < real.pitsFilled.size(); ++j)
      if (real.pitsFilled[j] != model.pitsFilled[j])
        diff << " pit " << j << " filled " << real.pitsFilled[j] << ";";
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
