// The level pack selection: the pack folders under Media/Levels/ eight to a
// page, the author of the pack under the pointer, and the choice of the
// current pack, after which the game returns to the main menu.
#pragma once

#include "app/app.h"
#include "screens/list_screen.h"

class TLEVELPACKSELECTION : public TAPPSTATE {
 public:
  static int Create();
  int OnUpdate() override;
  int OnRender() override;
  // Reads the packs' authors from their INFO.txt (it reads no scores).
  static int LoadHiscores();
  // Lists Media/Levels/; ends the program when it cannot be read.
  static int LoadLevelPack();
};

extern NameList strPackNames;
extern NameList strPackAuthors;
extern int iPackCount;
extern int iPackPages;
extern int iPackPage;
extern int iHoverPack;
extern float fPackCloudX;
extern float fPackLogoAlpha;
extern int iPackLogoRising;

// Start values of the globals above.
void ResetLevelPackSelectionGlobals();
