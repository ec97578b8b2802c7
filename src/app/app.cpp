#include "app/app.h"

#include "app/settings.h"
#include "media/pointer.h"
#include "media/sound_bank.h"
#include "media/sprite_bank.h"
#include "platform/platform.h"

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

namespace {

void OpenGraphicsFromGlobals() {
  OpenGraphics(iGraphicsWidth, iGraphicsHeight, 32 * iFullScreen, iRefreshRate);
}

// The mouse pointer sprite, drawn last in every frame, centred on the mouse.
void DrawPointer(int quarterTurns) {
  SetRotation(static_cast<float>(quarterTurns * 90));
  SpriteBank.QDraw(strCursorID, static_cast<float>(MouseX()), static_cast<float>(MouseY()), 0);
  SetRotation(0.0f);
}

}  // namespace

TAPPSTATE* RegisterAppState(std::unique_ptr<TAPPSTATE> state, const std::string& name) {
  NewAppState = state.get();
  NewAppState->strID = name;
  liAppStates.push_back(std::move(state));
  return NewAppState;
}

int TAPP::OnUpdate() {
  for (auto& state : liAppStates) {
    if (!state) continue;
    if (state->strID != strActiveState) continue;
    const std::string before = strActiveState;
    const int result = state->OnUpdate();
    // A key or click left pending on one screen never acts on the next.
    if (strActiveState != before) {
      FlushKeys();
      FlushMouse();
    }
    return result;
  }
  DebugLog("Invalid state name!");
  return 0;
}

int TAPP::OnRender() {
  for (auto& state : liAppStates) {
    if (!state) continue;
    if (state->strID == strActiveState) {
      state->OnRender();
      return 0;
    }
  }
  return 0;
}

int TAPP::Execute() {
  // The renderer is chosen by the backend when the graphics open. Audio has
  // one driver family here, so one attempt.
  if (!OpenAudio()) Notify("Failed to open DirectSound... Sounds are now disabled!");

  iGraphicsWidth = ReadSettingInt(strSettingsFile, "GRAPHICSWIDTH");
  if (iGraphicsWidth == 0) iGraphicsWidth = 800;
  iGraphicsHeight = ReadSettingInt(strSettingsFile, "GRAPHICSHEIGHT");
  if (iGraphicsHeight == 0) iGraphicsHeight = 600;
  iFullScreen = ReadSettingInt(strSettingsFile, "FULLSCREEN");
  iRefreshRate = ReadSettingInt(strSettingsFile, "REFRESHRATE");
  if (iRefreshRate == 0) iRefreshRate = 60;

  OpenGraphicsFromGlobals();
  hWnd = static_cast<std::int64_t>(ActiveWindowHandle());
  EnableMinimize(hWnd);

  strInitFailure.clear();
  if (OnInit() == 0) {
    DebugLog("Error occured on Init phase!");
    Notify("Error occured during Init phase!" +
           (strInitFailure.empty() ? std::string() : "\nCould not load: " + strInitFailure));
    return 0;
  }

  while (OnUpdate() != 0) {
    ++iFrameCounter;
    if (iFrameCounter >= iFramesPerSlice) {
      while (Millisecs() < iSliceStart + 100) Delay(1);
      iSliceStart = Millisecs();
      iFrameCounter = 0;
    }

    if (KeyDown(vk::LeftCtrl) && KeyDown('X')) break;
    if (AppTerminate()) break;

    if (AppSuspended()) {
      SoundBank.PauseMusic();
      while (AppSuspended()) {
        OnRender();
        SpriteBank.QDraw(strCursorID, static_cast<float>(MouseX()), static_cast<float>(MouseY()), 0);
        Flip(kFlipVSync);
        Delay(1);
      }
      SoundBank.ResumeMusic();
    }

    OnRender();
    DrawPointer(iCursorRotation);
    Flip(kFlipVSync);
  }

  OnExit();
  return 0;
}

int TAPP::RestartGraphics() {
  const FontHandle font = GetFont();
  CloseGraphics();
  OpenGraphicsFromGlobals();
  SetBlend(BlendMode::Alpha);
  SetFont(font);
  return 0;
}

int TAPP::EnableMinimize(std::int64_t window) {
  // Only the low 32 bits are the handle.
  Platform().EnableMinimizeBox(static_cast<std::uint64_t>(window) & 0xFFFFFFFFull);
  return 0;
}
