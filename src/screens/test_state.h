// Level play: one level from its info box to the completion screen, with the
// drifting clouds, the status bar, the pause menu, restarts, the best score
// check and the return to the level selection. Moving and undoing belong to
// the player object; this state drives the objects and the screens around them.
#pragma once

#include <array>
#include <string>

#include "app/app.h"

class TTESTSTATE : public TAPPSTATE {
 public:
  static int Create();
  int OnUpdate() override;  // always 1
  int OnRender() override;
  ButtonFrame Buttons() override;
  // Splits a "|"-separated text into the lines of the info box and shows it.
  static int ShowInfo(const std::string& text);
  // Draws the info box (from OnRender; its button and Enter are taken in OnUpdate).
  int UpdateInfo();
};

inline constexpr int kInfoLines = 30;
// The key that asks for a hint in play (the pad's X does too).
inline constexpr int kHintKey = 'H';
// The key that plays the next level from the completion screen.
inline constexpr int kNextLevelKey = 'N';

extern int iPaused;  // 1 paused, -1 running
extern int iLevelCompleted;
extern int iNewHiscore;
extern int iShowInfo;
extern std::array<std::string, kInfoLines> strInfoLines;
extern float fCloudOffset;
extern int iFireworkDelay;
extern int iFireworkTimer;

// What the keys do around play, shown in the pause menu.
std::string PauseHelpLine();

// Start values of the globals above.
void ResetTestStateGlobals();
