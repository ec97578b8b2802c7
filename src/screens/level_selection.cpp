#include "screens/level_selection.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/settings.h"
#include "files/data_paths.h"
#include "levels/hiscore.h"
#include "levels/level_file.h"
#include "levels/pars.h"
#include "levels/share_code.h"
#include "media/sprite_bank.h"
#include "media/stick_fade.h"
#include "platform/platform.h"
#include "screens/best_replay.h"
#include "screens/editor_check.h"
#include "screens/map_editor_state.h"
#include "screens/menu_button.h"
#include "screens/pack_progress.h"
#include "screens/paste_code.h"
#include "screens/play_help.h"
#include "screens/screen_names.h"
#include "screens/test_state.h"
#include "solver/hint.h"
#include "world/game_object.h"
#include "world/grid_codes.h"

LevelSelectionGlobals gLevelSelection;

namespace {

// PASTE CODE stands right of Exit, under the page buttons.
constexpr int kPasteSlot = 17;
constexpr float kPasteY = 550.0f;
float PasteX() { return static_cast<float>(GraphicsWidth() - 200); }

// Levels a check found cannot be finished, by list index.
std::vector<char> unfinishable;

// WATCH YOUR BEST, in the info panel under the figures of the level it shows.
constexpr int kWatchBestListSlot = 18;
constexpr float kWatchBestListX = 600.0f;
constexpr float kWatchBestListY = 290.0f;

// The stored best of the level in the panel, checked on its file once for
// each level, pack and best shown, and again whenever the list is read anew
// (a level saved in the editor since, moves stored with a best).
struct WatchableInPanel {
  std::string pack;
  std::string level;
  std::string best;
  std::optional<std::string> moves;
};
std::optional<WatchableInPanel> panelBest;

const std::optional<std::string>& BestMovesInPanel() {
  static const std::optional<std::string> none;
  if (iHoverLevel < 0 || iHoverLevel >= iLevelCount || LevelLocked(iHoverLevel)) return none;
  const std::string& level = ListEntry(strLevelFiles, iHoverLevel);
  const std::string& best = ListEntry(strLevelHiscores, iHoverLevel);
  if (!panelBest || panelBest->pack != strCurrentPack || panelBest->level != level ||
      panelBest->best != best) {
    panelBest = WatchableInPanel{strCurrentPack, level, best, std::nullopt};
    if (LevelFinished(iHoverLevel))
      panelBest->moves = WatchableBest(strCurrentPack, level, PackFolder(strCurrentPack) + level);
  }
  return panelBest->moves;
}

// SHARE (Ctrl+C) stands between the page buttons and PASTE CODE.
constexpr int kShareSlot = 19;
constexpr float kShareY = 503.0f;

// The share code of the level in the panel on the clipboard: with the
// player's own best when it still makes that best, else with the pack's
// known solution when it still finishes the level; the lines say how it went.
std::vector<std::string> ShareLevelInPanel() {
  if (iHoverLevel < 0 || iHoverLevel >= iLevelCount) return {"Point at a level to share it"};
  const std::string& name = ListEntry(strLevelFiles, iHoverLevel);
  const auto level = ReadBinaryLevel(PackFolder(strCurrentPack) + name);
  if (!level) return {"Cannot share \"" + name + "\": " + level.message()};
  SharedLevel shared{name, *level, BestMovesInPanel()};
  const bool own = shared.solution.has_value();
  if (!own) {
    const std::string known = ReadKnownSolution(strCurrentPack, name);
    if (!known.empty() && solver::KnownSolution::Follow(SolverGridOfLevel(*level), known))
      shared.solution = known;
  }
  if (const auto refused = RefusedForSharing(shared)) return {"Cannot share \"" + name + "\": " + *refused};
  const std::string code = EncodeShareCode(shared);
  if (!SetClipboardText(code)) return {"The clipboard cannot be reached; the code is:", code};
  return {"Share code of \"" + name + "\" copied (" + std::to_string(code.size()) + " characters)",
          own               ? "It carries your own best"
          : shared.solution ? "It carries a proven solution"
                            : "It carries no solution"};
}

// Starts level k with the player's best played from its start (no info box).
void WatchBestOfLevel(int k, const std::string& moves) {
  FlushKeys();
  FlushMouse();
  if (!StartLevelOfPack(k)) return;
  iShowInfo = 0;
  StartWatchingMoves(moves);
}

// A pack name read back from the settings names a pack folder itself.
bool PlainFolderName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// Whether the player was told this run that where they were cannot be kept.
bool toldWhereYouWereUnsaved = false;

void RememberPage() { RememberWhereYouWere(kLastPageKey, std::to_string(iLevelPage)); }

// A dark square behind a mark, so its shape reads on the bright sky
// whatever colours the eye tells apart.
void DrawMarkBadge(float x, float y) {
  SetColor(16, 40, 24);
  SetAlpha(0.8f);
  DrawRect(x - 13.0f, y - 13.0f, 26.0f, 26.0f);
  SetAlpha(1.0f);
  SetColor(255, 255, 255);
}

// A check mark drawn with lines, centred at (x, y).
void DrawCheckMark(float x, float y) {
  for (int t = -2; t <= 2; ++t) {
    const float o = static_cast<float>(t);
    DrawLine(x - 8.0f, y + o, x - 3.0f, y + 6.0f + o);
    DrawLine(x - 3.0f, y + 6.0f + o, x + 8.0f, y - 7.0f + o);
  }
}

// Whether the grid just loaded holds a key: a level without one would be
// over before it began (any file of a downloaded pack reads as a grid).
bool GridHoldsAKey() {
  for (const auto& column : iMapGrid[layer::Object])
    for (const int cell : column)
      if (cell == code::Key) return true;
  return false;
}

}  // namespace

bool StartLevelOfPack(int k) {
  if (k < 0 || k >= iLevelCount) return false;
  iCurrentLevel = k;
  TGAMEOBJECT::RemoveAll();
  const std::string path = PackFolder(strCurrentPack) + ListEntry(strLevelFiles, k);
  // The start text comes from the same read as the grid.
  std::string text;
  if (TMAPEDITORSTATE::LoadMapFromFile(path, &text) == 0) return false;
  if (!GridHoldsAKey()) {
    DebugLog("A file without a key is no level: " + path);
    Notify("The file '" + path + "' holds no level: it has no key to collect");
    FlushKeys();
    FlushMouse();
    return false;
  }
  TMAPEDITORSTATE::PlayCurrentMap();
  if (!text.empty()) {
    iShowInfo = 1;
    TTESTSTATE::ShowInfo(text);
  }
  strCurrentLevelFile = path;
  strLastLevel = ListEntry(strLevelFiles, k);
  RememberWhereYouWere(kLastPackKey, strCurrentPack);
  RememberWhereYouWere(kLastLevelKey, strLastLevel);
  RememberPage();
  FadeToState(screen::kPlay);
  return true;
}

int NextUnfinishedLevel(int from) {
  if (iLevelCount <= 0) return -1;
  const int start = from >= 0 && from < iLevelCount ? from : 0;
  for (int i = 0; i < iLevelCount; ++i) {
    const int k = (start + i) % iLevelCount;
    if (k < iLevelsUnlocked && !LevelFinished(k)) return k;
  }
  return start;
}

void ReturnToLevelSelection() {
  iFocusLevel = NextUnfinishedLevel(iCurrentLevel);
  if (iFocusLevel >= 0) {
    iLevelPage = iFocusLevel / kListRowsPerPage + 1;
    iHoverLevel = iFocusLevel;
    RememberPage();
  }
  SwitchState(screen::kLevels);
}

void RememberWhereYouWere(const char* key, const std::string& value) {
  const std::string file = SettingsFilePath();
  MakeFolderFor(file);
  const auto stored = StoreSetting(file, key, value, KeyMatch::Prefix);
  if (stored || toldWhereYouWereUnsaved) return;
  toldWhereYouWereUnsaved = true;
  Notify("Could not save where you were: " + stored.message());
  FlushKeys();
  FlushMouse();
}

void ResetLevelSelectionGlobals() {
  gLevelSelection = LevelSelectionGlobals{};
  toldWhereYouWereUnsaved = false;
  unfinishable.clear();
  panelBest.reset();
}

int TLEVELSELECTION::Create() {
  RegisterAppState(std::make_unique<TLEVELSELECTION>(), screen::kLevels);
  RestoreWhereYouWere();
  return 0;
}

void RestoreWhereYouWere() {
  const std::string settings = SettingsFilePath();
  const std::string pack = ReadSettingString(settings, kLastPackKey);
  if (PlainFolderName(pack) && pack.find_first_of(std::string("\r\n\0", 3)) == std::string::npos &&
      FileType(PackFolder(pack)) == 2 && ReadDir(PackFolder(pack))) {
    strCurrentPack = pack;
  } else if (!pack.empty()) {
    DebugLog("The last level pack is no longer there: " + pack);
  }
  TLEVELSELECTION::LoadLevelPack();
  TLEVELSELECTION::LoadHiscores();
  strLastLevel = ReadSettingString(settings, kLastLevelKey);
  int page = SettingTextToInt(ReadSettingString(settings, kLastPageKey));
  for (int k = 0; k < iLevelCount; ++k) {
    if (!strLastLevel.empty() && ListEntry(strLevelFiles, k) == strLastLevel) {
      // The list may have changed since: the last level's own page wins.
      page = k / kListRowsPerPage + 1;
      break;
    }
  }
  iLevelPage = page >= 1 && page <= iLevelPages ? page : 1;
}

int TLEVELSELECTION::LoadLevelPack() {
  const int count = ScanFolderNames(PackFolder(strCurrentPack), strLevelFiles, true);
  if (count < 0) FailedToReadLevelDirectory();
  iLevelCount = count;
  iLevelPages = ListPageCount(count);
  panelBest.reset();
  iHoverLevel = -1;
  iFocusLevel = -1;
  DebugLog("Level pages: " + std::to_string(iLevelPages) + " - Levels: " + std::to_string(iLevelCount));
  return 0;
}

int TLEVELSELECTION::LoadHiscores() {
  panelBest.reset();
  ClearNameList(strLevelHiscores);
  iLevelPars.assign(std::max<std::size_t>(kListEntries, strLevelFiles.size()), 0);
  strLevelHiscores.resize(iLevelPars.size());
  unfinishable.assign(iLevelPars.size(), 0);
  // Each file once, however many levels the pack lists.
  const auto bests = ReadHiscoreTexts(strCurrentPack);
  const PackPars pars = ReadPackPars(strCurrentPack);
  for (int k = 0; k < iLevelCount; ++k) {
    const std::string& level = ListEntry(strLevelFiles, k);
    const std::size_t at = static_cast<std::size_t>(k);
    if (const auto best = bests.find(level); best != bests.end()) strLevelHiscores[at] = best->second;
    if (const auto par = pars.pars.find(level); par != pars.pars.end()) iLevelPars[at] = par->second;
    if (pars.unfinishable.count(level) != 0) unfinishable[at] = 1;
  }
  return 0;
}

bool LevelFinished(int k) {
  return k >= 0 && k < iLevelCount && BestMeansFinished(ListEntry(strLevelHiscores, k));
}

bool LevelAtPar(int k) {
  if (k < 0 || k >= iLevelCount || static_cast<std::size_t>(k) >= iLevelPars.size()) return false;
  return BestAtPar(ListEntry(strLevelHiscores, k), iLevelPars[static_cast<std::size_t>(k)]);
}

bool LevelLocked(int k) { return iLevelsUnlocked < kListEntries && k >= iLevelsUnlocked; }

ListGlobals TLEVELSELECTION::List() const {
  return {strLevelFiles, iLevelCount,  iLevelPages,     iLevelPage,
          iHoverLevel,   fLevelCloudX, fLevelLogoAlpha, iLevelLogoRising};
}

// A locked level stays shut.
bool TLEVELSELECTION::Choose(int k) { return LevelLocked(k) || StartLevelOfPack(k); }

bool TLEVELSELECTION::Dimmed(int k) const { return LevelLocked(k); }

void TLEVELSELECTION::RenderPanelLine(int hover) const {
  DrawText("Hiscore: ", 445.0f, 185.0f);
  const float x = PanelValueX("Hiscore: ");
  DrawText(DrawableName(HiscoreDisplayText(ListEntry(strLevelHiscores, hover)),
                        440 + kPanelTextWidth - static_cast<int>(x)),
           x, 185.0f);
  const bool listed =
      hover >= 0 && hover < iLevelCount && static_cast<std::size_t>(hover) < iLevelPars.size();
  if (listed && static_cast<std::size_t>(hover) < unfinishable.size() &&
      unfinishable[static_cast<std::size_t>(hover)] != 0) {
    SetScale(0.7f, 0.7f);
    DrawText("Cannot be finished", 445.0f, 225.0f);
    SetScale(1.0f, 1.0f);
  }
  const int par = listed ? iLevelPars[static_cast<std::size_t>(hover)] : 0;
  if (par > 0) {
    DrawText("Par: ", 445.0f, 220.0f);
    DrawText(std::to_string(par), PanelValueX("Hiscore: "), 220.0f);
  }
}

// In the gap between the row buttons (up to x 360) and the panel (from x 440).
void TLEVELSELECTION::RenderRowMarks(int k, float y) const {
  if (k >= 0 && static_cast<std::size_t>(k) < unfinishable.size() &&
      unfinishable[static_cast<std::size_t>(k)] != 0) {
    // A check found no way to finish it: a red cross.
    SetColor(230, 80, 80);
    for (int t = -1; t <= 1; ++t) {
      const float o = static_cast<float>(t);
      DrawLine(377.0f + o, y - 7.0f, 391.0f + o, y + 7.0f);
      DrawLine(391.0f + o, y - 7.0f, 377.0f + o, y + 7.0f);
    }
    SetColor(255, 255, 255);
  }
  if (LevelFinished(k)) {
    DrawMarkBadge(385.0f, y);
    SetColor(120, 230, 120);
    DrawCheckMark(385.0f, y);
    SetColor(255, 255, 255);
  }
  if (LevelAtPar(k)) {
    DrawMarkBadge(415.0f, y);
    SetScale(1.4f, 1.4f);
    SpriteBank.QDraw("STAR_YELLOW", 415.0f, y, 0);
    SetScale(1.0f, 1.0f);
  }
}

int TLEVELSELECTION::FirstFocusSlot() const {
  const int first = (iLevelPage - 1) * kListRowsPerPage;
  // Back from play: the level to play next; otherwise the last one played.
  if (iFocusLevel >= first && iFocusLevel < first + kListRowsPerPage && iFocusLevel < iLevelCount)
    return iFocusLevel - first + 1;
  for (int i = 0; i < kListRowsPerPage; ++i) {
    const int k = first + i;
    if (k < iLevelCount && !strLastLevel.empty() && ListEntry(strLevelFiles, k) == strLastLevel) return i + 1;
  }
  return -1;
}

std::string TLEVELSELECTION::Title() const { return strCurrentPack; }

void TLEVELSELECTION::PageTurned() const { RememberPage(); }

std::vector<std::string> PasteLevelFromClipboard() {
  const PasteResult result = AddSharedLevel(GetClipboardText());
  if (!result.added) return result.lines;
  strCurrentPack = kSharedPack;
  TLEVELSELECTION::LoadLevelPack();
  TLEVELSELECTION::LoadHiscores();
  for (int k = 0; k < iLevelCount; ++k)
    if (ListEntry(strLevelFiles, k) == result.name) {
      iLevelPage = k / kListRowsPerPage + 1;
      strLastLevel = result.name;
    }
  return result.lines;
}

void TLEVELSELECTION::UpdateExtras() {
  if (iPasteMessageFrames > 0) --iPasteMessageFrames;
  const bool ctrl = KeyDown(vk::LeftCtrl) || KeyDown(vk::RightCtrl);
  if ((ctrl && KeyHit('V') != 0) || MenuButton.Update(PasteX(), kPasteY, kPasteSlot) == 2) {
    strPasteMessage = PasteLevelFromClipboard();
    iPasteMessageFrames = 360;
    return;
  }
  if ((ctrl && KeyHit('C') != 0) || MenuButton.Update(PasteX(), kShareY, kShareSlot) == 2) {
    strPasteMessage = ShareLevelInPanel();
    iPasteMessageFrames = 360;
    return;
  }
  const std::optional<std::string>& best = BestMovesInPanel();
  if (best && ((!ctrl && KeyHit(kWatchBestKey) != 0) ||
               MenuButton.Update(kWatchBestListX, kWatchBestListY, kWatchBestListSlot) == 2)) {
    WatchBestOfLevel(iHoverLevel, *best);
  }
}

void TLEVELSELECTION::RenderExtras() const {
  MenuButton.Render("SHARE", PasteX(), kShareY, kShareSlot);
  MenuButton.Render("PASTE CODE", PasteX(), kPasteY, kPasteSlot);
  if (BestMovesInPanel())
    MenuButton.Render("WATCH YOUR BEST", kWatchBestListX, kWatchBestListY, kWatchBestListSlot);
  if (iPasteMessageFrames <= 0 || strPasteMessage.empty()) return;
  constexpr float kScale = 0.6f;
  constexpr float kPitch = 20.0f;
  const float height = kPitch * static_cast<float>(strPasteMessage.size()) + 12.0f;
  SetColor(0, 0, 0);
  SetAlpha(0.8f);
  DrawRect(40.0f, 90.0f, 720.0f, height);
  SetAlpha(1.0f);
  SetColor(255, 255, 200);
  SetScale(kScale, kScale);
  for (std::size_t i = 0; i < strPasteMessage.size(); ++i)
    DrawText(strPasteMessage[i], 50.0f, 96.0f + kPitch * static_cast<float>(i));
  SetScale(1.0f, 1.0f);
  SetColor(255, 255, 255);
}
