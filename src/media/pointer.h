// The mouse pointer's look: which sprite the shell draws at the mouse and how
// far it is turned. The player changes it (an arrow while walking by mouse);
// the shell draws it last in every frame.
#pragma once

#include <string>

// The pointer's look, in one place so that one reset puts it back.
struct PointerGlobals {
  std::string strCursorID = "CURSOR";
  int iCursorRotation = 0;  // quarter turns clockwise
};
extern PointerGlobals gPointer;

inline auto& strCursorID = gPointer.strCursorID;
inline auto& iCursorRotation = gPointer.iCursorRotation;

// Puts the pointer back to its start look (program start, tests).
void ResetPointer();

// The pointer sprite, turned, centred on the mouse: drawn last in a frame (by
// the shell, and by any screen that runs frames of its own, such as a prompt).
void DrawPointer(int quarterTurns = iCursorRotation);
