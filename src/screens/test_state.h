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

// Level play's globals, in one place so that one reset puts them all back.
struct TestStateGlobals {
  int iPaused = -1;  // 1 paused, -1 running
  int iLevelCompleted = 0;
  int iNewHiscore = 0;
  int iShowInfo = 0;
  std::array<std::string, kInfoLines> strInfoLines;
  float fCloudOffset = 0.0f;
  int iFireworkDelay = 20;
  int iFireworkTimer = 20;
};
extern TestStateGlobals gTestState;

inline auto& iPaused = gTestState.iPaused;
inline auto& iLevelCompleted = gTestState.iLevelCompleted;
inline auto& iNewHiscore = gTestState.iNewHiscore;
inline auto& iShowInfo = gTestState.iShowInfo;
inline auto& strInfoLines = gTestState.strInfoLines;
inline auto& fCloudOffset = gTestState.fCloudOffset;
inline auto& iFireworkDelay = gTestState.iFireworkDelay;
inline auto& iFireworkTimer = gTestState.iFireworkTimer;

// What the keys do around play, shown in the pause menu.
std::string PauseHelpLine();

// Start values of the globals above.
void ResetTestStateGlobals();
