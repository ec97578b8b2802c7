/*
 * Lists the level packs and fills the side panel for the one under the pointer. Names are listed
 * at once, while authors and progress wait in caches that share the names' indices, with a flag
 * per index telling whether the entry is filled. PackAuthor and PackProgressAt fill an entry on
 * first request, and LoadHiscores empties the caches after a new listing. Choosing a pack loads
 * its levels and fades to the menu.
 */
#include "screens/level_pack_selection.h"

#include <algorithm>

#include "app/settings.h"
#include "files/data_paths.h"
#include "files/file_io.h"
#include "media/stick_fade.h"
#include "platform/platform.h"
#include "screens/level_selection.h"
#include "screens/screen_names.h"

PackSelectionGlobals gPackSelection;

namespace {

// How much of a pack's INFO.txt is read: its author line stands near the
// top, and a file of any size costs no more than this.
constexpr std::size_t kInfoBytes = 64u * 1024u;

// Whether strPackAuthors[k] holds what the pack's INFO.txt says: authors are
// read when the panel first shows them, so a thousand packs list at once.
std::vector<char> authorsRead;

// How far the player is through each pack, counted when the panel first
// shows the pack, for the same reason.
std::vector<PackProgress> progressOf;
std::vector<char> progressRead;

// A refused link, an unreadable file and a missing AUTHOR line all give "", which the panel shows
// as None.
std::string ReadPackAuthor(const std::string& pack) {
  const std::string file = PackFolder(pack) + "INFO.txt";
  if (LeadsOutOfFolder(PackFolder(pack), file)) {
    DebugLog("Left out an INFO.txt that is a link leading out of its pack: " + file);
    return "";
  }
  const auto start = ReadFileStart(file, kInfoBytes);
  if (!start) {
    DebugLog("Failed to open requested ini-file from: " + file);
    return "";
  }
  const auto found = FindSettingLine(*start, "AUTHOR");
  return found ? found->value : "";
}

}  // namespace

// The reference points into strPackAuthors, so use it before anything resizes or relists the
// packs.
const std::string& PackAuthor(int k) {
  if (k < 0 || k >= iPackCount) return ListEntry(strPackAuthors, -1);
  const auto at = static_cast<std::size_t>(k);
  if (at >= authorsRead.size()) authorsRead.resize(strPackNames.size(), 0);
  if (at >= strPackAuthors.size()) strPackAuthors.resize(strPackNames.size());
  if (authorsRead[at] == 0) {
    strPackAuthors[at] = ReadPackAuthor(strPackNames[at]);
    // Set even when the author came back empty, so a pack without one is not opened again each
    // time the panel is drawn.
    authorsRead[at] = 1;
  }
  return strPackAuthors[at];
}

const PackProgress& PackProgressAt(int k) {
  static const PackProgress none;
  if (k < 0 || k >= iPackCount || static_cast<std::size_t>(k) >= strPackNames.size()) return none;
  const auto at = static_cast<std::size_t>(k);
  // Both progress lists are always sized together, so checking one covers the other.
  if (at >= progressRead.size()) {
    progressRead.resize(strPackNames.size(), 0);
    progressOf.resize(strPackNames.size());
  }
  if (progressRead[at] == 0) {
    progressOf[at] = CountPackProgress(strPackNames[at]);
    progressRead[at] = 1;
  }
  return progressOf[at];
}

// The three caches stand outside gPackSelection, so resetting the struct alone would leave old
// entries marked as read.
void ResetLevelPackSelectionGlobals() {
  gPackSelection = PackSelectionGlobals{};
  authorsRead.clear();
  progressOf.clear();
  progressRead.clear();
}

int TLEVELPACKSELECTION::Create() {
  RegisterAppState(std::make_unique<TLEVELPACKSELECTION>(), screen::kPacks);
  LoadLevelPack();
  LoadHiscores();
  return 0;
}

int TLEVELPACKSELECTION::LoadLevelPack() {
  // Only folders are packs: the player's and the shipped ones in one list.
  const int count = FillNameList(ListPacks(), "level packs", strPackNames);
  // Only a negative count is a failure; 0 passes as an empty list.
  if (count < 0) FailedToReadLevelDirectory();
  iPackCount = count;
  iPackPages = ListPageCount(count);
  // An index from the old listing could name a different pack in the new one.
  iHoverPack = -1;
  DebugLog("Level pages: " + std::to_string(iPackPages) + " - Levels: " + std::to_string(iPackCount));
  return 0;
}

// Needs the names listed first, as it sizes the caches by them. The authors list grows but never
// shrinks here: 16 entries left with 20 packs become 20, with 5 packs they stay 16.
int TLEVELPACKSELECTION::LoadHiscores() {
  ClearNameList(strPackAuthors);
  strPackAuthors.resize(std::max(strPackAuthors.size(), strPackNames.size()));
  authorsRead.assign(strPackAuthors.size(), 0);
  progressOf.assign(strPackNames.size(), PackProgress{});
  progressRead.assign(strPackNames.size(), 0);
  return 0;
}

ListGlobals TLEVELPACKSELECTION::List() const {
  return {strPackNames, iPackCount,  iPackPages,     iPackPage,
          iHoverPack,   fPackCloudX, fPackLogoAlpha, iPackLogoRising};
}

bool TLEVELPACKSELECTION::Choose(int k) {
  // Set before the two loads, which are not passed the pack.
  strCurrentPack = ListEntry(strPackNames, k);
  TLEVELSELECTION::LoadLevelPack();
  TLEVELSELECTION::LoadHiscores();
  // A page of the previous pack may not exist in this one, so both the live page and the
  // remembered one go back to 1.
  iLevelPage = 1;
  RememberWhereYouWere(kLastPackKey, strCurrentPack);
  RememberWhereYouWere(kLastPageKey, "1");
  FadeToState(screen::kMenu);
  return true;
}

void TLEVELPACKSELECTION::RenderPanelLine(int hover) const {
  const std::string& author = PackAuthor(hover);
  DrawText("Author: ", 445.0f, 185.0f);
  const float x = PanelValueX("Author: ");
  // The name gets what is left of the panel after the label: with x at 530, that is
  // kPanelTextWidth less 90.
  DrawText(author.empty() ? "None" : DrawableName(author, 440 + kPanelTextWidth - static_cast<int>(x)), x,
           185.0f);
  // With no pack under the pointer the author line still reads None, but counts and bar are left
  // out.
  if (hover < 0 || hover >= iPackCount) return;
  const PackProgress& progress = PackProgressAt(hover);
  const std::pair<const char*, int> lines[] = {
      {"Levels: ", progress.levels}, {"Finished: ", progress.finished}, {"Starred: ", progress.starred}};
  // The three counts share one column.
  float valueX = 0.0f;
  for (const auto& line : lines) valueX = std::max(valueX, PanelValueX(line.first));
  float y = 215.0f;
  for (const auto& [label, value] : lines) {
    DrawText(label, 445.0f, y);
    DrawText(std::to_string(value), valueX, y);
    y += 28.0f;
  }
  // The share of levels finished, as a bar across the panel.
  constexpr float kBarX = 450.0f;
  constexpr float kBarWidth = 300.0f;
  constexpr float kBarY = 305.0f;
  constexpr float kBarHeight = 14.0f;
  // A pack without levels gives an empty bar instead of a division by zero. With 5 of 20 finished
  // the share is 0.25 and the bar 75 wide.
  const float share = progress.levels > 0
                          ? static_cast<float>(progress.finished) / static_cast<float>(progress.levels)
                          : 0.0f;
  SetColor(30, 40, 60);
  DrawRect(kBarX, kBarY, kBarWidth, kBarHeight);
  SetColor(110, 220, 120);
  DrawRect(kBarX, kBarY, kBarWidth * share, kBarHeight);
  // The outline is drawn last so that the fill cannot cover it, and white stays set afterwards.
  SetColor(255, 255, 255);
  DrawLine(kBarX, kBarY, kBarX + kBarWidth, kBarY);
  DrawLine(kBarX, kBarY + kBarHeight, kBarX + kBarWidth, kBarY + kBarHeight);
  DrawLine(kBarX, kBarY, kBarX, kBarY + kBarHeight);
  DrawLine(kBarX + kBarWidth, kBarY, kBarX + kBarWidth, kBarY + kBarHeight);
}

std::string TLEVELPACKSELECTION::Title() const { return "Current pack: " + strCurrentPack; }
