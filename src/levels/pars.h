// Pars and best solutions: the shipped packs' written by `glenrow pars` as
// Media/Pars/<pack>.txt and Media/Solutions/<pack>.txt, a player's packs' (the
// editor's check on saving, pasted share codes) the same files in the
// player's data folder; key=value lines with the level's file name as key.
// They live outside the pack folder because the level list takes every file
// of that folder as a level.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

std::string ParFile(const std::string& pack);
std::string SolutionFile(const std::string& pack);
// The par a level that cannot be finished is stored with.
inline constexpr int kUnfinishablePar = -1;
// The fewest moves that finish the level with every crystal; 0 when unknown.
int ReadPar(const std::string& pack, const std::string& levelFile);
// Whether a check found that the level cannot be finished.
bool KnownUnfinishable(const std::string& pack, const std::string& levelFile);
// What a pack's pars file says of every level, read at once.
struct PackPars {
  std::unordered_map<std::string, int> pars;     // level name -> par (> 0)
  std::unordered_set<std::string> unfinishable;  // levels a check found cannot be finished
};
PackPars ReadPackPars(const std::string& pack);
// A shortest solution (commands U R D L); "" when unknown.
std::string ReadKnownSolution(const std::string& pack, const std::string& levelFile);
