// TGAMEOBJECT: the base of everything on a level's grid, the one list that
// owns the objects of the running level, the level counters, and the
// ask-then-commit move protocol (AbleToMove asks, MakeToMove commits).
//
// The rules tell objects apart by their kind (the rule table of
// world/grid_codes.h), never by class; the type word strID names them for
// drawing, files and the tool. The list order is the update and draw order:
// ground, then the objects column by column, then target tiles, then the
// player.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "world/grid_codes.h"
#include "world/undo.h"

class TGAMEOBJECT;

class TDOOR;

// The running level's globals, in one place so that one reset empties them all
// (TGAMEOBJECT::RemoveAll).
struct WorldGlobals {
  // Every object of the running level, in creation order; owns them.
  std::vector<std::unique_ptr<TGAMEOBJECT>> liGameObjects;
  // Counter snapshots, one per undo step; the newest is at the back.
  std::vector<TGLOBALBACKUP> liGlobalBackUps;
  // Redo: the directions of the moves undone, the newest last. A new move of
  // the player clears it; so does emptying the level.
  std::vector<int> liRedoMoves;
  int iMovesMade = 0;
  int iKeysCollected = 0;
  int iCrystalsCollected = 0;
  int iKeysTotal = 0;
  int iCrystalsTotal = 0;
  // The doors of the running level, in creation order (owned by liGameObjects).
  std::vector<TDOOR*> liDoors;
  int iTargetTilesTotal = 0;
  int iTargetTilesActive = 0;
  // Frames between target checks: +0.3 per tile, summed in single precision.
  float fTargetCheckDelay = 0.0f;
};
extern WorldGlobals gWorld;

// The names the rules use for them.
inline auto& liGameObjects = gWorld.liGameObjects;
inline auto& liGlobalBackUps = gWorld.liGlobalBackUps;
inline auto& liRedoMoves = gWorld.liRedoMoves;
inline auto& iMovesMade = gWorld.iMovesMade;
inline auto& iKeysCollected = gWorld.iKeysCollected;
inline auto& iCrystalsCollected = gWorld.iCrystalsCollected;
inline auto& iKeysTotal = gWorld.iKeysTotal;
inline auto& iCrystalsTotal = gWorld.iCrystalsTotal;
inline auto& liDoors = gWorld.liDoors;
inline auto& iTargetTilesTotal = gWorld.iTargetTilesTotal;
inline auto& iTargetTilesActive = gWorld.iTargetTilesActive;
inline auto& fTargetCheckDelay = gWorld.fTargetCheckDelay;

// Grid step and pixels per frame of every moving object.
inline constexpr int iTileSize = 40;
inline constexpr float fMoveSpeed = 2.0f;

// Direction codes: 0 up, 1 right, 2 down, 3 left.
enum { kDirUp = 0, kDirRight = 1, kDirDown = 2, kDirLeft = 3 };

class TGAMEOBJECT {
 public:
  TGAMEOBJECT() = default;
  virtual ~TGAMEOBJECT() = default;
  TGAMEOBJECT(const TGAMEOBJECT&) = delete;
  TGAMEOBJECT& operator=(const TGAMEOBJECT&) = delete;

  // Constructs an object of class T at the end of liGameObjects and returns it
  // (the list owns it). The caller then calls its Create(x, y).
  template <class T>
  static T* New() {
    auto owned = std::make_unique<T>();
    T* object = owned.get();
    Append(std::move(owned));
    return object;
  }

  // Class functions over the whole level.
  static int RemoveAll();
  static int UpdateAll();
  static int RenderAll();
  static int BackUpAll();
  static int UndoAll();

  // The player's entry point for a move: faces d, and when AbleToMove(d)
  // allows it takes one undo step and commits.
  int TryToMove(int d);
  int BackUp();
  int Undo();

  virtual int Create(float x, float y) = 0;
  // The move protocol as the rule table says for this object's kind: whether
  // it may move one cell in direction d (it faces d either way), and making
  // the move. A kind that never moves refuses.
  virtual int AbleToMove(int d);
  virtual int MakeToMove(int d);
  virtual int Update() = 0;
  virtual int Render() = 0;
  virtual int VirtualBackUp() = 0;
  virtual int VirtualUndo() = 0;
  virtual int TriggerSpeciality() = 0;

  // Undo records of this object, one per step in which it had changed
  // (world/undo.h); the newest is at the back.
  std::vector<TOBJECTBACKUP> liBackUps;
  // Pending moves (direction codes), front first; filled by sliding on ice.
  std::deque<int> liMoveQue;
  std::string strID = "OBJECT";
  Kind kind = Kind::None;
  float fXPos = 0.0f;
  float fYPos = 0.0f;
  int iState = 0;
  int iDirection = 0;
  float fAmountMoved = 0.0f;
  int iNeedsUpdating = 1;
  int iVisible = 1;
  int iNeedsBackUp = 1;

  // --- helpers shared by the object classes -------------------------------

  // Moves the object and keeps the cell index in step. World code changes
  // positions only through this, the step animation and Undo; code that
  // writes fXPos/fYPos directly must call RebuildCellIndex() afterwards.
  void SetPosition(float x, float y);
  static void RebuildCellIndex();

  // The cell one step from this object in direction d.
  std::pair<float, float> TargetCell(int d) const;

  // One frame of the step animation. Returns 1 when it ended the step.
  int StepAnimation();

  // The rule table's answer for the cell one step away in direction d: false
  // when an occupant refuses. rolling: the mover rolls on (it may hand on).
  bool MayEnter(int d, bool rolling);
  // Carries out every occupant's act for a move in direction d. false when an
  // occupant took the move over (this object then stays where it is).
  bool EnterCell(int d);

  // Calls visit(object) for every visible object standing exactly at (x, y),
  // in list order, until visit returns false. Returns false when a visit
  // stopped the scan. The occupants of the cell must not move meanwhile.
  template <class Visit>
  static bool ForEachInCell(float x, float y, Visit&& visit);

  // Index of the object in liGameObjects.
  std::size_t ListIndex() const { return serial_; }

 private:
  static void Append(std::unique_ptr<TGAMEOBJECT> object);
  void Reindex();

  // Objects in the cell (x, y) as candidates in list order (visibility not
  // yet tested), or nullptr when (x, y) is not a cell position; then only a
  // full list scan answers.
  static const std::vector<TGAMEOBJECT*>* CellCandidates(float x, float y);

  std::size_t serial_ = 0;
  bool indexed_ = false;
  std::uint64_t cellKey_ = 0;
};

template <class Visit>
bool TGAMEOBJECT::ForEachInCell(float x, float y, Visit&& visit) {
  if (const auto* candidates = CellCandidates(x, y)) {
    for (std::size_t i = 0; i < candidates->size(); ++i) {
      TGAMEOBJECT* object = (*candidates)[i];
      if (object->iVisible != 0 && object->fXPos == x && object->fYPos == y) {
        if (!visit(*object)) return false;
      }
    }
    return true;
  }
  for (std::size_t i = 0; i < liGameObjects.size(); ++i) {
    TGAMEOBJECT* object = liGameObjects[i].get();
    if (object->iVisible != 0 && object->fXPos == x && object->fYPos == y) {
      if (!visit(*object)) return false;
    }
  }
  return true;
}
