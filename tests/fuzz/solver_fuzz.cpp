// The solver on tiny levels drawn from the input, each solution it finds
// replayed by the real objects: the replay must complete the level with every
// crystal in exactly the moves the solver counted. Levels are at most 8 x 6
// cells inside a ring of walls, so a search stays within a small budget.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "levels/level_text.h"
#include "solver/solver.h"
#include "tool/replay.h"
#include "tool/solve_command.h"
#include "world/grid_codes.h"

namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 6;
constexpr long kMaxStates = 20000;

// Ground and object codes per input byte: mostly floor, some of everything.
void PlaceCell(LevelData& level, int x, int y, std::uint8_t byte) {
  static constexpr std::uint8_t kGround[8] = {code::Floor, code::Floor, code::Floor, code::Floor,
                                              code::Floor, code::Wall,  code::Ice,   code::Ice};
  level.cells[0][x][y] = kGround[byte & 7];
  if (level.cells[0][x][y] == code::Wall) return;
  switch ((byte >> 3) & 15) {
    case 0:
      level.cells[1][x][y] = code::Crate;
      break;
    case 1:
      level.cells[1][x][y] = code::Stone;
      break;
    case 2:
      level.cells[1][x][y] = code::Boulder;
      break;
    case 3:
      level.cells[1][x][y] = code::Crystal;
      break;
    case 4:
      level.cells[1][x][y] = code::Key;
      break;
    case 5:
      level.cells[1][x][y] = code::Door;
      break;
    case 6:
      level.cells[2][x][y] = code::TargetTile;
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HeadlessBackend& backend = fuzz::Backend();
  if (size < 2) return 0;
  LevelData level;
  for (int x = 0; x < kWidth + 2; ++x)
    for (int y = 0; y < kHeight + 2; ++y) level.cells[0][x][y] = 2;
  std::size_t at = 2;
  for (int x = 1; x <= kWidth; ++x)
    for (int y = 1; y <= kHeight; ++y) PlaceCell(level, x, y, at < size ? data[at++] : 1);
  // The player's start, on whatever is there.
  const int startX = 1 + data[0] % kWidth;
  const int startY = 1 + data[1] % kHeight;
  level.cells[1][startX][startY] = 0;
  level.cells[2][startX][startY] = code::PlayerStart;

  solver::SolveOptions options;
  options.maxStates = kMaxStates;
  const solver::SolveResult result = solver::Solve(SolverGridOf(level), options);
  if (!result.solvable) return 0;
  const ReplayResult replay = ReplayLevelData(backend, level, result.solution);
  if (!replay.completed || replay.moves != result.moves || !replay.allCrystals)
    fuzz::Fail("the solution " + result.solution + " (" + std::to_string(result.moves) +
               " moves) replays as " + (replay.completed ? "completed" : "not completed") + " in " +
               std::to_string(replay.moves) + " moves" +
               (replay.allCrystals ? "" : " without every crystal") + "\n" + FormatLevelText(level));
  return 0;
}
