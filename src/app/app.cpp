#include "app/app.h"

#include "app/settings.h"
#include "files/data_paths.h"
#include "media/pointer.h"
#include "media/sound_bank.h"
#include "media/sprite_bank.h"
#include "media/stick_fade.h"
#include "platform/platform.h"

AppGlobals gApp;

void ResetAppGlobals() {
  // The screens go first, while the names they may look at still stand.
  liAppStates.clear();
  gApp = AppGlobals{};
}

namespace {

// Larger sides than this are a broken setting, not a screen.
constexpr int kLargestGraphicsSide = 8192;

bool UsableGraphicsSize(int width, int height) {
  return width > 0 && height > 0 && width <= kLargestGraphicsSide && height <= kLargestGraphicsSide;
}

// A size larger than the desktop would take memory for pixels no one sees
// (8192 x 8192 is about a gigabyte) and slow every frame to a crawl.
bool FitsTheDesktop(int width, int height) {
  int desktopW = 0;
  int desktopH = 0;
  return !DesktopSize(desktopW, desktopH) || (width <= desktopW && height <= desktopH);
}

// Refresh rates the pacing of frames can use; a rate of 1 would make the
// start-up logo alone take minutes.
constexpr int kSlowestRefreshRate = 20;
constexpr int kFastestRefreshRate = 1000;

void UseFallbackMode() {
  iGraphicsWidth = 800;
  iGraphicsHeight = 600;
  iFullScreen = 0;
}

// Opens the graphics mode of the globals. A size the game cannot use, or a
// mode that does not open, falls back to an 800 x 600 window (the globals
// follow); when not even that opens, the player is told and the program ends
// with status 1.
void OpenGraphicsFromGlobals() {
  if (!UsableGraphicsSize(iGraphicsWidth, iGraphicsHeight) ||
      !FitsTheDesktop(iGraphicsWidth, iGraphicsHeight)) {
    DebugLog("Cannot use a graphics size of " + std::to_string(iGraphicsWidth) + " x " +
             std::to_string(iGraphicsHeight) + ": opening an 800 x 600 window");
    UseFallbackMode();
  }
  if (OpenGraphics(iGraphicsWidth, iGraphicsHeight, 32 * iFullScreen, iRefreshRate)) return;
  if (iGraphicsWidth != 800 || iGraphicsHeight != 600 || iFullScreen != 0) {
    DebugLog("Could not open the graphics mode: opening an 800 x 600 window");
    UseFallbackMode();
    if (OpenGraphics(iGraphicsWidth, iGraphicsHeight, 0, iRefreshRate)) return;
  }
  Notify("Could not open the game's window!");
  throw ProgramExit{1};
}

// The keys of the window's size between runs.
constexpr const char* kWindowWidthKey = "WINDOWWIDTH";
constexpr const char* kWindowHeightKey = "WINDOWHEIGHT";
constexpr const char* kWindowMaximisedKey = "WINDOWMAXIMIZED";

struct WindowPlacement {
  int width = 0;
  int height = 0;
  bool maximised = false;
  bool operator==(const WindowPlacement&) const = default;
};

// The stored placement; sizes 0 (the graphics size) when missing or unusable.
WindowPlacement StoredPlacement(const std::string& file) {
  WindowPlacement stored;
  stored.width = ReadSettingInt(file, kWindowWidthKey);
  stored.height = ReadSettingInt(file, kWindowHeightKey);
  if (!UsableGraphicsSize(stored.width, stored.height)) stored.width = stored.height = 0;
  stored.maximised = ReadSettingInt(file, kWindowMaximisedKey) == 1;
  return stored;
}

// Stores the window's size and maximised state when the player changed them.
void StorePlacement(const std::string& file, const WindowPlacement& opened) {
  WindowPlacement now;
  GetWindowPlacement(now.width, now.height, now.maximised);
  WindowPlacement expected = opened;
  if (expected.width == 0) {
    expected.width = iGraphicsWidth;
    expected.height = iGraphicsHeight;
  }
  if (now == expected || !UsableGraphicsSize(now.width, now.height)) return;
  StoreSetting(file, kWindowWidthKey, std::to_string(now.width));
  StoreSetting(file, kWindowHeightKey, std::to_string(now.height));
  StoreSetting(file, kWindowMaximisedKey, now.maximised ? "1" : "0");
}

}  // namespace

TAPPSTATE* RegisterAppState(std::unique_ptr<TAPPSTATE> state, const std::string& name) {
  NewAppState = state.get();
  NewAppState->strID = name;
  liAppStates.push_back(std::move(state));
  return NewAppState;
}

namespace {

TAPPSTATE* FindState(const std::string& name) {
  for (auto& state : liAppStates)
    if (state && state->strID == name) return state.get();
  return nullptr;
}

}  // namespace

bool SwitchState(const std::string& name) {
  if (FindState(name) == nullptr) {
    DebugLog("Unknown screen \"" + name + "\": staying on \"" + strActiveState + "\"");
    return false;
  }
  strActiveState = name;
  return true;
}

bool FadeToState(const std::string& name) {
  if (!SwitchState(name)) return false;
  TSTICKFADE::Start();
  return true;
}

int TAPP::RunStateUpdate(TAPPSTATE& state) {
  const ButtonFrame buttons = state.Buttons();
  if (buttons.begin) BeginButtonFrame(buttons);
  const int result = state.OnUpdate();
  if (result != 0) TSTICKFADE::Update();  // the program ends: no transition to run
  return result;
}

void TAPP::RunStateRender(TAPPSTATE& state) {
  state.OnRender();
  TSTICKFADE::Render();
}

int TAPP::OnUpdate() {
  TAPPSTATE* state = FindState(strActiveState);
  if (state == nullptr) {
    // Set around SwitchState: the fault is logged and the last screen goes on.
    DebugLog("Unknown screen \"" + strActiveState + "\": staying on \"" + lastRunState_ + "\"");
    state = FindState(lastRunState_);
    if (state == nullptr) return 0;  // nothing was ever shown: nothing to go on with
    strActiveState = lastRunState_;
  }
  lastRunState_ = strActiveState;
  const std::string before = strActiveState;
  const int result = RunStateUpdate(*state);
  // A key or click left pending on one screen never acts on the next.
  if (strActiveState != before) {
    FlushKeys();
    FlushMouse();
  }
  return result;
}

int TAPP::OnRender() {
  if (TAPPSTATE* state = FindState(strActiveState)) RunStateRender(*state);
  return 0;
}

std::string AudioFailureNotice(const std::string& error) {
  if (error.empty()) return "Failed to open the audio output... Sounds are now disabled!";
  return "Failed to open the audio output (" + error + ")... Sounds are now disabled!";
}

int TAPP::Execute() {
  // The renderer is chosen by the backend when the graphics open. Audio has
  // one driver family here, so one attempt.
  if (!OpenAudio()) Notify(AudioFailureNotice(AudioError()));

  iGraphicsWidth = ReadSettingInt(strSettingsFile, "GRAPHICSWIDTH");
  if (iGraphicsWidth == 0) iGraphicsWidth = 800;
  iGraphicsHeight = ReadSettingInt(strSettingsFile, "GRAPHICSHEIGHT");
  if (iGraphicsHeight == 0) iGraphicsHeight = 600;
  iFullScreen = ReadSettingInt(strSettingsFile, "FULLSCREEN");
  iRefreshRate = ReadSettingInt(strSettingsFile, "REFRESHRATE");
  if (iRefreshRate == 0) iRefreshRate = 60;
  if (iRefreshRate < kSlowestRefreshRate || iRefreshRate > kFastestRefreshRate) {
    DebugLog("Cannot use a refresh rate of " + std::to_string(iRefreshRate) + " Hz: using 60 Hz");
    iRefreshRate = 60;
  }

  const WindowPlacement placement = StoredPlacement(strSettingsFile);
  SetWindowPlacement(placement.width, placement.height, placement.maximised);
  OpenGraphicsFromGlobals();
  hWnd = static_cast<std::int64_t>(ActiveWindowHandle());
  EnableMinimize(hWnd);

  strInitFailure.clear();
  if (OnInit() == 0) {
    DebugLog("Error occured on Init phase!");
    Notify("Error occured during Init phase!" +
           (strInitFailure.empty() ? std::string() : "\nCould not load: " + strInitFailure));
    // The program ends with a failure status, so a launcher or a script sees it.
    throw ProgramExit{1};
  }

  // The platform runs the frames (a loop here, paced by the page's own
  // frames in a browser).
  RunFrames([this, placement] {
    if (OneFrame()) return true;
    StorePlacement(strSettingsFile, placement);
    OnExit();
    return false;
  });
  return 0;
}

bool TAPP::OneFrame() {
  if (OnUpdate() == 0) return false;
  ++iFrameCounter;
  if (iFrameCounter >= iFramesPerSlice) {
    while (Millisecs() < iSliceStart + 100) Delay(1);
    iSliceStart = Millisecs();
    iFrameCounter = 0;
  }

  if (KeyDown(vk::LeftCtrl) && KeyDown('X')) return false;
  if (AppTerminate() || QuitSignalled()) return false;
  if (FullScreenToggleRequested()) ToggleFullScreen();

  if (AppSuspended()) {
    SoundBank.PauseMusic();
    // Frozen, but a close request or the system's end still ends the game.
    bool quit = false;
    while (AppSuspended() && !quit) {
      quit = AppTerminate() || QuitSignalled();
      OnRender();
      SpriteBank.QDraw(strCursorID, static_cast<float>(MouseX()), static_cast<float>(MouseY()), 0);
      Flip(kFlipVSync);
      Delay(1);
    }
    SoundBank.ResumeMusic();
    if (quit) return false;
  }

  OnRender();
  DrawPointer(iCursorRotation);
  Flip(kFlipVSync);
  return true;
}

int TAPP::RestartGraphics() {
  const FontHandle font = GetFont();
  CloseGraphics();
  OpenGraphicsFromGlobals();
  SetBlend(BlendMode::Alpha);
  SetFont(font);
  return 0;
}

int TAPP::ToggleFullScreen() {
  iFullScreen = iFullScreen != 0 ? 0 : 1;
  MakeFolderFor(strSettingsFile);
  const auto stored =
      StoreSetting(strSettingsFile, "FULLSCREEN", iFullScreen != 0 ? "1" : "0", KeyMatch::Prefix);
  RestartGraphics();
  // The game keeps the mode it switched to; the player is told it will not last.
  if (!stored) Notify("Could not save your settings: " + stored.message());
  return 0;
}

int TAPP::EnableMinimize(std::int64_t window) {
  // Only the low 32 bits are the handle.
  Platform().EnableMinimizeBox(static_cast<std::uint64_t>(window) & 0xFFFFFFFFull);
  return 0;
}
