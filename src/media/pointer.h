// The mouse pointer's look: which sprite the shell draws at the mouse and how
// far it is turned. The player changes it (an arrow while walking by mouse);
// the shell draws it last in every frame.
#pragma once

#include <string>

extern std::string strCursorID;
extern int iCursorRotation;  // quarter turns clockwise

// The pointer sprite, turned, centred on the mouse: drawn last in a frame (by
// the shell, and by any screen that runs frames of its own, such as a prompt).
void DrawPointer(int quarterTurns = iCursorRotation);
