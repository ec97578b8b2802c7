// The player's figures as play makes them: counted in memory while a level
// runs and added to the statistics file when the run ends (one write a run,
// not one a move), and the STATISTICS page of the options.
#pragma once

#include "levels/statistics.h"

void CountMoves(int moves);
void CountUndos(int undos);
void CountHint();
// One frame of a level in play (the pause menu and the overlays aside).
void CountPlayFrame();
// Adds what was counted to the file; what cannot be written is kept for the
// next try.
void StorePlayStatistics();
// The stored figures with those not stored yet.
PlayStatistics CurrentStatistics();
// Forgets what was counted and not stored (a new run of the game in tests).
void ResetPlayStatistics();

// The STATISTICS page: packs finished and starred, then the figures, counted
// when the page opens.
void OpenStatisticsPage();
void RenderStatisticsPage();
