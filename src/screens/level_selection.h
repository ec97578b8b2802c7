// The level selection: the levels of the current pack eight to a page, the
// best score of the level under the pointer, and the start of a level in the
// play state. It owns the current pack and the level list.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"
#include "screens/list_screen.h"

class TLEVELSELECTION : public TLISTSCREEN {
 public:
  static int Create();
  // Reads the best score texts of the listed levels.
  static int LoadHiscores();
  // Lists the current pack's folder; ends the program when it cannot be read.
  static int LoadLevelPack();

 protected:
  ListGlobals List() const override;
  bool Choose(int k) override;
  bool Dimmed(int k) const override;
  void RenderPanelLine(int hover) const override;
  void RenderRowMarks(int k, float y) const override;
  int FirstFocusSlot() const override;
  void PageTurned() const override;
  // PASTE CODE (Ctrl+V): a shared level from the clipboard, and what became
  // of it; SHARE (Ctrl+C): the code of the level in the panel; WATCH YOUR
  // BEST (B): the player's best of it played again.
  void UpdateExtras() override;
  void RenderExtras() const override;
  std::string Title() const override;
};

// Adds the level of the share code on the clipboard to the Shared Levels
// pack and lists that pack at the new level; the lines say how it went.
std::vector<std::string> PasteLevelFromClipboard();
// The level list's globals, in one place so that one reset puts them all back.
struct LevelSelectionGlobals {
  // What the level list last said about a code pasted or shared, and for how many more frames.
  std::vector<std::string> strPasteMessage;
  int iPasteMessageFrames = 0;

  std::string strCurrentPack = "Tibbit Glenrow 2";
  NameList strLevelFiles = NameList(kListEntries);
  NameList strLevelHiscores = NameList(kListEntries);
  // The par of each listed level (Pars/<pack>.txt of the shipped data), 0 when it has none.
  std::vector<int> iLevelPars = std::vector<int>(kListEntries, 0);
  // The file name of the level played last (kept in Settings.ini with the pack and page).
  std::string strLastLevel;
  int iLevelCount = 1;
  int iLevelPages = 1;
  int iLevelPage = 1;
  int iHoverLevel = 0;
  int iLevelsUnlocked = 999;
  int iCurrentLevel = 0;
  std::string strCurrentLevelFile;
  // The level the list's keyboard focus goes to when play returns to it; -1 none.
  int iFocusLevel = -1;
  float fLevelCloudX = 0.0f;
  float fLevelLogoAlpha = 1.0f;
  int iLevelLogoRising = 0;
};
extern LevelSelectionGlobals gLevelSelection;

inline auto& strPasteMessage = gLevelSelection.strPasteMessage;
inline auto& iPasteMessageFrames = gLevelSelection.iPasteMessageFrames;
inline auto& strCurrentPack = gLevelSelection.strCurrentPack;
inline auto& strLevelFiles = gLevelSelection.strLevelFiles;
inline auto& strLevelHiscores = gLevelSelection.strLevelHiscores;
inline auto& iLevelPars = gLevelSelection.iLevelPars;
inline auto& strLastLevel = gLevelSelection.strLastLevel;
inline auto& iLevelCount = gLevelSelection.iLevelCount;
inline auto& iLevelPages = gLevelSelection.iLevelPages;
inline auto& iLevelPage = gLevelSelection.iLevelPage;
inline auto& iHoverLevel = gLevelSelection.iHoverLevel;
inline auto& iLevelsUnlocked = gLevelSelection.iLevelsUnlocked;
inline auto& iCurrentLevel = gLevelSelection.iCurrentLevel;
inline auto& strCurrentLevelFile = gLevelSelection.strCurrentLevelFile;
inline auto& iFocusLevel = gLevelSelection.iFocusLevel;
inline auto& fLevelCloudX = gLevelSelection.fLevelCloudX;
inline auto& fLevelLogoAlpha = gLevelSelection.fLevelLogoAlpha;
inline auto& iLevelLogoRising = gLevelSelection.iLevelLogoRising;

// Start values of the globals above.
void ResetLevelSelectionGlobals();

// Where the player was: the keys of Settings.ini that keep the current pack,
// the level list page and the last level between runs.
inline constexpr const char* kLastPackKey = "LASTPACK";
inline constexpr const char* kLastPageKey = "LASTPAGE";
inline constexpr const char* kLastLevelKey = "LASTLEVEL";
// Stores one of them; when that fails the player is told why, once a run.
void RememberWhereYouWere(const char* key, const std::string& value);
// Reads them back (at start-up, before the level list is built): a pack that
// is no longer there, or a page beyond the list, is left as it starts.
void RestoreWhereYouWere();
// The marks a level row shows: finished (a best is stored) and par (the best equals the par).
bool LevelFinished(int k);
// Whether level k is shut: only a count of open levels lowered below its
// start value (kListEntries, which opens every level however many the pack
// lists) shuts the levels from it on.
bool LevelLocked(int k);
bool LevelAtPar(int k);

// Starts level k of the current pack in the play state (its info box shown
// when it has a start text); false when its file could not be opened.
bool StartLevelOfPack(int k);
// The first level from `from` on (wrapping round) that is unlocked and not
// finished; `from` itself when every level is finished; -1 for no levels.
int NextUnfinishedLevel(int from);
// Play hands over to the list, whose page and focus show the level to play next.
void ReturnToLevelSelection();
