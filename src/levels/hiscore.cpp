/*
 * Stores and reads the best scores of each pack as settings files, with the moves of each best in
 * a second file beside them. A best that cannot be written goes into a map in memory, which the
 * score readers ask before the file. A later successful store takes it out again. That map and the
 * set of packs already reported as having no file live for the whole run, until
 * ResetUnsavedHiscores empties both.
 */
#include "levels/hiscore.h"

#include <climits>
#include <map>
#include <set>
#include <utility>

#include "app/settings.h"
#include "files/data_paths.h"
#include "levels/share_code.h"
#include "platform/platform.h"

namespace {

// Bests that could not be written, by pack and level name.
std::map<std::pair<std::string, std::string>, int>& UnsavedBests() {
  static std::map<std::pair<std::string, std::string>, int> bests;
  return bests;
}

// Null means that nothing is kept in memory for the level, so the caller turns to the file. The
// pointer leads into the map and lasts only until the entry is erased.
const int* UnsavedBest(const std::string& pack, const std::string& levelFile) {
  const auto& bests = UnsavedBests();
  const auto it = bests.find({pack, levelFile});
  return it == bests.end() ? nullptr : &it->second;
}

// A pack without a best yet has no file: that is said once per pack in the
// debug log, not once for every level read.
std::set<std::string>& ToldMissing() {
  static std::set<std::string> told;
  return told;
}

bool HiscoreFileThere(const std::string& pack) {
  const std::string file = HiscoreFile(pack);
  if (FileType(file) != 0) return true;
  // insert().second is true only when the file was not in the set yet, which limits the message to
  // the first time.
  if (ToldMissing().insert(file).second) DebugLog("No best scores stored yet for the pack: " + pack);
  return false;
}

}  // namespace

int BestFromText(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (at < text.size() && text[at] == '+') ++at;
  long long value = 0;
  const std::size_t digits = at;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    // Checked after each digit, so value stays far inside a long long: 4294967295 passes INT_MAX
    // at its tenth digit and gives 0.
    if (value > INT_MAX) return 0;
  }
  return at > digits ? static_cast<int>(value) : 0;
}

std::string HiscoreFile(const std::string& pack) {
  // A pack of the player's named like a shipped one keeps bests of its own.
  if (ShadowsShippedPack(pack)) return HiscoreFolder() + kOwnPacksHiscoreFolder + pack + ".dat";
  return HiscoreFolder() + pack + ".dat";
}

int ReadHiscore(const std::string& pack, const std::string& levelFile) {
  // A best kept in memory is one whose store failed, so the file may still hold an older one.
  if (const int* kept = UnsavedBest(pack, levelFile)) return *kept;
  if (!HiscoreFileThere(pack)) return 0;
  return BestFromText(ReadSettingString(HiscoreFile(pack), levelFile, KeyMatch::Exact));
}

std::string ReadHiscoreText(const std::string& pack, const std::string& levelFile) {
  if (const int* kept = UnsavedBest(pack, levelFile)) return std::to_string(*kept);
  if (!HiscoreFileThere(pack)) return "";
  return ReadSettingString(HiscoreFile(pack), levelFile, KeyMatch::Exact);
}

std::unordered_map<std::string, std::string> ReadHiscoreTexts(const std::string& pack) {
  std::unordered_map<std::string, std::string> texts;
  if (HiscoreFileThere(pack)) texts = ReadSettingsTable(HiscoreFile(pack), KeyMatch::Exact);
  // Laid over the table last, so a kept best replaces the file's text and is there even when the
  // pack has no file.
  for (const auto& [key, moves] : UnsavedBests()) {
    if (key.first == pack) texts[key.second] = std::to_string(moves);
  }
  return texts;
}

// Writes moves as given, without comparing them with the stored best; whether they are better is
// for the caller to decide.
Outcome<void> StoreHiscore(const std::string& pack, const std::string& levelFile, int moves) {
  // A fresh installation may lack the folder; without it the score would be lost.
  const std::string file = HiscoreFile(pack);
  Outcome<void> stored;
  if (!MakeFolderFor(file)) {
    DebugLog("Failed to create the hiscore folder: " + HiscoreFolder());
    stored = Failure{FailReason::Unwritable, "cannot make the folder " + HiscoreFolder()};
  } else {
    stored = StoreSetting(file, levelFile, std::to_string(moves), KeyMatch::Exact);
  }
  // A written best must leave the map, or the copy there would hide the file's value from the
  // readers above.
  if (stored)
    UnsavedBests().erase({pack, levelFile});
  else
    UnsavedBests()[{pack, levelFile}] = moves;
  return stored;
}

int WriteHiscore(const std::string& pack, const std::string& levelFile, int moves) {
  return StoreHiscore(pack, levelFile, moves) ? 1 : 0;
}

std::string BestMovesFile(const std::string& pack) {
  std::string file = HiscoreFile(pack);
  // HiscoreFile ends in ".dat" in both of its cases, so the cut is always four characters:
  // Glenrow.dat becomes Glenrow.moves.
  file.resize(file.size() - std::string_view(".dat").size());
  return file + ".moves";
}

std::optional<std::string> ReadBestMoves(const std::string& pack, const std::string& levelFile) {
  const std::string file = BestMovesFile(pack);
  if (FileType(file) == 0) return std::nullopt;
  const auto table = ReadSettingsTable(file, KeyMatch::Exact);
  const auto found = table.find(levelFile);
  if (found == table.end()) return std::nullopt;
  const std::string& moves = found->second;
  // Only U, R, D and L pass, up to the length limit of a shared solution, so a caller gets nothing
  // but commands.
  if (moves.empty() || moves.size() > kMaxSharedSolutionMoves ||
      moves.find_first_not_of("URDL") != std::string::npos) {
    DebugLog("Ignored the stored moves of a best, as they are no line of moves: " + pack + " / " + levelFile);
    return std::nullopt;
  }
  return moves;
}

Outcome<void> StoreBestMoves(const std::string& pack, const std::string& levelFile,
                             const std::string& moves) {
  const std::string file = BestMovesFile(pack);
  // Starts as the folder's failure and is replaced once the folder is there. Unlike StoreHiscore,
  // a failure here keeps nothing in memory.
  Outcome<void> stored = Failure{FailReason::Unwritable, "cannot make the folder " + HiscoreFolder()};
  if (MakeFolderFor(file)) stored = StoreSetting(file, levelFile, moves, KeyMatch::Exact);
  if (!stored) DebugLog("Failed to store the moves of a best: " + file + " (" + stored.message() + ")");
  return stored;
}

void ResetUnsavedHiscores() {
  UnsavedBests().clear();
  ToldMissing().clear();
}

std::string HiscoreDisplayText(const std::string& stored) {
  // 99999 is the highest value shown as it is; 100000 gives "None".
  if (!stored.empty() && SettingTextToInt(stored) < 100000) return stored;
  return "None";
}
