// Best scores: one key=value file per level pack in the hiscore folder (Media/Hiscores/
// in a checkout, the player's data folder when installed), the
// level's file name as key and the fewest moves (with every crystal) as value.
// A key is matched exactly (KeyMatch::Exact), so a line of a level whose name
// holds a "=" is never taken for a level whose name is its beginning.
#pragma once

#include <string>

// The hiscore folder + pack + ".dat".
std::string HiscoreFile(const std::string& pack);
// The stored best of a level as a number; 0 when there is none.
int ReadHiscore(const std::string& pack, const std::string& levelFile);
// The stored best of a level as its text; "" when there is none.
std::string ReadHiscoreText(const std::string& pack, const std::string& levelFile);
// Stores a best. The folder is made when it is missing; the file is replaced
// whole or not at all. Returns 1 when the best was stored. When it could not
// be (read-only folder, full disk), *error says why and the best is kept for
// the rest of the run: the readers above give it until a later store of the
// level succeeds.
int WriteHiscore(const std::string& pack, const std::string& levelFile, int moves,
                 std::string* error = nullptr);
// Forgets the bests kept only in memory (a new run of the game).
void ResetUnsavedHiscores();
// How the level selection shows a stored text: unchanged when it is not empty
// and its value is below 100000, otherwise "None".
std::string HiscoreDisplayText(const std::string& stored);
