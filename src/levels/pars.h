// Pars and best solutions of the shipped packs, written by `glenrow pars`
// beside the best scores: Media/Pars/<pack>.txt and Media/Solutions/<pack>.txt,
// key=value lines with the level's file name as key. They live outside the
// pack folder because the level list takes every file of that folder as a level.
#pragma once

#include <string>
#include <unordered_map>

std::string ParFile(const std::string& pack);
std::string SolutionFile(const std::string& pack);
// The fewest moves that finish the level with every crystal; 0 when unknown.
int ReadPar(const std::string& pack, const std::string& levelFile);
// The pars of every level of a pack, read once: level name -> par (> 0).
std::unordered_map<std::string, int> ReadPars(const std::string& pack);
// A shortest solution (commands U R D L); "" when unknown.
std::string ReadKnownSolution(const std::string& pack, const std::string& levelFile);
