// The mouse pointer's look: which sprite the shell draws at the mouse and how
// far it is turned. The player changes it (an arrow while walking by mouse);
// the shell draws it last in every frame.
#pragma once

#include <string>

extern std::string strCursorID;
extern int iCursorRotation;  // quarter turns clockwise
