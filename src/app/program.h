// Program start: creates every global and state in order, then runs the game
// on whichever platform backend is installed.
#pragma once

// Installs nothing: the caller installs the backend first. Returns the exit code.
int ProgramMain(int argc, char** argv);

// Thrown to end the program at once with an exit status, after the player has
// been told why; ProgramMain returns the status.
struct ProgramExit {
  int status = 1;
};
