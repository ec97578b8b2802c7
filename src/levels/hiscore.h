// Best scores: one key=value file per level pack in the hiscore folder (Media/Hiscores/
// in a checkout, the player's data folder when installed), the
// level's file name as key and the fewest moves (with every crystal) as value.
// A key is matched exactly (KeyMatch::Exact), so a line of a level whose name
// holds a "=" is never taken for a level whose name is its beginning.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "platform/common/outcome.h"

// The hiscore folder + pack + ".dat"; for a pack of the player's that has
// the name of a shipped pack, the same in the folder kOwnPacksHiscoreFolder
// of the hiscore folder, so the two never share their bests.
std::string HiscoreFile(const std::string& pack);
inline constexpr const char* kOwnPacksHiscoreFolder = "Own packs/";
// A stored text as a best: a positive whole number of moves (leading blanks
// and a "+" allowed, anything after the digits ignored); 0 for anything else
// (0, -1, 4294967295, a number beyond an int, text), which is no best, so
// the next finish with every crystal replaces it.
int BestFromText(const std::string& text);
// The stored best of a level as a number; 0 when there is none.
int ReadHiscore(const std::string& pack, const std::string& levelFile);
// The stored best of a level as its text; "" when there is none.
std::string ReadHiscoreText(const std::string& pack, const std::string& levelFile);
// The stored best texts of every level of a pack, read once (a pack may list
// thousands of levels): level name -> what ReadHiscoreText gives.
std::unordered_map<std::string, std::string> ReadHiscoreTexts(const std::string& pack);
// Stores a best. The folder is made when it is missing; the file is replaced
// whole or not at all. When it could not be (read-only folder, full disk),
// the failure says why and the best is kept for the rest of the run: the
// readers above give it until a later store of the level succeeds.
Outcome<void> StoreHiscore(const std::string& pack, const std::string& levelFile, int moves);
// StoreHiscore: 1 when the best was stored, else 0.
int WriteHiscore(const std::string& pack, const std::string& levelFile, int moves);
// Forgets the bests kept only in memory (a new run of the game).
void ResetUnsavedHiscores();
// The moves of each best, so that the player can watch it again: a file of
// its own beside the pack's best scores (the hiscore file with ".moves" for
// ".dat"), key=value lines with the level's file name as key and the moves
// as the commands U R D L, the undone ones left out. The best scores' file
// stays as it is; a best without moves (one stored before, or whose moves
// could not be written) simply has none.
std::string BestMovesFile(const std::string& pack);
// The stored moves of a level's best; nullopt when there are none, or (with
// a debug line) when what is stored is not a line of moves.
std::optional<std::string> ReadBestMoves(const std::string& pack, const std::string& levelFile);
// Stores the moves of a new best (after WriteHiscore), replacing the old
// ones; a failure when they could not be written.
Outcome<void> StoreBestMoves(const std::string& pack, const std::string& levelFile, const std::string& moves);

// How the level selection shows a stored text: unchanged when it is not empty
// and its value is below 100000, otherwise "None".
std::string HiscoreDisplayText(const std::string& stored);
