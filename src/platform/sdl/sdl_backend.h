// The SDL2 backend: a window with a 2-D renderer drawing into an off-screen
// target of the graphics size (copied to the window at each present; until
// the next frame draws, it is also the last frame shown), SDL2_mixer audio,
// keyboard, mouse and game controllers (hot-plugged) from SDL events mapped
// to Windows virtual-key codes; their state lives in the shared input core.
// Images, fonts and the drawing state live in the shared backend base
// (platform/common); SDL only turns their pictures into textures.
#pragma once

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/common/backend_base.h"
#include "platform/common/input_core.h"
#include "platform/platform.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct Mix_Chunk;
struct _Mix_Music;
using Mix_Music = _Mix_Music;
union SDL_Event;

class SdlBackend : public BackendBase {
 public:
  SdlBackend();
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  bool OpenGraphics(int width, int height, int depth, int hertz) override;
  void CloseGraphics() override;
  bool GraphicsOpen() const override { return renderer_ != nullptr; }
  int GraphicsWidth() const override { return width_; }
  int GraphicsHeight() const override { return height_; }
  void SetWindowTitle(const std::string& title) override;
  std::uint64_t ActiveWindowHandle() override;
  void EnableMinimizeBox(std::uint64_t window) override;
  void ShowPointer(bool visible) override;
  void SetWindowPlacement(int width, int height, bool maximised) override;
  void GetWindowPlacement(int& width, int& height, bool& maximised) const override;
  bool FullScreenToggleRequested() override;

  ImageHandle GrabLastFrame(int x, int y, int width, int height, int flags) override;

  void Cls() override;
  void DrawImage(ImageHandle image, float x, float y, int frame) override;
  void DrawRect(float x, float y, float width, float height) override;
  void DrawLine(float x1, float y1, float x2, float y2) override;
  void DrawText(const std::string& text, float x, float y) override;
  void Flip(int sync) override;

  void PollSystem() override;
  bool KeyDown(int key) override { return input_.KeyDown(key); }
  int KeyHit(int key) override { return input_.KeyHit(key); }
  std::vector<int> KeyHitsInOrder() override { return input_.KeyHitsInOrder(); }
  bool TakeKeyHit(int key) override { return input_.TakeKeyHit(key); }
  void FlushKeys() override;
  std::string TakeTypedText() override { return input_.TakeText(); }
  bool MouseDown(int button) override { return input_.MouseDown(button); }
  int MouseHit(int button) override { return input_.MouseHit(button); }
  void FlushMouse() override;
  int MouseX() override { return input_.MouseX(); }
  int MouseY() override { return input_.MouseY(); }
  int MouseWheel() override { return input_.MouseWheel(); }
  bool AppTerminate() override;
  bool QuitSignalled() override;
  bool DesktopSize(int& width, int& height) override;
  bool AppSuspended() override;

  bool OpenAudio() override;
  bool AudioOpen() const override { return audioOpen_; }
  std::string AudioError() const override { return audioError_; }
  SoundHandle LoadSound(const std::string& path, int flags) override;
  ChannelHandle AllocChannel() override;
  void PlaySound(SoundHandle sound, ChannelHandle channel) override;
  ChannelHandle CueSound(SoundHandle sound, ChannelHandle channel) override;
  bool ChannelPlaying(ChannelHandle channel) override;
  void PauseChannel(ChannelHandle channel) override;
  void ResumeChannel(ChannelHandle channel) override;
  void StopChannel(ChannelHandle channel) override;
  void SetChannelVolume(ChannelHandle channel, float volume) override;

  int Millisecs() override;
  void Delay(int milliseconds) override;
  void Notify(const std::string& text) override;
  std::string GetClipboardText() override;
  bool SetClipboardText(const std::string& text) override;
  void WriteDebugLine(const std::string& text) override;
  void WriteStdout(const std::string& line) override;

#ifdef __EMSCRIPTEN__
  // In a browser page: its frames, its storage, its one thread.
  void RunFrames(const std::function<bool()>& frame) override;
  void FilesWritten() override;
  bool ThreadsAvailable() const override;
  std::unique_ptr<SlicedWork> StartSlicedWork(SlicedWorkBody work) override;
#endif

 protected:
  void ImageFreed(ImageHandle image) override;
  void DrawTargetChanged(ImageHandle image) override;
  void HandleFaulted(const HandleFaultReport& report) const override;
  GlyphFont* TextFont() override;

 private:
  // The textures of an image, made on its first draw by the current renderer
  // (they go with it).
  struct ImageTextures {
    std::vector<SDL_Texture*> textures;  // per frame
    std::vector<bool> opaque;            // per frame: every pixel fully covers
  };
  struct Sound {
    std::string path;
    int flags = 0;
    Mix_Chunk* chunk = nullptr;  // none when no audio output is open: silent
    // A streamed sound: its file's bytes (the stream reads them while it
    // plays) and the mixer's music made from them once the output is open.
    std::shared_ptr<std::string> bytes;
    Mix_Music* music = nullptr;
  };

  void DestroyRenderer();
  void ApplyBlend(SDL_Texture* texture, bool opaque) const;
  // Rectangles and lines: the current colour, alpha and blend.
  void SetDrawColor();
  SDL_Texture* FrameTexture(ImageHandle handle, const Image& image, int frame, bool& opaque);
  SDL_Texture* GlyphTexture(GlyphFont& font, unsigned char character);
  SDL_Texture* MakeTexture(const PixelImage& pixels, bool filtered);
  SDL_Texture* MakeTargetTexture(int width, int height);
  // The texture drawing goes into: the frame's, or the image's being drawn into.
  SDL_Texture* CurrentTargetTexture();
  // Drawing went into the frame (not into an image): it no longer holds the frame shown.
  void MarkDrawn();
  void DrawTexture(SDL_Texture* texture, float x, float y, float w, float h, float handleX, float handleY,
                   bool opaque);
  void Present();
  bool ReadLastFrame(PixelImage& frame);
  void PaceTo(int hertz);
  void HandleControllerEvent(const SDL_Event& event);
  void OpenController(int joystickIndex);
  void StickAxis(int axis, int value);
  void MapMouse(int windowX, int windowY);
  void HandleWindowEvent(const SDL_Event& event);
#ifdef __EMSCRIPTEN__
  void HandleTouch(const SDL_Event& event);
#endif
  bool FullScreenKey(const SDL_Event& event) const;
  int MixerChannel(ChannelHandle channel) const;
  bool IsStreamChannel(ChannelHandle channel) const { return channel > 0 && channel == streamChannel_; }
  int MixerVolume(ChannelHandle channel) const;
  void EnsureMixerChannels();

  // graphics
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* target_ = nullptr;  // what the game draws into
  SDL_Texture* white_ = nullptr;   // 1x1 white, for rectangles
  bool rendererVSync_ = false;
  // Starts SDL's video (and pads, when there are any) once; false when it cannot.
  bool StartVideo();
  bool videoReady_ = false;
  int width_ = 0, height_ = 0, hertz_ = 60;
  bool fullScreen_ = false;
  int windowW_ = 0, windowH_ = 0;  // the window's size while windowed; 0: the graphics size
  bool maximised_ = false;
  bool fullScreenToggle_ = false;
  bool framePresented_ = false;
#ifdef __EMSCRIPTEN__
  int presentsThisFrame_ = 0;  // in the page's current frame
#endif
  bool drawnSincePresent_ = false;  // the drawing surface no longer holds the frame shown
  std::string title_;
  bool pointerVisible_ = true;
  std::map<ImageHandle, ImageTextures> imageTextures_;
  std::map<const GlyphFont*, std::array<SDL_Texture*, 256>> glyphTextures_;
  std::chrono::steady_clock::time_point nextPacedFrame_{};

  // text
  FontHandle defaultFont_ = 0;  // a system font for text drawn before any font is set
  bool defaultFontTried_ = false;

  // input
  InputCore input_;
  bool controllersReady_ = false;
  std::map<int, void*> controllers_;   // open game controllers by joystick instance id
  std::array<bool, 4> stickPushed_{};  // stick up, down, left, right
  bool closeRequested_ = false;
  bool focusLost_ = false;
  bool minimised_ = false;
#ifdef __EMSCRIPTEN__
  std::int64_t touchFinger_ = -1;  // the finger followed, -1 for none
  float touchStartX_ = 0.0f, touchStartY_ = 0.0f;
#endif

  // audio
  bool audioOpen_ = false;
  bool audioTried_ = false;
  std::string audioError_;
  int mixerChannels_ = 0;
  int channelsAllocated_ = 0;
  std::map<SoundHandle, Sound> sounds_;
  SoundHandle nextSound_ = 1;
  std::map<ChannelHandle, float> channelVolumes_;
  ChannelHandle streamChannel_ = 0;  // the channel a streamed sound was cued on

  // system
  std::chrono::steady_clock::time_point start_;
};
