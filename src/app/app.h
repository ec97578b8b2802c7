// The application shell: the application object, the registry of screens
// (states) and the globals of the main loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// How a screen's buttons take keys in a frame. The shell starts the shared
// button's frame with it before the screen's update, so no screen does.
struct ButtonFrame {
  std::string context;   // screen and page; a new one puts the key focus on firstSlot
  bool navigate = true;  // keys move a focus over the buttons (false: arrows walk)
  int firstSlot = -1;    // -1: the first button updated
  bool begin = true;     // false: the screen reads raw keys this frame (no button frame)
};

// Base of every screen. Each state class has a static Create() that makes its
// one instance, names it and appends it to liAppStates. The shell runs the
// stick fade around it: a screen neither updates nor draws the transition.
class TAPPSTATE {
 public:
  virtual ~TAPPSTATE() = default;
  virtual int OnUpdate() = 0;  // 0 ends the program
  virtual int OnRender() = 0;
  // This frame's buttons; by default navigable, named after the screen.
  virtual ButtonFrame Buttons() { return ButtonFrame{strID}; }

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
  // One frame of one screen as the main loop runs it: the shared button's
  // frame start, the screen's update, then the transition's (unless the
  // update ended the program).
  int RunStateUpdate(TAPPSTATE& state);
  // The screen's drawing, then the transition over it.
  void RunStateRender(TAPPSTATE& state);
  // Starts the shared button's frame (the game binds its menu button here).
  virtual void BeginButtonFrame(const ButtonFrame& frame) { (void)frame; }

  std::int64_t hWnd = 0;
  std::string strSettingsFile = "Settings.ini";
  // The file OnInit could not load, named in the start-up notice.
  std::string strInitFailure;

 private:
  // The screen run last: where an unknown active name falls back to.
  std::string lastRunState_;
};

// Thrown to end the program at once with an exit status, after the player has
// been told why; ProgramMain returns the status.
struct ProgramExit {
  int status = 1;
};

// The shell's globals, in one place so that one reset puts them all back.
struct AppGlobals {
  // Registry of screens, in registration order; owns the states.
  std::vector<std::unique_ptr<TAPPSTATE>> liAppStates;
  std::string strActiveState;
  TAPPSTATE* NewAppState = nullptr;
  int iFrameCounter = 0;
  int iFramesPerSlice = 7;
  int iSliceStart = 0;
  int iGraphicsWidth = 0;
  int iGraphicsHeight = 0;
  int iFullScreen = 0;
  int iRefreshRate = 0;
};
extern AppGlobals gApp;

inline auto& liAppStates = gApp.liAppStates;
inline auto& strActiveState = gApp.strActiveState;
inline auto& NewAppState = gApp.NewAppState;
inline auto& iFrameCounter = gApp.iFrameCounter;
inline auto& iFramesPerSlice = gApp.iFramesPerSlice;
inline auto& iSliceStart = gApp.iSliceStart;
inline auto& iGraphicsWidth = gApp.iGraphicsWidth;
inline auto& iGraphicsHeight = gApp.iGraphicsHeight;
inline auto& iFullScreen = gApp.iFullScreen;
inline auto& iRefreshRate = gApp.iRefreshRate;

// Empties the registry and puts the shell's globals back to their start
// values (program start, tests).
void ResetAppGlobals();

// What the player is told when no audio output opens: the audio system's own
// reason when it gave one.
std::string AudioFailureNotice(const std::string& error);

// Appends a state to the registry under a name and returns it (used by each
// state's Create).
TAPPSTATE* RegisterAppState(std::unique_ptr<TAPPSTATE> state, const std::string& name);

// Makes the registered screen of that name the active one from the next
// frame. An unknown name is a fault in the caller: it is written to the
// debug log, the current screen stays and the answer is false.
bool SwitchState(const std::string& name);
// SwitchState with the stick fade from the frame shown last.
bool FadeToState(const std::string& name);
