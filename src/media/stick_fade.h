// The screen transition: black bars grow over a picture of the old screen
// until it is covered, the program pauses a moment, and the bars shrink to
// reveal the new screen. One transition at a time, so its state is global.
#pragma once

#include "platform/platform.h"

class TSTICKFADE {
 public:
  // Begins a transition from the frame last shown; a running one starts over.
  static int Start();
  // One frame of the transition; called in every OnUpdate of a screen.
  static int Update();
  // Draws the transition; called last in every OnRender of a screen.
  static int Render();
};

extern int iFadeTick;
extern int iFadeStepTicks;
extern float fFadeStartHeight;
extern float fFadeBarPitch;
extern int iFadeActive;
extern float fFadeBarHeight;
extern int iFadeClosing;
extern ImageHandle FadeImage;

// Puts the transition back to its start values (program start, tests).
void ResetStickFade();
