// Program start: creates every global and state in order, then runs the game
// on whichever platform backend is installed.
#pragma once

#include "app/app.h"  // ProgramExit

// Installs nothing: the caller installs the backend first. Returns the exit code.
int ProgramMain(int argc, char** argv);
