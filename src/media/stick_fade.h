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

// The transition's globals, in one place so that one reset puts them all back.
struct StickFadeGlobals {
  int iFadeTick = 0;
  int iFadeStepTicks = 1;
  float fFadeStartHeight = 0.0f;
  float fFadeBarPitch = 20.0f;
  int iFadeActive = 0;
  float fFadeBarHeight = 0.0f;
  int iFadeClosing = 0;
  ImageHandle FadeImage = 0;
};
extern StickFadeGlobals gStickFade;

inline auto& iFadeTick = gStickFade.iFadeTick;
inline auto& iFadeStepTicks = gStickFade.iFadeStepTicks;
inline auto& fFadeStartHeight = gStickFade.fFadeStartHeight;
inline auto& fFadeBarPitch = gStickFade.fFadeBarPitch;
inline auto& iFadeActive = gStickFade.iFadeActive;
inline auto& fFadeBarHeight = gStickFade.fFadeBarHeight;
inline auto& iFadeClosing = gStickFade.iFadeClosing;
inline auto& FadeImage = gStickFade.FadeImage;

// Puts the transition back to its start values (program start, tests).
void ResetStickFade();
