#include "screens/play_pointer.h"

#include <cmath>
#include <map>
#include <queue>
#include <utility>

#include "media/sprite_bank.h"
#include "platform/platform.h"
#include "screens/play_input.h"
#include "solver/solver.h"
#include "world/game_object.h"

namespace {

// Status bar height: clicks there belong to its buttons.
constexpr int kStatusBarHeight = 33;
// Cells searched at most for a walk (far more than any level holds).
constexpr std::size_t kSearchLimit = 40000;

std::string walk;  // the moves still to make
std::size_t walkNext = 0;
float expectX = 0.0f;  // where the player should rest before the next move
float expectY = 0.0f;

const TGAMEOBJECT* ThePlayer() {
  for (auto it = liGameObjects.rbegin(); it != liGameObjects.rend(); ++it)
    if ((*it)->strID == "PLAYER") return it->get();
  return nullptr;
}

// A cell the player can step into and stay on, pushing nothing.
bool Enterable(float x, float y) {
  bool ground = false;
  const bool clear = TGAMEOBJECT::ForEachInCell(x, y, [&ground](TGAMEOBJECT& object) {
    const std::string& id = object.strID;
    if (id == "FLOOR" || id == "TARGETTILE") {
      ground = true;
      return true;
    }
    return id == "CRYSTAL" || id == "KEY" || id == "PLAYER";
  });
  return clear && ground;
}

bool LevelAtRest() {
  for (const auto& object : liGameObjects)
    if (object->iState != 0 || !object->liMoveQue.empty()) return false;
  return true;
}

int DirectionOf(char letter) {
  for (int d = 0; d < 4; ++d)
    if (solver::kCommandLetters[d] == letter) return d;
  return -1;
}

}  // namespace

void CellAtScreen(int sx, int sy, float& x, float& y) {
  const float tile = static_cast<float>(iTileSize);
  // Objects are drawn centred on their position, so a cell spans half a tile each way.
  x = std::floor((static_cast<float>(sx - SpriteBank.CamX) + tile / 2.0f) / tile) * tile;
  y = std::floor((static_cast<float>(sy - SpriteBank.CamY) + tile / 2.0f) / tile) * tile;
}

std::optional<std::string> WalkTo(float x, float y) {
  const TGAMEOBJECT* player = ThePlayer();
  if (player == nullptr) return std::nullopt;
  const std::pair<float, float> start{player->fXPos, player->fYPos};
  const std::pair<float, float> goal{x, y};
  if (start == goal) return std::string();
  if (!Enterable(x, y)) return std::nullopt;
  // Breadth first from the player: the first way found is a shortest one.
  std::map<std::pair<float, float>, std::pair<std::pair<float, float>, int>> cameFrom;
  std::queue<std::pair<float, float>> open;
  open.push(start);
  cameFrom[start] = {start, -1};
  const float tile = static_cast<float>(iTileSize);
  while (!open.empty() && cameFrom.size() < kSearchLimit) {
    const auto cell = open.front();
    open.pop();
    if (cell == goal) break;
    for (int d = 0; d < 4; ++d) {
      const std::pair<float, float> next{cell.first + tile * static_cast<float>(solver::kDx[d]),
                                         cell.second + tile * static_cast<float>(solver::kDy[d])};
      if (cameFrom.count(next) != 0 || !Enterable(next.first, next.second)) continue;
      cameFrom[next] = {cell, d};
      open.push(next);
    }
  }
  if (cameFrom.count(goal) == 0) return std::nullopt;
  std::string moves;
  for (auto cell = goal; cell != start; cell = cameFrom[cell].first)
    moves.insert(moves.begin(), solver::kCommandLetters[cameFrom[cell].second]);
  return moves;
}

void CancelPointerWalk() {
  walk.clear();
  walkNext = 0;
}

bool PointerWalking() { return walkNext < walk.size(); }

void UpdatePointerWalk() {
  const TGAMEOBJECT* player = ThePlayer();
  if (player == nullptr) {
    CancelPointerWalk();
    return;
  }
  if (MouseY() < GraphicsHeight() - kStatusBarHeight && MouseHit(kMouseLeft) != 0) {
    CancelPointerWalk();
    float x = 0.0f;
    float y = 0.0f;
    CellAtScreen(MouseX(), MouseY(), x, y);
    const float dx = x - player->fXPos;
    const float dy = y - player->fYPos;
    const float tile = static_cast<float>(iTileSize);
    if (const auto moves = WalkTo(x, y)) {
      walk = *moves;
      expectX = player->fXPos;
      expectY = player->fYPos;
    } else if (std::fabs(dx) + std::fabs(dy) == tile) {
      // Next to him but not enterable (a crate): one step that way pushes it.
      for (int d = 0; d < 4; ++d)
        if (static_cast<float>(solver::kDx[d]) * tile == dx &&
            static_cast<float>(solver::kDy[d]) * tile == dy)
          walk = std::string(1, solver::kCommandLetters[d]);
      expectX = player->fXPos;
      expectY = player->fYPos;
    }
  }
  // An arrow key takes over from the walk.
  for (const int key : {vk::Up, vk::Right, vk::Down, vk::Left})
    if (KeyDown(key)) CancelPointerWalk();
  if (!PointerWalking() || !LevelAtRest()) return;
  // An undo, a restart or a blocked step left him elsewhere: the walk ends.
  if (player->fXPos != expectX || player->fYPos != expectY) {
    CancelPointerWalk();
    return;
  }
  const int d = DirectionOf(walk[walkNext++]);
  iScriptedMove = d;
  expectX = player->fXPos + static_cast<float>(iTileSize * solver::kDx[d]);
  expectY = player->fYPos + static_cast<float>(iTileSize * solver::kDy[d]);
}
