// Undo records: one object's state at one step, and the level counters at one
// step. Every participating object and the counters push one record per move
// and pop one per undo, so all stacks always have the same depth.
#pragma once

struct TOBJECTBACKUP {
  float fXPos = 0.0f;
  float fYPos = 0.0f;
  int iState = 0;
  int iDirection = 0;
  float fAmountMoved = 0.0f;
  int iVisible = 0;
  int iMoveQue = -1;  // front of the pending-move queue, -1 when it was empty
};

struct TGLOBALBACKUP {
  int iMovesMade = 0;
  int iKeysCollected = 0;
  int iCrystalsCollected = 0;
};
