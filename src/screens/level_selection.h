// The level selection: the levels of the current pack eight to a page, the
// best score of the level under the pointer, and the start of a level in the
// play state. It owns the current pack and the level list.
#pragma once

#include <string>

#include "app/app.h"
#include "screens/list_screen.h"

class TLEVELSELECTION : public TAPPSTATE {
 public:
  static int Create();
  int OnUpdate() override;
  int OnRender() override;
  // Reads the best score texts of the listed levels.
  static int LoadHiscores();
  // Lists the current pack's folder; ends the program when it cannot be read.
  static int LoadLevelPack();
};

extern std::string strCurrentPack;
extern NameList strLevelFiles;
extern NameList strLevelHiscores;
extern int iLevelCount;
extern int iLevelPages;
extern int iLevelPage;
extern int iHoverLevel;
extern int iLevelsUnlocked;
extern int iCurrentLevel;
extern std::string strCurrentLevelFile;
extern float fLevelCloudX;
extern float fLevelLogoAlpha;
extern int iLevelLogoRising;

// Start values of the globals above.
void ResetLevelSelectionGlobals();
