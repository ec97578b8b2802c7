// Undo records: one object's state, and the level counters at one step.
//
// The counters push one record per move and pop one per undo, so the depth of
// liGlobalBackUps is the number of steps. An object pushes a record only at a
// step where its state differs from its newest record (every object pushes
// at the first step); the record then holds the object's state at that step
// and every later step until its next record. Undo puts every object back to
// its newest record and pops that record when it belongs to the step undone,
// which restores exactly what a full snapshot of every object would, at the
// cost of the objects that changed.
#pragma once

struct TOBJECTBACKUP {
  float fXPos = 0.0f;
  float fYPos = 0.0f;
  int iState = 0;
  int iDirection = 0;
  float fAmountMoved = 0.0f;
  int iVisible = 0;
  int iMoveQue = -1;  // front of the pending-move queue, -1 when it was empty
  int iStep = 0;      // the first step (0 is the oldest) this record holds for
};

struct TGLOBALBACKUP {
  int iMovesMade = 0;
  int iKeysCollected = 0;
  int iCrystalsCollected = 0;
};
