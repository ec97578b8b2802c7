// The running level (the level grid and the world's objects) read as the
// solver's model sees a level: what level play and the tool hand to hints
// and dead-end checks. The solver itself never reads the running level.
#pragma once

#include <optional>

#include "solver/solver_model.h"

namespace solver {

// The level's grid as the level grid (iMapGrid) holds it now.
Grid GridOfMap();

// The running level's objects (liGameObjects and the counters) as a resting
// state of the model; nullopt while anything moves, or when the objects are
// not those of the level or stand where the model does not follow them.
std::optional<RestState> RestStateOfObjects(const Level& level);

}  // namespace solver
