// The main menu: the sky backdrop and a column of buttons per page. The main
// page leads to the level selection, the pack selection, the options, the
// level editor and out of the game; the option pages switch the sound
// effects and the display mode and store them in Settings.ini.
#pragma once

#include <string>

#include "app/app.h"

class TMENUSTATE : public TAPPSTATE {
 public:
  static int Create();
  int OnUpdate() override;  // 0 after "QUIT"
  int OnRender() override;
  ButtonFrame Buttons() override;
};

// The menu's globals, in one place so that one reset puts them all back.
struct MenuGlobals {
  std::string strMenuPage = "MAIN";
  float fMenuCloudX = 0.0f;
  float fMenuLogoAlpha = 1.0f;
  int iMenuLogoRising = 0;
};
extern MenuGlobals gMenu;

inline auto& strMenuPage = gMenu.strMenuPage;
inline auto& fMenuCloudX = gMenu.fMenuCloudX;
inline auto& fMenuLogoAlpha = gMenu.fMenuLogoAlpha;
inline auto& iMenuLogoRising = gMenu.iMenuLogoRising;

// The maker's web address and rights notice at the foot of the menu.
extern const char* const kMakerWebAddress;
extern const char* const kRightsNotice;

// Start values of the globals above.
void ResetMenuGlobals();
