// The level pack selection: the pack folders (the shipped and the player's) eight to a
// page, the author of the pack under the pointer, and the choice of the
// current pack, after which the game returns to the main menu.
#pragma once

#include <array>
#include <string>
#include "app/app.h"

#include "screens/list_screen.h"
#include "screens/pack_progress.h"

class TLEVELPACKSELECTION : public TLISTSCREEN {
 public:
  static int Create();
  // Forgets the packs' authors and progress, which PackAuthor and
  // PackProgressAt read again when the panel shows them.
  static int LoadHiscores();
  // Lists the packs; ends the program when the shipped level folder cannot be read.
  static int LoadLevelPack();

 protected:
  ListGlobals List() const override;
  bool Choose(int k) override;
  void RenderPanelLine(int hover) const override;
  std::string Title() const override;
};

// The pack list's globals, in one place so that one reset puts them all back.
struct PackSelectionGlobals {
  NameList strPackNames = NameList(kListEntries);
  NameList strPackAuthors = NameList(kListEntries);
  int iPackCount = 1;
  int iPackPages = 1;
  int iPackPage = 1;
  int iHoverPack = 0;
  float fPackCloudX = 0.0f;
  float fPackLogoAlpha = 1.0f;
  int iPackLogoRising = 0;
};
extern PackSelectionGlobals gPackSelection;

inline auto& strPackNames = gPackSelection.strPackNames;
inline auto& strPackAuthors = gPackSelection.strPackAuthors;
inline auto& iPackCount = gPackSelection.iPackCount;
inline auto& iPackPages = gPackSelection.iPackPages;
inline auto& iPackPage = gPackSelection.iPackPage;
inline auto& iHoverPack = gPackSelection.iHoverPack;
inline auto& fPackCloudX = gPackSelection.fPackCloudX;
inline auto& fPackLogoAlpha = gPackSelection.fPackLogoAlpha;
inline auto& iPackLogoRising = gPackSelection.iPackLogoRising;

// The author of pack k from the start of its INFO.txt (read once, when first
// asked for), "" when it has none or k lists no pack.
const std::string& PackAuthor(int k);

// Levels, finished and starred of pack k (counted once, when first asked
// for; LoadHiscores forgets them); none when k lists no pack.
const PackProgress& PackProgressAt(int k);

// Start values of the globals above.
void ResetLevelPackSelectionGlobals();
