#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "platform/common/file_read.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/web/web_page.h"
#endif

namespace {

// A sound's samples, read through the checked reader: the mixer's own open
// would block on a FIFO. nullptr when the file is not a readable sound.
Mix_Chunk* LoadChunk(const std::string& path) {
  const auto bytes = ReadRegularFile(path, kMaxMediaFileBytes);
  if (!bytes) return nullptr;
  return Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1);
}

// The mixer's music streamed from bytes kept by the caller for as long as it
// lives.
Mix_Music* OpenStream(const std::string& bytes) {
  return Mix_LoadMUS_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
}

// Windows virtual-key code of an SDL key; 0 for keys the game cannot name.
// Letters and digits follow the keyboard layout (as virtual keys do); the
// rest go by position.
int VirtualKey(const SDL_Keysym& key) {
  const SDL_Keycode code = key.sym;
  if (code >= SDLK_a && code <= SDLK_z) return 'A' + (code - SDLK_a);
  if (code >= SDLK_0 && code <= SDLK_9) return '0' + (code - SDLK_0);
  switch (key.scancode) {
    case SDL_SCANCODE_BACKSPACE:
      return 8;
    case SDL_SCANCODE_TAB:
      return 9;
    case SDL_SCANCODE_RETURN:
      return 13;
    case SDL_SCANCODE_KP_ENTER:
      return 13;
    case SDL_SCANCODE_PAUSE:
      return 19;
    case SDL_SCANCODE_CAPSLOCK:
      return 20;
    case SDL_SCANCODE_ESCAPE:
      return 27;
    case SDL_SCANCODE_SPACE:
      return 32;
    case SDL_SCANCODE_PAGEUP:
      return 33;
    case SDL_SCANCODE_PAGEDOWN:
      return 34;
    case SDL_SCANCODE_END:
      return 35;
    case SDL_SCANCODE_HOME:
      return 36;
    case SDL_SCANCODE_LEFT:
      return 37;
    case SDL_SCANCODE_UP:
      return 38;
    case SDL_SCANCODE_RIGHT:
      return 39;
    case SDL_SCANCODE_DOWN:
      return 40;
    case SDL_SCANCODE_PRINTSCREEN:
      return 44;
    case SDL_SCANCODE_INSERT:
      return 45;
    case SDL_SCANCODE_DELETE:
      return 46;
    case SDL_SCANCODE_LGUI:
      return 91;
    case SDL_SCANCODE_RGUI:
      return 92;
    case SDL_SCANCODE_APPLICATION:
      return 93;
    case SDL_SCANCODE_KP_0:
      return 96;
    case SDL_SCANCODE_KP_1:
      return 97;
    case SDL_SCANCODE_KP_2:
      return 98;
    case SDL_SCANCODE_KP_3:
      return 99;
    case SDL_SCANCODE_KP_4:
      return 100;
    case SDL_SCANCODE_KP_5:
      return 101;
    case SDL_SCANCODE_KP_6:
      return 102;
    case SDL_SCANCODE_KP_7:
      return 103;
    case SDL_SCANCODE_KP_8:
      return 104;
    case SDL_SCANCODE_KP_9:
      return 105;
    case SDL_SCANCODE_KP_MULTIPLY:
      return 106;
    case SDL_SCANCODE_KP_PLUS:
      return 107;
    case SDL_SCANCODE_KP_MINUS:
      return 109;
    case SDL_SCANCODE_KP_PERIOD:
      return 110;
    case SDL_SCANCODE_KP_DIVIDE:
      return 111;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return 144;
    case SDL_SCANCODE_SCROLLLOCK:
      return 145;
    case SDL_SCANCODE_LSHIFT:
      return 160;
    case SDL_SCANCODE_RSHIFT:
      return 161;
    case SDL_SCANCODE_LCTRL:
      return 162;
    case SDL_SCANCODE_RCTRL:
      return 163;
    case SDL_SCANCODE_LALT:
      return 164;
    case SDL_SCANCODE_RALT:
      return 165;
    case SDL_SCANCODE_SEMICOLON:
      return 186;
    case SDL_SCANCODE_EQUALS:
      return 187;
    case SDL_SCANCODE_COMMA:
      return 188;
    case SDL_SCANCODE_MINUS:
      return 189;
    case SDL_SCANCODE_PERIOD:
      return 190;
    case SDL_SCANCODE_SLASH:
      return 191;
    case SDL_SCANCODE_GRAVE:
      return 192;
    case SDL_SCANCODE_LEFTBRACKET:
      return 219;
    case SDL_SCANCODE_BACKSLASH:
      return 220;
    case SDL_SCANCODE_RIGHTBRACKET:
      return 221;
    case SDL_SCANCODE_APOSTROPHE:
      return 222;
    default:
      break;
  }
  if (key.scancode >= SDL_SCANCODE_F1 && key.scancode <= SDL_SCANCODE_F12)
    return 112 + (key.scancode - SDL_SCANCODE_F1);
  return 0;
}

// The side-neutral code that Windows reports along with a left or right one.
int SharedModifierKey(int key) {
  switch (key) {
    case 160:
    case 161:
      return 16;
    case 162:
    case 163:
      return 17;
    case 164:
    case 165:
      return 18;
    default:
      return 0;
  }
}

int MouseButtonCode(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 3;
    default:
      return 0;
  }
}

// The virtual key of a game controller button; 0 for buttons the game does not use.
int PadKey(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return vk::PadA;
    case SDL_CONTROLLER_BUTTON_B:
      return vk::PadB;
    case SDL_CONTROLLER_BUTTON_X:
      return vk::PadX;
    case SDL_CONTROLLER_BUTTON_Y:
      return vk::PadY;
    case SDL_CONTROLLER_BUTTON_BACK:
      return vk::PadBack;
    case SDL_CONTROLLER_BUTTON_START:
      return vk::PadStart;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return vk::PadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return vk::PadRightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return vk::PadDPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return vk::PadDPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return vk::PadDPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return vk::PadDPadRight;
    default:
      return 0;
  }
}

// The stick counts as pushed past half way and as back once under a quarter,
// so that a stick resting near the threshold does not flicker.
constexpr int kStickPush = 16384;
constexpr int kStickRelease = 8192;

Uint8 ToByte(int value) { return static_cast<Uint8>(std::clamp(value, 0, 255)); }
Uint8 AlphaByte(float alpha) {
  return static_cast<Uint8>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
}

SDL_BlendMode SdlBlend(BlendMode mode) {
  switch (mode) {
    case BlendMode::Solid:
      return SDL_BLENDMODE_NONE;
    case BlendMode::Mask:
      return SDL_BLENDMODE_BLEND;
    case BlendMode::Alpha:
      return SDL_BLENDMODE_BLEND;
    case BlendMode::Light:
      return SDL_BLENDMODE_ADD;
    case BlendMode::Shade:
      return SDL_BLENDMODE_MOD;
  }
  return SDL_BLENDMODE_BLEND;
}

// Where the graphics of size (w, h) land in an output of size (ow, oh):
// scaled to fit, centred, aspect kept.
SDL_Rect FitRect(int w, int h, int ow, int oh) {
  if (w <= 0 || h <= 0 || ow <= 0 || oh <= 0) return SDL_Rect{0, 0, w, h};
  const double scale = std::min(static_cast<double>(ow) / w, static_cast<double>(oh) / h);
  const int dw = static_cast<int>(std::lround(w * scale));
  const int dh = static_cast<int>(std::lround(h * scale));
  return SDL_Rect{(ow - dw) / 2, (oh - dh) / 2, dw, dh};
}

// Every texture, the drawing surface included, has the layout of a 32-bit X
// window: SDL's software renderer then blits and presents without
// converting pixels, and the GL renderers take it as it is.
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;

double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Whether a renderer draws through OpenGL done on the processor (Mesa's
// llvmpipe, softpipe or swrast: a virtual machine, a remote desktop, Xvfb).
bool DrawsGlInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
  if (!Contains(info.name, "opengl")) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString(kGlRenderer);
  if (name == nullptr) return false;
  const std::string renderer_name(reinterpret_cast<const char*>(name));
  return Contains(renderer_name, "llvmpipe") || Contains(renderer_name, "softpipe") ||
         Contains(renderer_name, "Software Rasterizer") || Contains(renderer_name, "swrast");
}

// Process CPU time (all threads) of one frame like the menu's on this
// renderer: a full screen of half-transparent tiles drawn into a target of
// the graphics size, copied to the window and presented. The median of a
// few frames after one to warm up.
double MeasureFrameCost(SDL_Renderer* renderer, int width, int height) {
  constexpr int kTile = 128;
  constexpr int kFrames = 6;
  SDL_Texture* target = SDL_CreateTexture(renderer, kTextureFormat, SDL_TEXTUREACCESS_TARGET, width, height);
  SDL_Texture* tile = SDL_CreateTexture(renderer, kTextureFormat, SDL_TEXTUREACCESS_STATIC, kTile, kTile);
  double cost = 1.0e9;
  if (target != nullptr && tile != nullptr) {
    std::vector<Uint32> pixels(static_cast<std::size_t>(kTile) * kTile);
    for (std::size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = 0x80000000u | static_cast<Uint32>(i * 2654435761u >> 8);
    SDL_UpdateTexture(tile, nullptr, pixels.data(), kTile * 4);
    SDL_SetTextureBlendMode(tile, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(tile, 128);
    std::vector<double> costs;
    for (int frame = 0; frame <= kFrames; ++frame) {
      const double before = ProcessCpuMs();
      SDL_SetRenderTarget(renderer, target);
      for (int layer = 0; layer < 2; ++layer) {
        for (int y = 0; y < height; y += kTile) {
          for (int x = -kTile + frame; x < width; x += kTile) {
            const SDL_Rect dst{x, y, kTile, kTile};
            SDL_RenderCopy(renderer, tile, nullptr, &dst);
          }
        }
      }
      SDL_SetRenderTarget(renderer, nullptr);
      SDL_RenderCopy(renderer, target, nullptr, nullptr);
      SDL_RenderPresent(renderer);
      if (frame > 0) costs.push_back(ProcessCpuMs() - before);
    }
    std::sort(costs.begin(), costs.end());
    cost = costs[costs.size() / 2];
  }
  if (tile != nullptr) SDL_DestroyTexture(tile);
  if (target != nullptr) SDL_DestroyTexture(target);
  return cost;
}

// Whether the machine has a graphics device OpenGL could draw on: a DRI
// node (any open driver) or NVIDIA's own. Without one every OpenGL is drawn
// on the processor, and asking for it would only load a driver of some tens
// of megabytes to find that out.
bool HasGraphicsDevice() {
#ifdef __linux__
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("card") || name.starts_with("renderD")) return true;
  }
  return std::filesystem::exists("/dev/nvidiactl", ec);
#else
  return true;
#endif
}

SDL_Renderer* CreateSoftwareRenderer(SDL_Window* window) {
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
}

// The renderer for the window. SDL_RENDER_DRIVER, when set, decides. On a
// machine without a graphics device, SDL's software renderer. Else the
// accelerated renderer with vertical sync; when its OpenGL is drawn on the
// processor after all, both it and SDL's software renderer draw a few trial
// frames and the one that costs less processor time is kept.
SDL_Renderer* CreateRenderer(SDL_Window* window, int width, int height) {
  // SDL's software renderer shows its frames straight through the window
  // system, never through an OpenGL texture (which would load a GL driver
  // and copy every frame once more). An SDL_FRAMEBUFFER_ACCELERATION in the
  // environment still wins.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  constexpr Uint32 kAccelerated =
      SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE;
  if (wanted != nullptr && *wanted != '\0') {
    // SDL's software renderer is paced by the game; the others keep to the display.
    const bool software = SDL_strcasecmp(wanted, "software") == 0;
    SDL_Renderer* renderer = SDL_CreateRenderer(
        window, -1,
        SDL_RENDERER_TARGETTEXTURE | (software ? 0u : static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC)));
    if (renderer != nullptr) return renderer;
    DebugLog(std::string("No renderer \"") + wanted + "\": " + SDL_GetError());
  }
  if (!HasGraphicsDevice()) {
    DebugLog("No graphics device: SDL's software renderer");
    if (SDL_Renderer* software = CreateSoftwareRenderer(window)) return software;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, kAccelerated);
  if (renderer == nullptr) return CreateSoftwareRenderer(window);
  if (!DrawsGlInSoftware(renderer)) return renderer;
  const double glCost = MeasureFrameCost(renderer, width, height);
  SDL_DestroyRenderer(renderer);
  renderer = CreateSoftwareRenderer(window);
  if (renderer == nullptr) return SDL_CreateRenderer(window, -1, kAccelerated);
  const double softwareCost = MeasureFrameCost(renderer, width, height);
  DebugLog("OpenGL draws in software: " + std::to_string(glCost) +
           " ms a trial frame, SDL's software renderer " + std::to_string(softwareCost) + " ms");
  if (softwareCost <= glCost) return renderer;
  SDL_DestroyRenderer(renderer);
  return SDL_CreateRenderer(window, -1, kAccelerated);
}

const char* const kDefaultFonts[] = {
    "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

}  // namespace

namespace {

volatile std::sig_atomic_t quitSignal = 0;

// SIGTERM and SIGINT: the game's loops see QuitSignalled() and end the
// program the ordinary way; should it be stuck where no loop looks (a notice
// box, a lost display), SIGALRM ends it 1.5 s later. Saves replace files
// whole, so an end at any moment keeps what was saved.
extern "C" void OnQuitSignal(int) {
  if (quitSignal == 0) {
    quitSignal = 1;
    itimerval watchdog{};
    watchdog.it_value.tv_usec = 500000;
    watchdog.it_value.tv_sec = 1;
    setitimer(ITIMER_REAL, &watchdog, nullptr);
  } else {
    _exit(128 + SIGTERM);  // a second signal: at once
  }
}

void InstallQuitSignals() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  signal(SIGALRM, SIG_DFL);
}

// The X server went away (a logout, a lost remote session): there is nothing
// left to draw on or to hear the player from, so the game ends at once; a
// full-screen window would otherwise keep waiting to be shown again.
extern "C" int OnDisplayLost(void*) {
  static const char message[] = "tibbit-glenrow-2: the display went away\n";
  const ssize_t ignored = write(2, message, sizeof message - 1);
  (void)ignored;
  _exit(1);
}

// Xlib is loaded by SDL itself; its handler for a lost connection is set
// where SDL's copy of the library is.
void WatchForLostDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::string(driver) != "x11") return;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using Handler = int (*)(void*);
  using SetHandler = Handler (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"))) set(OnDisplayLost);
  dlclose(xlib);
}

}  // namespace

SdlBackend::SdlBackend() : start_(std::chrono::steady_clock::now()) {
  InstallQuitSignals();
#ifdef __EMSCRIPTEN__
  web::StartUp();
  // In a page SDL's software renderer draws: its frames are plain pixels
  // that screen grabs read back as shown.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  // Touches are taps and swipes (HandleTouch), not a mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
#endif
}

bool SdlBackend::StartVideo() {
  if (videoReady_) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::cerr << "Could not start the video system: " << SDL_GetError() << "\n";
    return false;
  }
  // Where no display can be opened, SDL falls back to drawing off screen and
  // the game would run on unseen: only a driver asked for by name may do that.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver != nullptr && (std::string(driver) == "offscreen" || std::string(driver) == "dummy") &&
      (asked == nullptr || std::string(asked).find(driver) == std::string::npos)) {
    std::cerr << "Could not start the video system: no display could be opened\n";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  videoReady_ = true;
  WatchForLostDisplay();
  // Pads are optional: without the subsystem the game runs on keys and mouse.
  // Connected pads arrive as device-added events, as hot-plugged ones do.
  controllersReady_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  return true;
}

bool SdlBackend::QuitSignalled() {
  if (quitSignal != 0) closeRequested_ = true;
  return quitSignal != 0;
}

bool SdlBackend::DesktopSize(int& width, int& height) {
  if (!StartVideo()) return false;
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return false;
  width = mode.w;
  height = mode.h;
  return true;
}

SdlBackend::~SdlBackend() {
  if (audioOpen_) {
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
  }
  for (auto& [handle, sound] : sounds_) {
    if (sound.chunk != nullptr) Mix_FreeChunk(sound.chunk);
    if (sound.music != nullptr) Mix_FreeMusic(sound.music);
  }
  sounds_.clear();
  if (audioOpen_) {
    Mix_CloseAudio();
  }
  if (audioTried_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  DestroyRenderer();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  for (auto& [id, controller] : controllers_)
    SDL_GameControllerClose(static_cast<SDL_GameController*>(controller));
  controllers_.clear();
  if (controllersReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

// --- window and graphics mode -------------------------------------------------

bool SdlBackend::OpenGraphics(int width, int height, int depth, int hertz) {
  CloseGraphics();
  SetDrawTarget(0);
  if (!StartVideo()) return false;
  width_ = width;
  height_ = height;
  hertz_ = hertz > 0 ? hertz : 60;

  // Full screen covers the desktop in its own mode and shows the graphics
  // scaled to fit: the game keeps its size and the monitor is not switched.
  // The window is made borderless at the display's size first, so it covers
  // the screen even where no window manager carries out the request.
  // A window can be resized and maximised; it opens at the size the player
  // left it (within the screen), and the graphics scale to fit it. On a
  // hi-DPI screen the window has as many pixels as the screen gives it, so
  // the picture is scaled once, by the game, and stays sharp.
#ifdef __EMSCRIPTEN__
  // The page scales the canvas to its window and owns full screen: the
  // canvas keeps the graphics size.
  fullScreen_ = depth != 0;
  window_ =
      SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, 0);
  if (window_ == nullptr) {
    std::cerr << "Could not open a " << width << " x " << height << " canvas: " << SDL_GetError() << "\n";
    return false;
  }
  if (fullScreen_ != web::FullScreen()) web::SetFullScreen(fullScreen_);
#else
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  int w = windowW_ > 0 ? windowW_ : width, h = windowH_ > 0 ? windowH_ : height;
  Uint32 windowFlags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
  SDL_Rect display{};
  fullScreen_ = depth != 0;
  if (fullScreen_ && SDL_GetDisplayBounds(0, &display) == 0) {
    x = display.x;
    y = display.y;
    w = display.w;
    h = display.h;
    windowFlags |= SDL_WINDOW_BORDERLESS;
  } else if (!fullScreen_) {
    windowFlags |= SDL_WINDOW_RESIZABLE;
    if (maximised_) windowFlags |= SDL_WINDOW_MAXIMIZED;
    if (SDL_GetDisplayUsableBounds(0, &display) == 0 && (windowW_ > 0 || windowH_ > 0)) {
      w = std::min(w, display.w);
      h = std::min(h, display.h);
    }
  }
  window_ = SDL_CreateWindow(title_.c_str(), x, y, w, h, windowFlags);
  if (window_ == nullptr) {
    std::cerr << "Could not open a " << width << " x " << height << " window: " << SDL_GetError() << "\n";
    return false;
  }
  if (fullScreen_) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_SetWindowMinimumSize(window_, std::max(1, width / 4), std::max(1, height / 4));
#endif

  renderer_ = CreateRenderer(window_, width, height);
  if (renderer_ == nullptr) {
    std::cerr << "Could not create a renderer: " << SDL_GetError() << "\n";
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  rendererVSync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  DebugLog(std::string("Renderer: ") + info.name + (rendererVSync_ ? ", vertical sync" : ", paced presents"));

  target_ = SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_TARGET, width, height);
  if (target_ == nullptr) {
    std::cerr << "Could not create the drawing surface: " << SDL_GetError() << "\n";
    DestroyRenderer();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
  PixelImage white;
  white.width = white.height = 1;
  white.rgba = {255, 255, 255, 255};
  white_ = MakeTexture(white, false);

  SDL_SetRenderTarget(renderer_, target_);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  framePresented_ = false;
  drawnSincePresent_ = false;
  nextPacedFrame_ = std::chrono::steady_clock::now();
  SDL_ShowCursor(pointerVisible_ ? SDL_ENABLE : SDL_DISABLE);
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  return true;
}

void SdlBackend::DestroyRenderer() {
  // Textures belong to the renderer; images and fonts keep their pixels and
  // make new textures on the next draw, so they survive a graphics restart.
  imageTextures_.clear();
  glyphTextures_.clear();
  TargetsLost();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  target_ = white_ = nullptr;
}

void SdlBackend::CloseGraphics() {
  DestroyRenderer();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  input_.ReleaseAll();
}

void SdlBackend::SetWindowTitle(const std::string& title) {
  title_ = title;
  if (window_ != nullptr) SDL_SetWindowTitle(window_, title.c_str());
}

std::uint64_t SdlBackend::ActiveWindowHandle() { return window_ != nullptr ? SDL_GetWindowID(window_) : 0; }

void SdlBackend::EnableMinimizeBox(std::uint64_t window) {
  // SDL windows are created with a minimise box by the window manager; all
  // that is left is to make sure the given window has a frame at all.
  if (window_ != nullptr && SDL_GetWindowID(window_) == window) SDL_SetWindowBordered(window_, SDL_TRUE);
}

void SdlBackend::SetWindowPlacement(int width, int height, bool maximised) {
  windowW_ = width;
  windowH_ = height;
  maximised_ = maximised;
}

void SdlBackend::GetWindowPlacement(int& width, int& height, bool& maximised) const {
  width = windowW_ > 0 ? windowW_ : width_;
  height = windowH_ > 0 ? windowH_ : height_;
  maximised = maximised_;
}

bool SdlBackend::FullScreenToggleRequested() {
  const bool requested = fullScreenToggle_;
  fullScreenToggle_ = false;
  return requested;
}

void SdlBackend::ShowPointer(bool visible) {
  pointerVisible_ = visible;
  if (videoReady_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// --- images -------------------------------------------------------------------

ImageHandle SdlBackend::GrabLastFrame(int x, int y, int width, int height, int flags) {
  if (renderer_ == nullptr || !framePresented_ || width <= 0 || height <= 0) return 0;
  PixelImage frame;
  frame.width = width_;
  frame.height = height_;
  frame.rgba.resize(static_cast<std::size_t>(width_) * height_ * 4);
  if (!ReadLastFrame(frame)) return 0;
  for (std::size_t i = 3; i < frame.rgba.size(); i += 4) frame.rgba[i] = 255;  // the screen is opaque
  Image image;
  image.flags = EffectiveImageFlags(flags);
  image.width = width;
  image.height = height;
  image.frames.push_back(CropImage(frame, x, y, width, height));
  return AddImage(std::move(image));
}

bool SdlBackend::ReadLastFrame(PixelImage& frame) {
  // Until the next frame's first drawing the drawing surface still holds the
  // frame shown: read it there, which costs nothing on the frames that no
  // one grabs.
  if (!drawnSincePresent_) {
    SDL_SetRenderTarget(renderer_, target_);
    const int read =
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, frame.rgba.data(), width_ * 4);
    SDL_SetRenderTarget(renderer_, CurrentTargetTexture());
    return read == 0;
  }
  // Drawing has begun: the frame shown is left in the window, at the
  // window's scale. Read it there and sample it back to the graphics size.
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const SDL_Rect area = FitRect(width_, height_, outW, outH);
  if (area.w <= 0 || area.h <= 0) return false;
  std::vector<Uint8> shown(static_cast<std::size_t>(area.w) * area.h * 4);
  SDL_SetRenderTarget(renderer_, nullptr);
  const int read = SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGBA32, shown.data(), area.w * 4);
  SDL_SetRenderTarget(renderer_, CurrentTargetTexture());
  if (read != 0) return false;
  for (int py = 0; py < height_; ++py) {
    const int sy = std::min(area.h - 1, py * area.h / height_);
    for (int px = 0; px < width_; ++px) {
      const int sx = std::min(area.w - 1, px * area.w / width_);
      const std::size_t from = (static_cast<std::size_t>(sy) * area.w + sx) * 4;
      const std::size_t to = (static_cast<std::size_t>(py) * width_ + px) * 4;
      std::copy_n(shown.begin() + static_cast<std::ptrdiff_t>(from), 4,
                  frame.rgba.begin() + static_cast<std::ptrdiff_t>(to));
    }
  }
  return true;
}

void SdlBackend::ImageFreed(ImageHandle handle) {
  const auto it = imageTextures_.find(handle);
  if (it == imageTextures_.end()) return;
  for (SDL_Texture* texture : it->second.textures)
    if (texture != nullptr) SDL_DestroyTexture(texture);
  imageTextures_.erase(it);
}

SDL_Texture* SdlBackend::MakeTargetTexture(int width, int height) {
  if (renderer_ == nullptr) return nullptr;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_TARGET, width, height);
  if (texture == nullptr) return nullptr;
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  // A new target starts transparent.
  SDL_Texture* drawingInto = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, texture);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  SDL_SetRenderTarget(renderer_, drawingInto);
  return texture;
}

SDL_Texture* SdlBackend::CurrentTargetTexture() {
  const ImageHandle image = GetDrawTarget();
  if (image == 0 || renderer_ == nullptr) return target_;
  const Image* found = UseImage(image, "SetDrawTarget");
  if (found == nullptr) return target_;
  bool opaque = false;
  SDL_Texture* texture = FrameTexture(image, *found, 0, opaque);
  return texture != nullptr ? texture : target_;
}

void SdlBackend::DrawTargetChanged(ImageHandle) {
  if (renderer_ != nullptr) SDL_SetRenderTarget(renderer_, CurrentTargetTexture());
}

void SdlBackend::MarkDrawn() {
  if (GetDrawTarget() == 0) drawnSincePresent_ = true;
}

void SdlBackend::HandleFaulted(const HandleFaultReport& report) const {
  DebugLog(DescribeHandleFault(report));
}

SDL_Texture* SdlBackend::MakeTexture(const PixelImage& pixels, bool filtered) {
  if (renderer_ == nullptr || pixels.width <= 0 || pixels.height <= 0) return nullptr;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STATIC, pixels.width, pixels.height);
  if (texture == nullptr) return nullptr;
  std::vector<Uint8> converted(pixels.rgba.size());
  SDL_ConvertPixels(pixels.width, pixels.height, SDL_PIXELFORMAT_RGBA32, pixels.rgba.data(), pixels.width * 4,
                    kTextureFormat, converted.data(), pixels.width * 4);
  SDL_UpdateTexture(texture, nullptr, converted.data(), pixels.width * 4);
  SDL_SetTextureScaleMode(texture, filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return texture;
}

SDL_Texture* SdlBackend::FrameTexture(ImageHandle handle, const Image& image, int frame, bool& opaque) {
  ImageTextures& made = imageTextures_[handle];
  if (made.textures.empty()) {
    made.textures.assign(image.frames.size(), nullptr);
    for (const PixelImage& pixels : image.frames) {
      bool covers = !pixels.rgba.empty();
      for (std::size_t i = 3; covers && i < pixels.rgba.size(); i += 4) covers = pixels.rgba[i] == 255;
      made.opaque.push_back(covers);
    }
  }
  const auto index = static_cast<std::size_t>(frame);
  SDL_Texture*& texture = made.textures[index];
  if (texture == nullptr && image.target) {
    texture = MakeTargetTexture(image.width, image.height);
  } else if (texture == nullptr) {
    texture = MakeTexture(image.frames[index], (image.flags & kImageFiltered) != 0);
  }
  opaque = made.opaque[index];
  return texture;
}

// --- drawing ------------------------------------------------------------------

void SdlBackend::ApplyBlend(SDL_Texture* texture, bool opaque) const {
  // An opaque picture drawn at full strength looks the same copied as
  // blended, and a copy is far cheaper on a renderer without a GPU.
  const DrawState& s = state_;
  const bool copy = opaque && s.alpha >= 1.0f && (s.blend == BlendMode::Alpha || s.blend == BlendMode::Mask);
  SDL_SetTextureBlendMode(texture, copy ? SDL_BLENDMODE_NONE : SdlBlend(s.blend));
  SDL_SetTextureColorMod(texture, ToByte(s.color.r), ToByte(s.color.g), ToByte(s.color.b));
  SDL_SetTextureAlphaMod(texture, AlphaByte(s.alpha));
}

void SdlBackend::SetDrawColor() {
  const DrawState& s = state_;
  SDL_SetRenderDrawBlendMode(renderer_, SdlBlend(s.blend));
  SDL_SetRenderDrawColor(renderer_, ToByte(s.color.r), ToByte(s.color.g), ToByte(s.color.b),
                         AlphaByte(s.alpha));
}

void SdlBackend::DrawTexture(SDL_Texture* texture, float x, float y, float w, float h, float handleX,
                             float handleY, bool opaque) {
  // Scale and rotation turn the image about its handle, which lands on (x, y).
  const float sx = std::fabs(state_.scaleX);
  const float sy = std::fabs(state_.scaleY);
  const SDL_FRect dst{x - handleX * sx, y - handleY * sy, w * sx, h * sy};
  int flip = SDL_FLIP_NONE;
  if (state_.scaleX < 0) flip |= SDL_FLIP_HORIZONTAL;
  if (state_.scaleY < 0) flip |= SDL_FLIP_VERTICAL;
  MarkDrawn();
  if (state_.rotation == 0.0f && flip == SDL_FLIP_NONE) {
    // Unturned: the plain copy, which SDL's software renderer blits in place
    // (its turning copy makes scratch pictures on every call).
    ApplyBlend(texture, opaque);
    SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
    return;
  }
  const SDL_FPoint centre{handleX * sx, handleY * sy};
  ApplyBlend(texture, false);
  SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, state_.rotation, &centre,
                    static_cast<SDL_RendererFlip>(flip));
}

void SdlBackend::Cls() {
  if (renderer_ == nullptr) return;
  MarkDrawn();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  const Rgb& clear = state_.clearColor;
  if (GetDrawTarget() != 0) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  } else {
    SDL_SetRenderDrawColor(renderer_, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), 255);
  }
  SDL_RenderClear(renderer_);
}

void SdlBackend::DrawImage(ImageHandle handle, float x, float y, int frame) {
  if (renderer_ == nullptr) return;
  const Image* image = UseImageFrame(handle, frame, "DrawImage");
  if (image == nullptr) return;
  bool opaque = false;
  SDL_Texture* texture = FrameTexture(handle, *image, frame, opaque);
  if (texture == nullptr) return;
  DrawTexture(texture, x, y, static_cast<float>(image->width), static_cast<float>(image->height),
              image->handleX, image->handleY, opaque);
}

void SdlBackend::DrawRect(float x, float y, float width, float height) {
  if (renderer_ == nullptr || white_ == nullptr) return;
  if (state_.rotation != 0.0f) {
    DrawTexture(white_, x, y, width, height, 0.0f, 0.0f, false);
    return;
  }
  // Unturned, a rectangle is a fill: no texture to sample.
  MarkDrawn();
  const SDL_FRect area{x, y, width * std::fabs(state_.scaleX), height * std::fabs(state_.scaleY)};
  SetDrawColor();
  SDL_RenderFillRectF(renderer_, &area);
}

void SdlBackend::DrawLine(float x1, float y1, float x2, float y2) {
  if (renderer_ == nullptr) return;
  MarkDrawn();
  SetDrawColor();
  SDL_RenderDrawLineF(renderer_, x1, y1, x2, y2);
}

GlyphFont* SdlBackend::TextFont() {
  if (GlyphFont* font = BackendBase::TextFont()) return font;
  // Text before any font is selected uses a system font when there is one.
  if (!defaultFontTried_) {
    defaultFontTried_ = true;
    for (const char* path : kDefaultFonts) {
      if (auto glyphs = GlyphFont::Load(path, 26, true)) {
        defaultFont_ = AddFont(std::move(glyphs));
        break;
      }
    }
  }
  return FindFont(defaultFont_);
}

SDL_Texture* SdlBackend::GlyphTexture(GlyphFont& font, unsigned char character) {
  SDL_Texture*& texture = glyphTextures_[&font][character];
  if (texture != nullptr) return texture;
  const GlyphBitmap& glyph = font.Glyph(character);
  if (glyph.width <= 0 || glyph.height <= 0) return nullptr;
  PixelImage pixels;
  pixels.width = glyph.width;
  pixels.height = glyph.height;
  pixels.rgba.resize(static_cast<std::size_t>(glyph.width) * glyph.height * 4, 255);
  for (std::size_t i = 0; i < glyph.coverage.size(); ++i) pixels.rgba[i * 4 + 3] = glyph.coverage[i];
  texture = MakeTexture(pixels, true);
  return texture;
}

void SdlBackend::DrawText(const std::string& text, float x, float y) {
  if (renderer_ == nullptr) return;
  GlyphFont* font = TextFont();
  if (font == nullptr) return;
  // Text keeps its top-left corner at (x, y) and is scaled from there.
  const float sx = state_.scaleX;
  const float sy = state_.scaleY;
  const float savedRotation = state_.rotation;
  state_.rotation = 0.0f;
  float pen = 0.0f;
  for (const char c : text) {
    const auto character = static_cast<unsigned char>(c);
    const GlyphBitmap& glyph = font->Glyph(character);
    if (SDL_Texture* texture = GlyphTexture(*font, character)) {
      const float gx = x + (pen + static_cast<float>(glyph.left)) * sx;
      const float gy = y + static_cast<float>(font->Ascent() - glyph.top) * sy;
      DrawTexture(texture, gx, gy, static_cast<float>(glyph.width), static_cast<float>(glyph.height), 0.0f,
                  0.0f, false);
    }
    pen += static_cast<float>(glyph.advance);
  }
  state_.rotation = savedRotation;
}

void SdlBackend::PaceTo(int hertz) {
  using clock = std::chrono::steady_clock;
  const auto period = std::chrono::microseconds(1000000 / std::max(hertz, 1));
  const auto now = clock::now();
  if (nextPacedFrame_ > now) {
#ifdef __EMSCRIPTEN__
    // The page's thread goes back to the browser meanwhile.
    emscripten_sleep(static_cast<unsigned>(
        std::chrono::duration_cast<std::chrono::milliseconds>(nextPacedFrame_ - now).count()));
#else
    std::this_thread::sleep_until(nextPacedFrame_);
#endif
    nextPacedFrame_ += period;
  } else {
    // Fell behind (or first frame): start pacing again from now.
    nextPacedFrame_ = now + period;
  }
}

void SdlBackend::Present() {
  int outW = 0, outH = 0;
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const SDL_Rect dst = FitRect(width_, height_, outW, outH);
  // Bars only where the graphics leave part of the window uncovered.
  if (dst.x > 0 || dst.y > 0 || dst.w < outW || dst.h < outH) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  // Whole multiples of the graphics size (a hi-DPI screen's 2x) keep every
  // pixel sharp; other sizes are smoothed.
  const bool wholeMultiple = dst.w % width_ == 0 && dst.h % height_ == 0;
  SDL_SetTextureScaleMode(target_, wholeMultiple ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(target_, 255, 255, 255);
  SDL_SetTextureAlphaMod(target_, 255);
  SDL_RenderCopy(renderer_, target_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
  SDL_SetRenderTarget(renderer_, CurrentTargetTexture());
  // The drawing surface keeps the frame just shown for GrabLastFrame until
  // the next frame draws.
  framePresented_ = true;
  drawnSincePresent_ = false;
}

void SdlBackend::Flip(int sync) {
  if (renderer_ != nullptr) {
    Present();
#ifdef __EMSCRIPTEN__
    web::FramePresented();
    // The page's frames pace the game; a second present within one (a screen
    // running frames of its own, the start-up logo) waits for the next.
    static_cast<void>(sync);
    if (presentsThisFrame_++ > 0) PaceTo(hertz_);
#else
    // Without a synchronised renderer (software, Xvfb) presents are paced.
    if (sync == kFlipPaced || (sync != kFlipNoSync && !rendererVSync_)) PaceTo(hertz_);
#endif
  } else {
    PaceTo(hertz_);
  }
  input_.EndOfFrame();
  PollSystem();
}

// --- input ----------------------------------------------------------------------

void SdlBackend::OpenController(int joystickIndex) {
  if (!SDL_IsGameController(joystickIndex)) return;
  SDL_GameController* controller = SDL_GameControllerOpen(joystickIndex);
  if (controller == nullptr) return;
  const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (controllers_.count(id) != 0) {
    SDL_GameControllerClose(controller);  // opened twice: keep the first
    return;
  }
  controllers_[id] = controller;
  DebugLog(std::string("Game controller: ") +
           (SDL_GameControllerName(controller) ? SDL_GameControllerName(controller) : "?"));
}

void SdlBackend::StickAxis(int axis, int value) {
  // index 0 up, 1 down, 2 left, 3 right
  const int negative = axis == SDL_CONTROLLER_AXIS_LEFTY ? 0 : 2;
  const int keys[4] = {vk::PadStickUp, vk::PadStickDown, vk::PadStickLeft, vk::PadStickRight};
  for (const int side : {negative, negative + 1}) {
    const int along = side == negative ? -value : value;
    const bool pushed = stickPushed_[side] ? along > kStickRelease : along > kStickPush;
    if (pushed != stickPushed_[side]) {
      stickPushed_[side] = pushed;
      input_.KeyEvent(keys[side], pushed);
    }
  }
}

void SdlBackend::HandleControllerEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      OpenController(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      const auto it = controllers_.find(event.cdevice.which);
      if (it == controllers_.end()) break;
      SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
      controllers_.erase(it);
      // A pad pulled out while held must not walk on.
      for (int side = 0; side < 4; ++side) stickPushed_[side] = false;
      for (const int key :
           {vk::PadA, vk::PadB, vk::PadX, vk::PadY, vk::PadBack, vk::PadStart, vk::PadLeftShoulder,
            vk::PadRightShoulder, vk::PadDPadUp, vk::PadDPadDown, vk::PadDPadLeft, vk::PadDPadRight,
            vk::PadStickUp, vk::PadStickDown, vk::PadStickLeft, vk::PadStickRight})
        input_.SetKeyHeld(key, false);
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const int key = PadKey(event.cbutton.button))
        input_.KeyEvent(key, event.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        StickAxis(event.caxis.axis, event.caxis.value);
      break;
    default:
      break;
  }
}

void SdlBackend::MapMouse(int windowX, int windowY) {
  if (window_ == nullptr || width_ <= 0 || height_ <= 0) {
    input_.SetMouse(windowX, windowY);
    return;
  }
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  const SDL_Rect area = FitRect(width_, height_, ww, wh);
  if (area.w <= 0 || area.h <= 0) return;
  input_.SetMouse(static_cast<int>(std::floor(static_cast<double>(windowX - area.x) * width_ / area.w)),
                  static_cast<int>(std::floor(static_cast<double>(windowY - area.y) * height_ / area.h)));
}

void SdlBackend::PollSystem() {
  if (!videoReady_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        closeRequested_ = true;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = event.type == SDL_KEYDOWN;
        if (down && FullScreenKey(event)) {
#ifdef __EMSCRIPTEN__
          // The page's full screen: nothing to reopen, nothing to store.
          if (!event.key.repeat) web::SetFullScreen(!web::FullScreen());
#else
          if (!event.key.repeat) fullScreenToggle_ = true;
#endif
          break;
        }
        const int key = VirtualKey(event.key.keysym);
        if (event.key.repeat) {
          if (down) input_.KeyRepeat(key);
          if (const int shared = SharedModifierKey(key); down && shared) input_.KeyRepeat(shared);
          break;
        }
        input_.KeyEvent(key, down);
        if (const int shared = SharedModifierKey(key)) input_.KeyEvent(shared, down);
        break;
      }
      case SDL_TEXTINPUT:
        input_.TextEvent(event.text.text);
        break;
      case SDL_MOUSEMOTION:
        MapMouse(event.motion.x, event.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        MapMouse(event.button.x, event.button.y);
        input_.ButtonEvent(MouseButtonCode(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        break;
      case SDL_MOUSEWHEEL:
        input_.WheelEvent(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
        break;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
      case SDL_CONTROLLERAXISMOTION:
        HandleControllerEvent(event);
        break;
      case SDL_WINDOWEVENT:
        HandleWindowEvent(event);
        break;
      case SDL_RENDER_TARGETS_RESET:
        // What the images drawn into held is gone; their owners draw them again.
        TargetsLost();
        break;
      case SDL_RENDER_DEVICE_RESET:
        // Every texture is gone: images make theirs again on their next draw.
        imageTextures_.clear();
        glyphTextures_.clear();
        TargetsLost();
        break;
#ifdef __EMSCRIPTEN__
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
        HandleTouch(event);
        break;
#endif
      default:
        break;
    }
  }
}

// F11, or Enter with Alt held, switches between window and full screen.
bool SdlBackend::FullScreenKey(const SDL_Event& event) const {
  const SDL_Keycode key = event.key.keysym.sym;
  if (key == SDLK_F11) return true;
  return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT) != 0;
}

void SdlBackend::HandleWindowEvent(const SDL_Event& event) {
  switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      closeRequested_ = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focusLost_ = true;
      // Releases are not delivered to a window without focus.
      input_.ReleaseAll();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focusLost_ = false;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimised_ = true;
      break;
    case SDL_WINDOWEVENT_LEAVE:
      input_.PointerLeft();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // The picture is scaled anew: the pointer stands over another point of
      // it, though it has not moved.
      if (window_ != nullptr && SDL_GetMouseFocus() == window_) {
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        MapMouse(x, y);
      }
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      minimised_ = false;
      break;
    default:
      break;
  }
  // The size to open at next time: the window's own while it is neither
  // maximised nor full screen, and whether it is maximised.
  if (window_ == nullptr || fullScreen_ || event.window.windowID != SDL_GetWindowID(window_)) return;
  const Uint32 flags = SDL_GetWindowFlags(window_);
  if ((flags & SDL_WINDOW_MINIMIZED) != 0) return;
  const bool maximised = (flags & SDL_WINDOW_MAXIMIZED) != 0;
  if (event.window.event == SDL_WINDOWEVENT_MAXIMIZED || event.window.event == SDL_WINDOWEVENT_RESTORED)
    maximised_ = maximised;
  if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !maximised) {
    windowW_ = event.window.data1;
    windowH_ = event.window.data2;
  }
}

// A flush forgets the input the game has been given so far. Events still
// waiting in the window system's queue came after it (a click landing while a
// screen updates); they stay queued and are taken in at the end of the frame.
// Polling here would take in a tap mid-frame that the frame's end then
// releases before any update has seen it.
void SdlBackend::FlushKeys() { input_.FlushKeys(); }

void SdlBackend::FlushMouse() { input_.FlushMouse(); }

bool SdlBackend::AppTerminate() {
  // Without a window the game could be neither seen nor closed: end it.
  if (window_ == nullptr || quitSignal != 0) return true;
  const bool requested = closeRequested_;
  closeRequested_ = false;
  return requested;
}

bool SdlBackend::AppSuspended() {
  if (window_ == nullptr) return false;
  return focusLost_ || minimised_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

// --- audio ----------------------------------------------------------------------

bool SdlBackend::OpenAudio() {
  if (audioOpen_) return true;
  if (audioTried_) return false;
  audioTried_ = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    audioError_ = SDL_GetError();
    DebugLog("No audio: " + audioError_);
    return false;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    audioError_ = Mix_GetError();
    DebugLog("No audio output: " + audioError_);
    return false;
  }
  audioOpen_ = true;
  // The music loops are OGG; without the decoder they stay silent.
  if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
    DebugLog(std::string("No OGG decoder: ") + Mix_GetError());
  EnsureMixerChannels();
  // Sounds loaded before the output was open get their samples now.
  for (auto& [handle, sound] : sounds_) {
    if (sound.bytes) {
      if (sound.music == nullptr) sound.music = OpenStream(*sound.bytes);
    } else if (sound.chunk == nullptr) {
      sound.chunk = LoadChunk(sound.path);
    }
  }
  return true;
}

void SdlBackend::EnsureMixerChannels() {
  if (!audioOpen_) return;
  const int wanted = std::max(channelsAllocated_, 16);
  if (wanted > mixerChannels_) mixerChannels_ = Mix_AllocateChannels(wanted);
}

SoundHandle SdlBackend::LoadSound(const std::string& path, int flags) {
  Sound sound;
  sound.path = path;
  sound.flags = flags;
  if ((flags & kSoundStream) != 0) {
    auto bytes = ReadRegularFile(path, kMaxMediaFileBytes);
    if (!bytes) return 0;
    sound.bytes = std::make_shared<std::string>(std::move(*bytes));
    if (audioOpen_) {
      sound.music = OpenStream(*sound.bytes);
      if (sound.music == nullptr) return 0;
    }
  } else if (audioOpen_) {
    sound.chunk = LoadChunk(path);
    if (sound.chunk == nullptr) return 0;
  } else {
    // No output to play on: still check that the file is a readable sound.
    const auto bytes = ReadRegularFile(path, kMaxMediaFileBytes);
    if (!bytes) return 0;
    SDL_AudioSpec format{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1, &format,
                       &buffer, &length) == nullptr)
      return 0;
    SDL_FreeWAV(buffer);
  }
  const SoundHandle handle = nextSound_++;
  sounds_.emplace(handle, std::move(sound));
  return handle;
}

ChannelHandle SdlBackend::AllocChannel() {
  // Channels are numbered slots; they bind to the mixer's channels of the
  // same number on whichever output is open.
  ++channelsAllocated_;
  EnsureMixerChannels();
  return channelsAllocated_;
}

int SdlBackend::MixerVolume(ChannelHandle channel) const {
  const auto it = channelVolumes_.find(channel);
  const float volume = it == channelVolumes_.end() ? 1.0f : it->second;
  return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

int SdlBackend::MixerChannel(ChannelHandle channel) const {
  if (!audioOpen_ || channel <= 0 || channel > mixerChannels_) return -1;
  return channel - 1;
}

void SdlBackend::PlaySound(SoundHandle handle, ChannelHandle channel) {
  const auto it = sounds_.find(handle);
  if (it == sounds_.end()) return;
  if (channel <= 0) channel = AllocChannel();
  if (it->second.bytes) {
    CueSound(handle, channel);
    ResumeChannel(channel);
    return;
  }
  const int mixer = MixerChannel(channel);
  if (mixer < 0 || it->second.chunk == nullptr) return;
  Mix_Volume(mixer, MixerVolume(channel));
  Mix_PlayChannel(mixer, it->second.chunk, (it->second.flags & 1) ? -1 : 0);
}

ChannelHandle SdlBackend::CueSound(SoundHandle handle, ChannelHandle channel) {
  const auto it = sounds_.find(handle);
  if (it == sounds_.end()) return channel;
  if (channel <= 0) channel = AllocChannel();
  if (it->second.bytes) {
    // The one stream replaces whatever streamed before, on this channel.
    streamChannel_ = channel;
    if (!audioOpen_ || it->second.music == nullptr) return channel;
    Mix_VolumeMusic(0);
    Mix_PlayMusic(it->second.music, (it->second.flags & kSoundLoop) ? -1 : 1);
    Mix_PauseMusic();
    Mix_VolumeMusic(MixerVolume(channel));
    return channel;
  }
  if (IsStreamChannel(channel)) StopChannel(channel);
  const int mixer = MixerChannel(channel);
  if (mixer < 0 || it->second.chunk == nullptr) return channel;
  // Silent until paused, so not a sample of it is heard before Resume.
  Mix_Volume(mixer, 0);
  Mix_PlayChannel(mixer, it->second.chunk, (it->second.flags & 1) ? -1 : 0);
  Mix_Pause(mixer);
  Mix_Volume(mixer, MixerVolume(channel));
  return channel;
}

bool SdlBackend::ChannelPlaying(ChannelHandle channel) {
  if (IsStreamChannel(channel)) return audioOpen_ && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
  const int mixer = MixerChannel(channel);
  return mixer >= 0 && Mix_Playing(mixer) != 0 && Mix_Paused(mixer) == 0;
}

void SdlBackend::PauseChannel(ChannelHandle channel) {
  if (IsStreamChannel(channel)) {
    if (audioOpen_) Mix_PauseMusic();
    return;
  }
  const int mixer = MixerChannel(channel);
  if (mixer >= 0) Mix_Pause(mixer);
}

void SdlBackend::ResumeChannel(ChannelHandle channel) {
  if (IsStreamChannel(channel)) {
    if (audioOpen_) Mix_ResumeMusic();
    return;
  }
  const int mixer = MixerChannel(channel);
  if (mixer >= 0) Mix_Resume(mixer);
}

void SdlBackend::StopChannel(ChannelHandle channel) {
  if (IsStreamChannel(channel)) {
    if (audioOpen_) Mix_HaltMusic();
    streamChannel_ = 0;
    return;
  }
  const int mixer = MixerChannel(channel);
  if (mixer >= 0) Mix_HaltChannel(mixer);
}

void SdlBackend::SetChannelVolume(ChannelHandle channel, float volume) {
  if (channel <= 0) return;
  channelVolumes_[channel] = std::clamp(volume, 0.0f, 1.0f);
  if (!audioOpen_) return;
  if (IsStreamChannel(channel)) {
    Mix_VolumeMusic(MixerVolume(channel));
    return;
  }
  const int mixer = MixerChannel(channel);
  if (mixer >= 0) Mix_Volume(mixer, MixerVolume(channel));
}

// --- system ---------------------------------------------------------------------

int SdlBackend::Millisecs() {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
          .count());
}

void SdlBackend::Delay(int milliseconds) {
#ifdef __EMSCRIPTEN__
  // The page's thread goes back to the browser meanwhile.
  emscripten_sleep(static_cast<unsigned>(std::max(milliseconds, 0)));
#else
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
#endif
  // Keep the window responsive while the game waits.
  if (window_ != nullptr) SDL_PumpEvents();
}

void SdlBackend::Notify(const std::string& text) {
  std::cerr << text << "\n";
  // A modal box where there is a window system; otherwise standard error
  // only. TIBBIT_NOTICE=stderr keeps scripted runs from waiting on a box.
  if (const char* mode = std::getenv("TIBBIT_NOTICE"); mode != nullptr && std::string(mode) == "stderr")
    return;
  if (!videoReady_ && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) videoReady_ = true;
  if (!videoReady_) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title_.empty() ? "Notice" : title_.c_str(),
                           text.c_str(), window_);
}

std::string SdlBackend::GetClipboardText() {
#ifdef __EMSCRIPTEN__
  // SDL keeps a clipboard of its own in a page; the browser's is the player's.
  if (std::optional<std::string> text = web::ReadClipboard()) return *text;
#endif
  if (!videoReady_ || SDL_HasClipboardText() != SDL_TRUE) return "";
  char* text = SDL_GetClipboardText();
  if (text == nullptr) return "";
  std::string copy(text);
  SDL_free(text);
  return copy;
}

bool SdlBackend::SetClipboardText(const std::string& text) {
#ifdef __EMSCRIPTEN__
  web::WriteClipboard(text);
#endif
  return videoReady_ && SDL_SetClipboardText(text.c_str()) == 0;
}

void SdlBackend::WriteDebugLine(const std::string& text) {
  if (DebugLogEnabled()) std::cerr << text << "\n";
}

void SdlBackend::WriteStdout(const std::string& line) { std::cout << line << std::endl; }

#ifdef __EMSCRIPTEN__
// --- the page -------------------------------------------------------------------

void SdlBackend::RunFrames(const std::function<bool()>& frame) {
  web::RunFrames(frame, [this] { presentsThisFrame_ = 0; });
}

void SdlBackend::FilesWritten() { web::SaveFiles(); }

bool SdlBackend::ThreadsAvailable() const { return web::ThreadsAllowed(); }

std::unique_ptr<SlicedWork> SdlBackend::StartSlicedWork(SlicedWorkBody work) {
  return web::StartSlicedWork(std::move(work));
}

// A touch that ends near where it began is a click of the left button there;
// one that moved further is a swipe, an arrow key in its main direction.
void SdlBackend::HandleTouch(const SDL_Event& event) {
  if (window_ == nullptr) return;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  const float x = event.tfinger.x * static_cast<float>(ww);
  const float y = event.tfinger.y * static_cast<float>(wh);
  if (event.type == SDL_FINGERDOWN) {
    if (touchFinger_ != -1) return;  // one finger at a time
    touchFinger_ = event.tfinger.fingerId;
    touchStartX_ = x;
    touchStartY_ = y;
    MapMouse(static_cast<int>(x), static_cast<int>(y));
    return;
  }
  if (event.tfinger.fingerId != touchFinger_) return;
  touchFinger_ = -1;
  const float dx = x - touchStartX_;
  const float dy = y - touchStartY_;
  const float swipe = static_cast<float>(std::max(16, std::min(ww, wh) / 20));
  if (std::abs(dx) < swipe && std::abs(dy) < swipe) {
    MapMouse(static_cast<int>(touchStartX_), static_cast<int>(touchStartY_));
    input_.ButtonEvent(kMouseLeft, true);
    input_.ButtonEvent(kMouseLeft, false);
    return;
  }
  const int key =
      std::abs(dx) >= std::abs(dy) ? (dx > 0 ? vk::Right : vk::Left) : (dy > 0 ? vk::Down : vk::Up);
  input_.KeyEvent(key, true);
  input_.KeyEvent(key, false);
}
#endif
