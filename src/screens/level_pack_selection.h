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
  // Reads the packs' authors from their INFO.txt (it reads no scores).
  static int LoadHiscores();
  // Lists the packs; ends the program when the shipped level folder cannot be read.
  static int LoadLevelPack();

 protected:
  ListGlobals List() const override;
  bool Choose(int k) override;
  void RenderPanelLine(int hover) const override;
  std::string Title() const override;
};

extern NameList strPackNames;
extern NameList strPackAuthors;
// Levels, finished and starred of the pack with the same index (read with the authors).
extern std::array<PackProgress, kListEntries> PackProgressOf;
extern int iPackCount;
extern int iPackPages;
extern int iPackPage;
extern int iHoverPack;
extern float fPackCloudX;
extern float fPackLogoAlpha;
extern int iPackLogoRising;

// Start values of the globals above.
void ResetLevelPackSelectionGlobals();
