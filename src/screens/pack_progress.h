// How far the player is through a pack: its levels, those finished (a best is
// stored) and those starred (the best is at or under the level's par). The
// level list marks single levels the same way.
#pragma once

#include <string>

// A stored best text that means the level was finished.
bool BestMeansFinished(const std::string& storedBest);
// A finished level whose best is at or under its par (0: no par).
bool BestAtPar(const std::string& storedBest, int par);

struct PackProgress {
  int levels = 0;
  int finished = 0;
  int starred = 0;
};

// Lists the pack's folder as the level list does and reads its bests and
// pars; a pack that cannot be listed has no levels.
PackProgress CountPackProgress(const std::string& pack);
