// The SDL2 backend: a window with a 2-D renderer drawing into an off-screen
// target of the graphics size (copied to the window at each present; until
// the next frame draws, it is also the last frame shown), SDL2_mixer audio,
// keyboard, mouse and game controllers (hot-plugged) from SDL events mapped
// to Windows virtual-key codes; their state lives in the shared input core.
// Images come from libpng and
// text from FreeType (platform/common); SDL only turns them into textures.
#pragma once

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/common/glyph_font.h"
#include "platform/common/input_core.h"
#include "platform/common/pixel_image.h"
#include "platform/platform.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct Mix_Chunk;
struct _Mix_Music;
using Mix_Music = _Mix_Music;
union SDL_Event;

class SdlBackend : public PlatformBackend {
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

  void SetMaskColor(int r, int g, int b) override { mask_ = {r, g, b}; }
  void SetAutoMidHandle(bool on) override { autoMidHandle_ = on; }
  ImageHandle LoadImage(const std::string& path, int flags) override;
  ImageHandle LoadAnimImage(const std::string& path, int cellWidth, int cellHeight, int firstCell,
                            int cellCount, int flags) override;
  ImageHandle GrabLastFrame(int x, int y, int width, int height, int flags) override;
  void FreeImage(ImageHandle image) override;
  int ImageWidth(ImageHandle image) const override;
  int ImageHeight(ImageHandle image) const override;
  int ImageFrames(ImageHandle image) const override;
  // The pixels of one frame of an image (a grab, say); null when there is none.
  const PixelImage* ImagePixels(ImageHandle image, int frame) const;

  void Cls() override;
  void DrawImage(ImageHandle image, float x, float y, int frame) override;
  void DrawRect(float x, float y, float width, float height) override;
  void DrawLine(float x1, float y1, float x2, float y2) override;
  void DrawText(const std::string& text, float x, float y) override;
  void Flip(int sync) override;

  void SetColor(int r, int g, int b) override { color_ = {r, g, b}; }
  Rgb GetColor() const override { return color_; }
  void SetAlpha(float alpha) override { alpha_ = alpha; }
  float GetAlpha() const override { return alpha_; }
  void SetRotation(float degrees) override { rotation_ = degrees; }
  float GetRotation() const override { return rotation_; }
  void SetScale(float sx, float sy) override {
    scaleX_ = sx;
    scaleY_ = sy;
  }
  void GetScale(float& sx, float& sy) const override {
    sx = scaleX_;
    sy = scaleY_;
  }
  void SetBlend(BlendMode mode) override { blend_ = mode; }
  BlendMode GetBlend() const override { return blend_; }
  void SetClearColor(int r, int g, int b) override { clearColor_ = {r, g, b}; }

  FontHandle LoadFont(const std::string& path, int pixelSize, bool smooth) override;
  void SetFont(FontHandle font) override { currentFont_ = font; }
  FontHandle GetFont() const override { return currentFont_; }
  int TextWidth(const std::string& text) override;
  int TextHeight(const std::string& text) override;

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

 private:
  struct Image {
    int flags = 0;
    int width = 0;
    int height = 0;
    float handleX = 0, handleY = 0;
    std::vector<PixelImage> frames;
    std::vector<bool> opaque;            // per frame: every pixel fully covers
    std::vector<SDL_Texture*> textures;  // made on first draw, per renderer
    int generation = -1;                 // renderer generation of the textures
  };
  struct Font {
    std::unique_ptr<GlyphFont> glyphs;
    std::array<SDL_Texture*, 256> textures{};
    int generation = -1;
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
  SDL_Texture* FrameTexture(Image& image, int frame);
  SDL_Texture* GlyphTexture(Font& font, unsigned char character);
  SDL_Texture* MakeTexture(const PixelImage& pixels, bool filtered);
  void DrawTexture(SDL_Texture* texture, float x, float y, float w, float h, float handleX, float handleY,
                   bool opaque);
  Font* CurrentFont();
  ImageHandle AddImage(Image image);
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
  int generation_ = 0;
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
  Rgb mask_{0, 0, 0};
  bool autoMidHandle_ = false;
  std::map<ImageHandle, Image> images_;
  ImageHandle nextImage_ = 1;
  std::chrono::steady_clock::time_point nextPacedFrame_{};

  // drawing state
  Rgb color_;
  float alpha_ = 1.0f;
  float rotation_ = 0.0f;
  float scaleX_ = 1.0f, scaleY_ = 1.0f;
  BlendMode blend_ = BlendMode::Solid;
  Rgb clearColor_{0, 0, 0};

  // text
  std::map<FontHandle, Font> fonts_;
  FontHandle nextFont_ = 1;
  FontHandle currentFont_ = 0;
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
