/*
 * Tallies moves, undos, hints and play time in memory, and hands the tally to AddStatistics when a
 * run ends. Current figures are the stored ones plus this tally, so an amount must never be in
 * both. The statistics page draws from a snapshot: OpenStatisticsPage has to fill it before
 * RenderStatisticsPage, which only lays out what was gathered.
 */
#include "screens/play_statistics.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "files/data_paths.h"
#include "platform/platform.h"
#include "screens/pack_progress.h"
#include "screens/play_overlays.h"

namespace {

PlayStatistics unstored;
long long unstoredFrames = 0;  // play time not yet whole seconds

// Packs listed on the page at most; the totals count every pack.
constexpr std::size_t kPackRows = 7;

// 125 seconds give "2 min 5 s"; from an hour on the seconds are dropped, so 3725 gives "1 h 2
// min".
std::string TimeText(long long seconds) {
  const std::string minutes = std::to_string(seconds / 60 % 60) + " min";
  if (seconds < 3600) return minutes + " " + std::to_string(seconds % 60) + " s";
  return std::to_string(seconds / 3600) + " h " + minutes;
}

// RenderStatisticsPage sets this same scale before it draws rows; DrawRow multiplies measured
// widths by it so that values end at x = 650.
constexpr float kRowScale = 0.8f;

// A label on the left, its value right-aligned in one column.
void DrawRow(const std::string& label, const std::string& value, float y) {
  DrawText(label, 150.0f, y);
  DrawText(value, 650.0f - kRowScale * static_cast<float>(TextWidth(value)), y);
}

std::string ProgressText(const PackProgress& progress) {
  return std::to_string(progress.finished) + " of " + std::to_string(progress.levels) + " finished, " +
         std::to_string(progress.starred) + " starred";
}

// The page's figures, counted when it opens (a pack may hold thousands of levels).
struct PageRows {
  std::vector<std::pair<std::string, std::string>> packs;
  PackProgress all;
  PlayStatistics figures;
};
PageRows page;

}  // namespace

// Callers may pass a counter difference, which is negative when the counter fell; that adds 0
// instead of taking moves back.
void CountMoves(int moves) { unstored.moves += std::max(0, moves); }
void CountUndos(int undos) { unstored.undos += std::max(0, undos); }
void CountHint() { ++unstored.hints; }

void CountPlayFrame() {
  ++unstoredFrames;
  // An unknown rate (0 or less) counts as 60, which also keeps the division valid. At 60, the 60th
  // frame adds one second and leaves no remainder.
  const int rate = iRefreshRate > 0 ? iRefreshRate : 60;
  unstored.seconds += unstoredFrames / rate;
  unstoredFrames %= rate;
}

void StorePlayStatistics() {
  if (unstored.moves == 0 && unstored.undos == 0 && unstored.hints == 0 && unstored.seconds == 0) return;
  if (const auto stored = AddStatistics(unstored)) {
    // Clearing after success keeps a later call from adding the same figures twice. The part
    // second in unstoredFrames stays and carries into the next run.
    unstored = {};
  } else {
    DebugLog("Could not store the statistics: " + stored.message());
  }
}

PlayStatistics CurrentStatistics() {
  PlayStatistics figures = ReadStatistics();
  figures.moves += unstored.moves;
  figures.undos += unstored.undos;
  figures.hints += unstored.hints;
  figures.seconds += unstored.seconds;
  return figures;
}

void ResetPlayStatistics() {
  unstored = {};
  unstoredFrames = 0;
}

void OpenStatisticsPage() {
  page = {};
  const auto packs = ListPacks();
  // A failed listing is walked as an empty one, which leaves the totals at zero.
  for (const std::string& pack : packs ? *packs : std::vector<std::string>{}) {
    const PackProgress progress = CountPackProgress(pack);
    page.all.levels += progress.levels;
    page.all.finished += progress.finished;
    page.all.starred += progress.starred;
    if (page.packs.size() < kPackRows) page.packs.emplace_back(pack, ProgressText(progress));
  }
  // With 9 packs, seven get rows and this one reads "and 2 more packs".
  if (packs && packs->size() > kPackRows)
    page.packs.emplace_back("and " + std::to_string(packs->size() - kPackRows) + " more packs", "");
  page.figures = CurrentStatistics();
}

void RenderStatisticsPage() {
  // The 4 stands for the figure rows below, the 40 for the totals row and its gaps. Eight pack
  // rows give 22 * 12 + 40 = 304, so the panel is 364 high.
  const float rowsHeight = 22.0f * static_cast<float>(page.packs.size() + 4) + 40.0f;
  DrawPanel({120.0f, 100.0f, 560.0f, 60.0f + rowsHeight});
  const std::string title = "-Statistics-";
  DrawText(title, static_cast<float>(GraphicsWidth() / 2 - TextWidth(title) / 2), 110.0f);
  SetScale(kRowScale, kRowScale);
  float y = 150.0f;
  for (const auto& [label, value] : page.packs) {
    DrawRow(label, value, y);
    y += 22.0f;
  }
  SetColor(255, 230, 90);
  DrawRow("All packs", ProgressText(page.all), y + 6.0f);
  SetColor(255, 255, 255);
  y += 40.0f;
  const PlayStatistics& figures = page.figures;
  for (const auto& [label, value] :
       {std::pair<const char*, std::string>{"Moves made", std::to_string(figures.moves)},
        {"Undos", std::to_string(figures.undos)},
        {"Hints asked", std::to_string(figures.hints)},
        {"Time played", TimeText(figures.seconds)}}) {
    DrawRow(label, value, y);
    y += 22.0f;
  }
  SetScale(1.0f, 1.0f);
}
