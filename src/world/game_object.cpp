#include "world/game_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "world/target_tile.h"
#include "world/tiles.h"
#include "world/world_step.h"

WorldGlobals gWorld;

namespace {

// Objects by cell. A full level holds over two thousand objects and every
// rule asks about one cell, so the rules look the cell up here instead of
// scanning the whole list. Only objects standing exactly on a cell position
// (multiples of the tile size) are indexed; each cell's list is kept in list
// order, so a lookup visits objects in the same order as a list scan.
std::unordered_map<std::uint64_t, std::vector<TGAMEOBJECT*>>& CellIndex() {
  static std::unordered_map<std::uint64_t, std::vector<TGAMEOBJECT*>> index;
  return index;
}

// The cell of a position when it lies exactly on one.
bool CellOf(float x, float y, std::uint64_t& key) {
  const float tile = static_cast<float>(iTileSize);
  const float cx = x / tile;
  const float cy = y / tile;
  // Cells beyond this range are never reached in play; a full scan serves them.
  if (!(std::fabs(cx) < 1.0e6f) || !(std::fabs(cy) < 1.0e6f)) return false;
  const float col = std::floor(cx);
  const float row = std::floor(cy);
  if (col * tile != x || row * tile != y) return false;
  const auto c = static_cast<std::uint32_t>(static_cast<std::int32_t>(col));
  const auto r = static_cast<std::uint32_t>(static_cast<std::int32_t>(row));
  key = (static_cast<std::uint64_t>(c) << 32) | r;
  return true;
}

}  // namespace

void TGAMEOBJECT::Append(std::unique_ptr<TGAMEOBJECT> object) {
  object->serial_ = liGameObjects.size();
  TGAMEOBJECT* raw = object.get();
  liGameObjects.push_back(std::move(object));
  raw->Reindex();
}

void TGAMEOBJECT::Reindex() {
  std::uint64_t key = 0;
  const bool inCell = CellOf(fXPos, fYPos, key);
  if (inCell == indexed_ && (!inCell || key == cellKey_)) return;
  auto& index = CellIndex();
  if (indexed_) {
    auto found = index.find(cellKey_);
    if (found != index.end()) {
      auto& list = found->second;
      list.erase(std::find(list.begin(), list.end(), this));
      if (list.empty()) index.erase(found);
    }
  }
  indexed_ = inCell;
  cellKey_ = key;
  if (!inCell) return;
  auto& list = index[key];
  const auto at =
      std::lower_bound(list.begin(), list.end(), this,
                       [](const TGAMEOBJECT* a, const TGAMEOBJECT* b) { return a->serial_ < b->serial_; });
  list.insert(at, this);
}

void TGAMEOBJECT::RebuildCellIndex() {
  CellIndex().clear();
  for (std::size_t i = 0; i < liGameObjects.size(); ++i) {
    TGAMEOBJECT* object = liGameObjects[i].get();
    object->serial_ = i;
    object->indexed_ = false;
    object->Reindex();
  }
}

const std::vector<TGAMEOBJECT*>* TGAMEOBJECT::CellCandidates(float x, float y) {
  static const std::vector<TGAMEOBJECT*> kEmpty;
  std::uint64_t key = 0;
  if (!CellOf(x, y, key)) return nullptr;
  const auto& index = CellIndex();
  const auto found = index.find(key);
  return found == index.end() ? &kEmpty : &found->second;
}

void TGAMEOBJECT::SetPosition(float x, float y) {
  fXPos = x;
  fYPos = y;
  Reindex();
}

std::pair<float, float> TGAMEOBJECT::TargetCell(int d) const {
  const float step = static_cast<float>(iTileSize);
  switch (d) {
    case kDirUp:
      return {fXPos, fYPos - step};
    case kDirRight:
      return {fXPos + step, fYPos};
    case kDirDown:
      return {fXPos, fYPos + step};
    case kDirLeft:
      return {fXPos - step, fYPos};
    default:
      // Not a direction: the object's own cell, which it never matches as a target.
      return {fXPos, fYPos};
  }
}

int TGAMEOBJECT::StepAnimation() {
  switch (iDirection) {
    case kDirUp:
      fYPos -= fMoveSpeed;
      break;
    case kDirRight:
      fXPos += fMoveSpeed;
      break;
    case kDirDown:
      fYPos += fMoveSpeed;
      break;
    case kDirLeft:
      fXPos -= fMoveSpeed;
      break;
    default:
      break;
  }
  fAmountMoved += fMoveSpeed;
  int ended = 0;
  if (fAmountMoved >= static_cast<float>(iTileSize)) {
    fAmountMoved = 0.0f;
    iState = 0;
    ended = 1;
  }
  Reindex();
  // A mover whose step ends in a cell that takes it (the rule table's Drop)
  // is gone, the occupant told (a pit fills); the step then ends nothing more.
  if (ended != 0 && !ForEachInCell(fXPos, fYPos, [this](TGAMEOBJECT& object) {
        if (RuleFor(kind, object.kind) != Act::Drop) return true;
        object.TriggerSpeciality();
        iVisible = 0;
        liMoveQue.clear();
        return false;
      }))
    return 0;
  return ended;
}

int TGAMEOBJECT::RemoveAll() {
  // The objects go first, while the lists they may look at still stand.
  liGameObjects.clear();
  CellIndex().clear();
  gWorld = WorldGlobals{};
  return 0;
}

int TGAMEOBJECT::UpdateAll() {
  // No object joins or leaves the list during play, so indices stay valid.
  for (std::size_t i = 0; i < liGameObjects.size(); ++i) {
    TGAMEOBJECT* object = liGameObjects[i].get();
    if (object->iNeedsUpdating != 0) object->Update();
  }
  return 0;
}

int TGAMEOBJECT::RenderAll() {
  for (std::size_t i = 0; i < liGameObjects.size(); ++i) {
    TGAMEOBJECT* object = liGameObjects[i].get();
    if (object->iVisible != 0) object->Render();
  }
  return 0;
}

int TGAMEOBJECT::BackUpAll() {
  liGlobalBackUps.push_back(TGLOBALBACKUP{iMovesMade, iKeysCollected, iCrystalsCollected});
  for (std::size_t i = 0; i < liGameObjects.size(); ++i) {
    TGAMEOBJECT* object = liGameObjects[i].get();
    if (object->iNeedsBackUp != 0) object->BackUp();
  }
  return 0;
}

int TGAMEOBJECT::UndoAll() {
  if (!liGlobalBackUps.empty()) {
    const TGLOBALBACKUP& step = liGlobalBackUps.back();
    iMovesMade = step.iMovesMade;
    iKeysCollected = step.iKeysCollected;
    iCrystalsCollected = step.iCrystalsCollected;
    liGlobalBackUps.pop_back();
  }
  for (std::size_t i = 0; i < liGameObjects.size(); ++i) {
    TGAMEOBJECT* object = liGameObjects[i].get();
    if (object->iNeedsBackUp != 0) object->Undo();
  }
  return 0;
}

int TGAMEOBJECT::AbleToMove(int d) {
  if (!Moves(kind)) return 0;
  iDirection = d;
  if (WaitsForRest(kind) && iState != 0) return 0;
  return MayEnter(d, false) ? 1 : 0;
}

int TGAMEOBJECT::MakeToMove(int d) {
  if (!Moves(kind)) return 0;
  if (EnterCell(d)) iState = 1;
  return 0;
}

bool TGAMEOBJECT::MayEnter(int d, bool rolling) {
  const auto [x, y] = TargetCell(d);
  return ForEachInCell(x, y, [this, d, rolling](TGAMEOBJECT& object) {
    switch (RuleFor(kind, object.kind)) {
      case Act::Refuse:
        return false;
      case Act::Push:
        return object.AbleToMove(d) != 0;
      case Act::HandOn:
        return rolling && object.AbleToMove(d) != 0;
      default:
        return true;
    }
  });
}

bool TGAMEOBJECT::EnterCell(int d) {
  const auto [x, y] = TargetCell(d);
  return ForEachInCell(x, y, [this, d](TGAMEOBJECT& object) {
    switch (RuleFor(kind, object.kind)) {
      case Act::Stop:
      case Act::Drop:
        liMoveQue.clear();
        break;
      case Act::Slide:
        liMoveQue.push_front(d);
        break;
      case Act::Push:
        EmitWorldEvent({WorldEventType::Pushed, object.kind, object.fXPos, object.fYPos, d});
        object.MakeToMove(d);
        break;
      case Act::Collect:
      case Act::Smash:
        object.TriggerSpeciality();
        break;
      case Act::HandOn:
        EmitWorldEvent({WorldEventType::Pushed, object.kind, object.fXPos, object.fYPos, d});
        object.MakeToMove(d);
        return false;
      default:
        break;
    }
    return true;
  });
}

int TGAMEOBJECT::TryToMove(int d) {
  iDirection = d;
  if (AbleToMove(d) != 0) {
    BackUpAll();
    MakeToMove(d);
  }
  return 0;
}

namespace {

// A float's bits (memcpy rather than std::bit_cast, which the browser
// build's standard library lacks).
std::uint32_t Bits(float value) {
  std::uint32_t bits = 0;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The fields a record holds, compared bit for bit (a float's sign of zero too).
bool SameState(const TOBJECTBACKUP& a, const TOBJECTBACKUP& b) {
  return Bits(a.fXPos) == Bits(b.fXPos) && Bits(a.fYPos) == Bits(b.fYPos) && a.iState == b.iState &&
         a.iDirection == b.iDirection && Bits(a.fAmountMoved) == Bits(b.fAmountMoved) &&
         a.iVisible == b.iVisible && a.iMoveQue == b.iMoveQue;
}

}  // namespace

int TGAMEOBJECT::BackUp() {
  TOBJECTBACKUP record;
  record.fXPos = fXPos;
  record.fYPos = fYPos;
  record.iState = iState;
  record.iDirection = iDirection;
  record.fAmountMoved = fAmountMoved;
  record.iVisible = iVisible;
  record.iMoveQue = liMoveQue.empty() ? -1 : liMoveQue.front();
  // BackUpAll has pushed this step's counters already.
  record.iStep = static_cast<int>(liGlobalBackUps.size()) - 1;
  // Unchanged since the newest record: that record holds for this step too.
  if (liBackUps.empty() || !SameState(liBackUps.back(), record)) liBackUps.push_back(record);
  VirtualBackUp();
  return 0;
}

int TGAMEOBJECT::Undo() {
  if (liBackUps.empty()) return 0;
  const TOBJECTBACKUP record = liBackUps.back();
  // UndoAll has popped the counters of the step being undone.
  if (record.iStep >= static_cast<int>(liGlobalBackUps.size())) liBackUps.pop_back();
  fXPos = record.fXPos;
  fYPos = record.fYPos;
  iState = record.iState;
  iDirection = record.iDirection;
  fAmountMoved = record.fAmountMoved;
  iVisible = record.iVisible;
  Reindex();
  liMoveQue.clear();
  if (record.iMoveQue >= 0) liMoveQue.push_back(record.iMoveQue);
  VirtualUndo();
  return 0;
}
