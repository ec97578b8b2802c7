// The headless backend: no window, no sound card. It records every draw call
// in order, takes its input from a script, frame by frame, and runs on a
// virtual clock in which sleeping costs no real time, so start-up logos,
// fades and waits run instantly. Images are real PNG files (their sizes and
// pixels are read), text is measured with the real font when one is loaded.
// The tool and the tests run the game on it.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/common/backend_base.h"
#include "platform/common/input_core.h"
#include "platform/platform.h"

// One recorded call, with the drawing state it was made in.
struct DrawCall {
  enum class Kind { Cls, Image, Rect, Line, Text, Flip };
  Kind kind = Kind::Cls;
  ImageHandle image = 0;
  int frame = 0;
  float x = 0, y = 0;           // image/text position, rect corner, line start
  float width = 0, height = 0;  // rect size; line end as (x + width, y + height)
  std::string text;
  std::string imagePath;  // the file the image was loaded from, for readable asserts
  Rgb color;
  float alpha = 1.0f;
  float rotation = 0.0f;
  float scaleX = 1.0f, scaleY = 1.0f;
  BlendMode blend = BlendMode::Alpha;
  ImageHandle target = 0;  // the image drawn into; 0 the frame
  int sync = 0;            // Flip only
};

// Input of one frame. It takes effect when a frame is presented (as a real
// window's events arrive while presenting) or when PollSystem runs.
struct InputFrame {
  std::set<int> keysHeld;    // virtual-key codes held during the frame (gamepad keys too)
  std::vector<int> keysHit;  // presses during the frame, in order (also held for that frame)
  std::optional<int> mouseX, mouseY;
  std::set<int> buttonsHeld;  // 1 left, 2 right, 3 middle
  std::vector<int> clicks;    // clicks during the frame
  std::string text;           // characters typed during the frame (with keysHit for their keys)
  int wheel = 0;              // wheel steps, positive away from the player
  bool closeRequest = false;
  std::optional<bool> suspended;  // unchanged when not given
};

class HeadlessBackend : public BackendBase {
 public:
  HeadlessBackend();
  ~HeadlessBackend() override;

  // --- test and tool controls ---
  // Input frames applied one per presented frame, in order; when the queue is
  // empty the input stays as the last frame left it (held keys stay held).
  void QueueInput(const InputFrame& frame);
  void QueueInput(const std::vector<InputFrame>& frames);
  std::size_t PendingInputFrames() const { return inputQueue_.size(); }
  // Called after each presented frame with the number of frames presented so
  // far (1 for the first), after that frame's queued input is applied. Lets a
  // test act at a given frame (press a key, lose focus, close the window).
  std::function<void(HeadlessBackend&, int)> onFlip;

  // Immediate input, as if it happened just now.
  void PressKey(int key);  // one hit, held until ReleaseKey
  void TapKey(int key);    // one hit, held only until the next present
  void ReleaseKey(int key);
  void SetKeyHeld(int key, bool held);
  void MoveMouse(int x, int y);
  void PointerLeavesWindow() { input_.PointerLeft(); }
  void Click(int button);  // one click, held only until the next present
  void SetButtonHeld(int button, bool held);
  void TurnWheel(int steps) { input_.WheelEvent(steps); }
  void TypeText(const std::string& text) { input_.TextEvent(text); }
  void RequestClose() { closeRequested_ = true; }
  // As SIGTERM would: QuitSignalled() is true from now on.
  void SignalQuit() { quitSignalled_ = true; }
  // The desktop's size; 0 x 0 (the start) cannot be told.
  void SetDesktopSize(int width, int height) {
    desktopW_ = width;
    desktopH_ = height;
  }
  bool DesktopSize(int& width, int& height) override {
    width = desktopW_;
    height = desktopH_;
    return desktopW_ > 0 && desktopH_ > 0;
  }
  bool QuitSignalled() override { return quitSignalled_; }
  void SetSuspended(bool suspended) { suspended_ = suspended; }
  // The player resizes or maximises the window, or presses F11.
  void ResizeWindow(int width, int height, bool maximised);
  void RequestFullScreenToggle() { fullScreenToggle_ = true; }
  // OpenGraphics fails for sizes above these (0 x 0: it always fails).
  void SetLargestGraphics(int width, int height) { largest_ = {width, height}; }
  // The window size and maximised state the last OpenGraphics opened with.
  int OpenedWindowWidth() const { return windowW_; }
  int OpenedWindowHeight() const { return windowH_; }
  bool OpenedMaximised() const { return maximised_; }

  // Virtual clock: Delay and paced presents advance it; nothing else does
  // unless a frame cost is set for vertically synchronised presents.
  int Now() const { return clock_; }
  void AdvanceClock(int milliseconds) { clock_ += milliseconds; }
  void SetVSyncFrameCost(int milliseconds) { vsyncCost_ = milliseconds; }
  long long TotalDelayed() const { return totalDelayed_; }

  // Audio: whether OpenAudio succeeds, and how long a sound plays when its
  // length cannot be read from the file.
  void SetAudioAvailable(bool available) { audioAvailable_ = available; }
  void SetDefaultSoundLength(int milliseconds) { defaultSoundLength_ = milliseconds; }
  // Ends every playing sound now.
  void FinishAllSounds();
  // Every PlaySound call, in order: the channel and the sound.
  const std::vector<std::pair<ChannelHandle, SoundHandle>>& SoundsStarted() const { return soundsStarted_; }
  std::string SoundPath(SoundHandle sound) const;
  // The volume last set on a channel (1 when never set).
  float ChannelVolume(ChannelHandle channel) const;
  // The sound on a channel (playing or paused), 0 none.
  SoundHandle ChannelSound(ChannelHandle channel) const;

  // Images and sounds that exist without a file (tests without Media/).
  void AddVirtualImage(const std::string& path, int width, int height);
  void AddVirtualSound(const std::string& path, int lengthMs);

  // What the game did.
  const std::vector<DrawCall>& DrawLog() const { return drawLog_; }
  void ClearDrawLog() { drawLog_.clear(); }
  // The calls of the last presented frame, from after the previous present up
  // to and including the Flip.
  std::vector<DrawCall> LastFrameCalls() const;
  int FramesPresented() const { return framesPresented_; }
  const std::vector<std::string>& Notices() const { return notices_; }
  const std::vector<std::string>& DebugLines() const { return debugLines_; }
  const std::vector<std::string>& StdoutLines() const { return stdoutLines_; }
  // Whether the debug log records lines even when it is switched off (it does
  // by default, so tests can read every message).
  void SetRecordDebugAlways(bool on) { recordDebugAlways_ = on; }
  std::string WindowTitle() const { return title_; }
  bool PointerVisible() const { return pointerVisible_; }
  int GraphicsDepth() const { return depth_; }
  int GraphicsHertz() const { return hertz_; }
  int OpenGraphicsCount() const { return openCount_; }
  int FontRasterisedGlyphs();
  // Calls the handle rules refused, in order (the first thousand; the count
  // goes on). TakeHandleFaults takes them and sets the count back to 0.
  const std::vector<HandleFaultReport>& HandleFaults() const { return handleFaults_; }
  int HandleFaultCount() const { return handleFaultCount_; }
  std::vector<HandleFaultReport> TakeHandleFaults();

  // --- PlatformBackend ---
  bool OpenGraphics(int width, int height, int depth, int hertz) override;
  void CloseGraphics() override;
  bool GraphicsOpen() const override { return graphicsOpen_; }
  int GraphicsWidth() const override { return width_; }
  int GraphicsHeight() const override { return height_; }
  void SetWindowTitle(const std::string& title) override { title_ = title; }
  std::uint64_t ActiveWindowHandle() override { return graphicsOpen_ ? windowHandle_ : 0; }
  void EnableMinimizeBox(std::uint64_t window) override;
  void ShowPointer(bool visible) override { pointerVisible_ = visible; }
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

  Rgb ClearColor() const { return state_.clearColor; }

  void PollSystem() override;
  bool KeyDown(int key) override { return input_.KeyDown(key); }
  int KeyHit(int key) override { return input_.KeyHit(key); }
  std::vector<int> KeyHitsInOrder() override { return input_.KeyHitsInOrder(); }
  bool TakeKeyHit(int key) override { return input_.TakeKeyHit(key); }
  void FlushKeys() override { input_.FlushKeys(); }
  std::string TakeTypedText() override { return input_.TakeText(); }
  bool MouseDown(int button) override { return input_.MouseDown(button); }
  int MouseHit(int button) override { return input_.MouseHit(button); }
  void FlushMouse() override { input_.FlushMouse(); }
  int MouseX() override { return input_.MouseX(); }
  int MouseY() override { return input_.MouseY(); }
  int MouseWheel() override { return input_.MouseWheel(); }
  bool AppTerminate() override;
  bool AppSuspended() override { return suspended_; }

  bool OpenAudio() override;
  bool AudioOpen() const override { return audioOpen_; }
  SoundHandle LoadSound(const std::string& path, int flags) override;
  ChannelHandle AllocChannel() override;
  void PlaySound(SoundHandle sound, ChannelHandle channel) override;
  ChannelHandle CueSound(SoundHandle sound, ChannelHandle channel) override;
  bool ChannelPlaying(ChannelHandle channel) override;
  void PauseChannel(ChannelHandle channel) override;
  void ResumeChannel(ChannelHandle channel) override;
  void StopChannel(ChannelHandle channel) override;
  void SetChannelVolume(ChannelHandle channel, float volume) override;

  int Millisecs() override { return clock_; }
  void Delay(int milliseconds) override;
  void Notify(const std::string& text) override { notices_.push_back(text); }
  // The clipboard is a string of its own: tests put text there and read what the game copied.
  std::string GetClipboardText() override { return clipboard_; }
  bool SetClipboardText(const std::string& text) override {
    clipboard_ = text;
    return true;
  }
  void WriteDebugLine(const std::string& text) override;
  void WriteStdout(const std::string& line) override { stdoutLines_.push_back(line); }

 protected:
  std::optional<PixelImage> ReadPicture(const std::string& path) override;
  void HandleFaulted(const HandleFaultReport& report) const override;

 private:
  struct Sound {
    std::string path;
    int flags = 0;
    int lengthMs = 0;
  };
  struct Channel {
    SoundHandle sound = 0;
    bool paused = false;
    bool active = false;  // a sound is on it (playing or paused)
    int remainingMs = 0;  // play time left; counts down only while not paused
    float volume = 1.0f;
  };

  DrawCall StateCall(DrawCall::Kind kind) const;
  void Record(DrawCall call);
  void ApplyInput(const InputFrame& frame);
  void EndOfFrameInput();
  void UpdateChannels();

  // graphics
  bool graphicsOpen_ = false;
  int width_ = 0, height_ = 0, depth_ = 0, hertz_ = 60;
  int openCount_ = 0;
  std::uint64_t windowHandle_ = 0;
  int windowW_ = 0, windowH_ = 0;  // the window's size while windowed
  bool maximised_ = false;
  bool fullScreenToggle_ = false;
  std::pair<int, int> largest_{-1, -1};
  std::string title_;
  bool pointerVisible_ = true;
  std::map<std::string, std::pair<int, int>> virtualImages_;
  std::vector<DrawCall> drawLog_;
  std::vector<DrawCall> currentFrame_;  // draws since the last present
  std::vector<DrawCall> lastFrame_;     // draws of the last presented frame
  int framesPresented_ = 0;
  int pacedBase_ = -1;  // clock of the first paced present of a run
  int pacedCount_ = 0;

  mutable std::vector<HandleFaultReport> handleFaults_;
  mutable int handleFaultCount_ = 0;

  // input
  std::deque<InputFrame> inputQueue_;
  InputCore input_;
  bool closeRequested_ = false;
  bool quitSignalled_ = false;
  int desktopW_ = 0;
  int desktopH_ = 0;
  bool suspended_ = false;

  // audio
  bool audioAvailable_ = true;
  bool audioOpen_ = false;
  int defaultSoundLength_ = 200;
  std::map<SoundHandle, Sound> sounds_;
  SoundHandle nextSound_ = 1;
  std::map<std::string, int> virtualSounds_;
  std::vector<Channel> channels_;  // handle = index + 1
  int audioClock_ = 0;             // clock at the last channel update
  std::vector<std::pair<ChannelHandle, SoundHandle>> soundsStarted_;

  // system
  int clock_ = 0;
  int vsyncCost_ = 0;
  long long totalDelayed_ = 0;
  std::vector<std::string> notices_;
  std::string clipboard_;
  std::vector<std::string> debugLines_;
  std::vector<std::string> stdoutLines_;
  bool recordDebugAlways_ = true;
};
