// The application shell: the application object, the registry of screens
// (states) and the globals of the main loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Base of every screen. Each state class has a static Create() that makes its
// one instance, names it and appends it to liAppStates.
class TAPPSTATE {
 public:
  virtual ~TAPPSTATE() = default;
  virtual int OnUpdate() = 0;  // 0 ends the program
  virtual int OnRender() = 0;

  std::string strID;
};

class TAPP {
 public:
  virtual ~TAPP() = default;
  virtual int OnInit() = 0;
  virtual int OnRender();
  virtual int OnUpdate();
  virtual int OnExit() = 0;
  virtual int Execute();
  // One frame of the main loop: update, the shell's keys, render, present.
  // false when the program is to end.
  bool OneFrame();
  static int RestartGraphics();
  // Window to full screen or back (F11, Alt+Enter), stored in the settings
  // as the options menu stores it.
  int ToggleFullScreen();
  static int EnableMinimize(std::int64_t window);

  std::int64_t hWnd = 0;
  std::string strSettingsFile = "Settings.ini";
  // The file OnInit could not load, named in the start-up notice.
  std::string strInitFailure;
};

// Thrown to end the program at once with an exit status, after the player has
// been told why; ProgramMain returns the status.
struct ProgramExit {
  int status = 1;
};

// Registry of screens, in registration order; owns the states.
extern std::vector<std::unique_ptr<TAPPSTATE>> liAppStates;
extern std::string strActiveState;
extern TAPPSTATE* NewAppState;
extern int iFrameCounter;
extern int iFramesPerSlice;
extern int iSliceStart;
extern int iGraphicsWidth;
extern int iGraphicsHeight;
extern int iFullScreen;
extern int iRefreshRate;

// Appends a state to the registry under a name and returns it (used by each
// state's Create).
// What the player is told when no audio output opens: the audio system's own
// reason when it gave one.
std::string AudioFailureNotice(const std::string& error);

TAPPSTATE* RegisterAppState(std::unique_ptr<TAPPSTATE> state, const std::string& name);
