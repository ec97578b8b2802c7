// The 2-D game platform: everything the game needs from the machine, as free
// functions over one backend object chosen at program start (the SDL2 backend
// for the game, the headless backend for the tool and the tests).
//
// Game code reads like the game:
//   SetAlpha(0.5f); DrawImage(img, x, y, 0); if (KeyHit(27)) ...
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Handles into the backend's tables. 0 is "none".
using ImageHandle = int;
using FontHandle = int;
using SoundHandle = int;
using ChannelHandle = int;

enum class BlendMode { Solid, Mask, Alpha, Light, Shade };

// Image load flags (LoadImage/LoadAnimImage). -1 means the defaults: masked
// with the mask colour and filtered when scaled or rotated.
constexpr int kImageMasked = 1;
constexpr int kImageFiltered = 2;
constexpr int kImageDynamic = 4;  // created to be copied into (screen grabs)
constexpr int kImageDefaultFlags = -1;

// Present modes for Flip().
constexpr int kFlipVSync = 1;   // wait for the vertical blank
constexpr int kFlipNoSync = 0;  // present at once
constexpr int kFlipPaced = -1;  // paced by a software timer at the refresh rate

// Sound load flags (LoadSound).
constexpr int kSoundLoop = 1;
// Streamed from its file while it plays instead of decoded at load (long
// music, OGG or WAV). One streamed sound plays at a time, on the channel it
// was cued on.
constexpr int kSoundStream = 2;

// Mouse buttons.
constexpr int kMouseLeft = 1;
constexpr int kMouseRight = 2;
constexpr int kMouseMiddle = 3;

// Windows virtual-key codes the game reads (letters are 65-90, digits 48-57).
namespace vk {
constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Enter = 13;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int PageUp = 33;
constexpr int PageDown = 34;
constexpr int End = 35;
constexpr int Home = 36;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Delete = 46;
constexpr int Numpad0 = 96;  // through Numpad9 = 105
constexpr int F1 = 112;      // through F12 = 123
constexpr int LeftShift = 160;
constexpr int RightShift = 161;
constexpr int LeftCtrl = 162;
constexpr int RightCtrl = 163;
constexpr int LeftAlt = 164;
constexpr int RightAlt = 165;
// Gamepad buttons (codes of the Windows gamepad keys); the stick's four
// directions count as buttons.
constexpr int PadA = 195;
constexpr int PadB = 196;
constexpr int PadX = 197;
constexpr int PadY = 198;
constexpr int PadRightShoulder = 199;
constexpr int PadLeftShoulder = 200;
constexpr int PadDPadUp = 203;
constexpr int PadDPadDown = 204;
constexpr int PadDPadLeft = 205;
constexpr int PadDPadRight = 206;
constexpr int PadStart = 207;
constexpr int PadBack = 208;
constexpr int PadStickUp = 211;
constexpr int PadStickDown = 212;
constexpr int PadStickRight = 213;
constexpr int PadStickLeft = 214;
constexpr int KeyCount = 256;
}  // namespace vk

// Long work that shares the frame loop's thread: each Resume runs it for
// about the given time, the work calling its pause function often (a pause
// past the slice's time hands the thread back to the caller of Resume).
class SlicedWork {
 public:
  virtual ~SlicedWork() = default;
  virtual void Resume(int milliseconds) = 0;
  virtual bool Finished() const = 0;
};
using SlicedWorkBody = std::function<void(const std::function<void()>& pause)>;

struct Rgb {
  int r = 255;
  int g = 255;
  int b = 255;
};

// One backend serves every call below. The free functions forward to it.
class PlatformBackend {
 public:
  virtual ~PlatformBackend() = default;

  // --- window and graphics mode ---
  // depth 0 opens a window with that client size; non-zero asks for full screen.
  virtual bool OpenGraphics(int width, int height, int depth, int hertz) = 0;
  virtual void CloseGraphics() = 0;
  virtual bool GraphicsOpen() const = 0;
  virtual int GraphicsWidth() const = 0;
  virtual int GraphicsHeight() const = 0;
  virtual void SetWindowTitle(const std::string& title) = 0;
  virtual std::uint64_t ActiveWindowHandle() = 0;
  virtual void EnableMinimizeBox(std::uint64_t window) = 0;
  virtual void ShowPointer(bool visible) = 0;
  // The size a window opened by OpenGraphics gets (the graphics then scale
  // to fit it, aspect kept) and whether it opens maximised; a size of 0
  // means the graphics size. Kept across graphics restarts.
  virtual void SetWindowPlacement(int width, int height, bool maximised) = 0;
  // The window's size as the player last left it while windowed (not
  // maximised, not full screen) and whether it is maximised.
  virtual void GetWindowPlacement(int& width, int& height, bool& maximised) const = 0;
  // Whether the player asked to switch between window and full screen (F11,
  // Alt+Enter) since the last query. Collected with the other input when a
  // frame is presented; the keys themselves do not reach the game.
  virtual bool FullScreenToggleRequested() = 0;
  // The size of the desktop the window opens on; false when it cannot be told.
  virtual bool DesktopSize(int& /*width*/, int& /*height*/) { return false; }

  // --- images ---
  virtual void SetMaskColor(int r, int g, int b) = 0;
  virtual void SetAutoMidHandle(bool on) = 0;
  virtual ImageHandle LoadImage(const std::string& path, int flags) = 0;
  virtual ImageHandle LoadAnimImage(const std::string& path, int cellWidth, int cellHeight, int firstCell,
                                    int cellCount, int flags) = 0;
  // A new image of the given size holding a copy of the last frame presented,
  // taken from (x, y). 0 when no frame has been shown yet.
  virtual ImageHandle GrabLastFrame(int x, int y, int width, int height, int flags) = 0;
  virtual void FreeImage(ImageHandle image) = 0;
  virtual int ImageWidth(ImageHandle image) const = 0;
  virtual int ImageHeight(ImageHandle image) const = 0;
  virtual int ImageFrames(ImageHandle image) const = 0;

  // --- images drawn into (caches of what stays the same from frame to frame) ---
  // A new image of the given size that drawing can go into; 0 when none can
  // be made. Drawn like any image (one frame, not centred by auto mid-handles).
  virtual ImageHandle CreateTargetImage(int width, int height) = 0;
  // Where drawing goes from now on: into an image made by CreateTargetImage,
  // or with 0 into the frame (as at start). Cls into an image clears it to
  // transparent. Presents and grabs always take the frame.
  virtual void SetDrawTarget(ImageHandle image) = 0;
  virtual ImageHandle GetDrawTarget() const = 0;
  // Whether an image made by CreateTargetImage still holds what was drawn
  // into it: false until drawing first goes into it, and again whenever the
  // graphics lose it (graphics reopened, the renderer's targets reset); the
  // owner then draws it again.
  virtual bool TargetImageReady(ImageHandle image) const = 0;

  // --- drawing, with the current state ---
  virtual void Cls() = 0;
  virtual void DrawImage(ImageHandle image, float x, float y, int frame) = 0;
  virtual void DrawRect(float x, float y, float width, float height) = 0;  // filled
  virtual void DrawLine(float x1, float y1, float x2, float y2) = 0;
  virtual void DrawText(const std::string& text, float x, float y) = 0;  // top-left corner
  // Presents the frame. kFlipPaced paces at the refresh rate given to OpenGraphics.
  virtual void Flip(int sync) = 0;

  // --- drawing state ---
  virtual void SetColor(int r, int g, int b) = 0;
  virtual Rgb GetColor() const = 0;
  virtual void SetAlpha(float alpha) = 0;
  virtual float GetAlpha() const = 0;
  virtual void SetRotation(float degrees) = 0;  // clockwise
  virtual float GetRotation() const = 0;
  virtual void SetScale(float sx, float sy) = 0;
  virtual void GetScale(float& sx, float& sy) const = 0;
  virtual void SetBlend(BlendMode mode) = 0;
  virtual BlendMode GetBlend() const = 0;
  virtual void SetClearColor(int r, int g, int b) = 0;

  // --- text ---
  virtual FontHandle LoadFont(const std::string& path, int pixelSize, bool smooth) = 0;
  virtual void SetFont(FontHandle font) = 0;
  virtual FontHandle GetFont() const = 0;
  virtual int TextWidth(const std::string& text) = 0;  // unscaled pixels
  virtual int TextHeight(const std::string& text) = 0;

  // --- input (events are collected when frames are presented and by PollSystem) ---
  // A key or button pressed and released between two presents counts as one
  // hit and as held during the frame after. Flushing forgets pending hits and
  // what is held: a key still down reads as up until it is pressed again or
  // the keyboard repeats it; a mouse button until it is pressed again.
  virtual void PollSystem() = 0;
  virtual bool KeyDown(int key) = 0;
  virtual int KeyHit(int key) = 0;  // presses since the last query of this key; resets it
  // Pending key hits, oldest first, not taken; TakeKeyHit takes the oldest of one key.
  virtual std::vector<int> KeyHitsInOrder() = 0;
  virtual bool TakeKeyHit(int key) = 0;
  virtual void FlushKeys() = 0;
  // Characters typed since the last query or key flush, in UTF-8 as the
  // keyboard layout makes them (Shift and all); the keys also count as hits.
  virtual std::string TakeTypedText() = 0;
  virtual bool MouseDown(int button) = 0;
  virtual int MouseHit(int button) = 0;
  virtual void FlushMouse() = 0;
  virtual int MouseX() = 0;
  virtual int MouseY() = 0;
  virtual int MouseWheel() = 0;     // wheel steps since the last query, positive away from the player
  virtual bool AppTerminate() = 0;  // close requested since the last query
  virtual bool AppSuspended() = 0;  // window not focused, or minimised
  // The system asked the program to end (SIGTERM, SIGINT, the display went
  // away): every loop of the game, the start-up logo and the frozen loop of
  // an inactive window included, ends when it sees this. Stays set.
  virtual bool QuitSignalled() { return false; }

  // --- audio ---
  virtual bool OpenAudio() = 0;  // one attempt; false when no output could be opened
  virtual bool AudioOpen() const = 0;
  // Why the last OpenAudio failed, in the audio system's own words; "" when unknown.
  virtual std::string AudioError() const { return ""; }
  virtual SoundHandle LoadSound(const std::string& path, int flags) = 0;  // kSoundLoop, kSoundStream
  virtual ChannelHandle AllocChannel() = 0;
  virtual void PlaySound(SoundHandle sound, ChannelHandle channel) = 0;
  // Starts the sound paused on the channel (a new channel when 0); returns it.
  virtual ChannelHandle CueSound(SoundHandle sound, ChannelHandle channel) = 0;
  virtual bool ChannelPlaying(ChannelHandle channel) = 0;
  virtual void PauseChannel(ChannelHandle channel) = 0;
  virtual void ResumeChannel(ChannelHandle channel) = 0;
  virtual void StopChannel(ChannelHandle channel) = 0;
  // Loudness of what the channel plays, 0 (silent) to 1 (as recorded); at
  // once for a sound playing and for every later one. Channels start at 1.
  virtual void SetChannelVolume(ChannelHandle channel, float volume) = 0;

  // --- system ---
  virtual int Millisecs() = 0;
  virtual void Delay(int milliseconds) = 0;
  virtual void Notify(const std::string& text) = 0;  // modal notice box
  // The system's clipboard as text ("" when empty or not text); false when
  // the text could not be put there.
  virtual std::string GetClipboardText() = 0;
  virtual bool SetClipboardText(const std::string& text) = 0;
  virtual void WriteDebugLine(const std::string& text) = 0;
  virtual void WriteStdout(const std::string& line) = 0;

  // --- running ---
  // Runs the program's frames: calls frame until it returns false. Here a
  // plain loop; a browser page gives its thread back to the browser between
  // frames.
  virtual void RunFrames(const std::function<bool()>& frame);
  // Files were written (a save replaced them): a platform that keeps files
  // in a store of its own writes them through to it now.
  virtual void FilesWritten() {}
  // Whether long work may run on a thread of its own. Where it may not, it
  // runs in slices between frames (StartSlicedWork).
  virtual bool ThreadsAvailable() const { return true; }
  // Where nothing can suspend the work midway, the first Resume runs it to
  // its end and pause does nothing.
  virtual std::unique_ptr<SlicedWork> StartSlicedWork(SlicedWorkBody work);
};

// Installs the backend every free function uses; returns the previous one.
std::unique_ptr<PlatformBackend> SetPlatformBackend(std::unique_ptr<PlatformBackend> backend);
PlatformBackend& Platform();
bool HasPlatformBackend();
// Counts the backends installed so far: handles kept from an earlier one
// mean nothing to the current one.
int PlatformBackendSerial();

// Debug log: silent unless enabled (--debug or TIBBIT_DEBUG=1).
void EnableDebugLog(bool on);
bool DebugLogEnabled();
void DebugLog(const std::string& text);

// Seeded pseudo-random numbers, identical on every backend.
void SeedRnd(int seed);
double Rnd(double minValue, double maxValue);  // real in [min, max)
int Rand(int minValue, int maxValue);          // integer in [min, max]

// Directory listing: file and folder names (no "." or ".."), sorted by name
// case-insensitively with ties broken byte-wise. nullopt when the folder
// cannot be read.
std::optional<std::vector<std::string>> ReadDir(const std::string& path);
// Sorts names in the order ReadDir returns them.
void SortNamesAsListed(std::vector<std::string>& names);
// 0 nothing there, 1 a file, 2 a folder.
int FileType(const std::string& path);
std::string CurrentDir();

// Forwarders to the backend, named as the game uses them.
inline bool OpenGraphics(int w, int h, int depth, int hertz) {
  return Platform().OpenGraphics(w, h, depth, hertz);
}
inline void CloseGraphics() { Platform().CloseGraphics(); }
inline bool GraphicsOpen() { return Platform().GraphicsOpen(); }
inline int GraphicsWidth() { return Platform().GraphicsWidth(); }
inline int GraphicsHeight() { return Platform().GraphicsHeight(); }
inline void SetWindowTitle(const std::string& t) { Platform().SetWindowTitle(t); }
inline std::uint64_t ActiveWindowHandle() { return Platform().ActiveWindowHandle(); }
inline void ShowPointer(bool visible) { Platform().ShowPointer(visible); }
inline void SetWindowPlacement(int w, int h, bool maximised) {
  Platform().SetWindowPlacement(w, h, maximised);
}
inline void GetWindowPlacement(int& w, int& h, bool& maximised) {
  Platform().GetWindowPlacement(w, h, maximised);
}
inline bool FullScreenToggleRequested() { return Platform().FullScreenToggleRequested(); }
inline void SetMaskColor(int r, int g, int b) { Platform().SetMaskColor(r, g, b); }
inline void SetAutoMidHandle(bool on) { Platform().SetAutoMidHandle(on); }
inline ImageHandle LoadImage(const std::string& path, int flags = kImageDefaultFlags) {
  return Platform().LoadImage(path, flags);
}
inline ImageHandle LoadAnimImage(const std::string& path, int cw, int ch, int first, int count,
                                 int flags = kImageDefaultFlags) {
  return Platform().LoadAnimImage(path, cw, ch, first, count, flags);
}
inline ImageHandle GrabLastFrame(int x, int y, int w, int h, int flags) {
  return Platform().GrabLastFrame(x, y, w, h, flags);
}
inline void FreeImage(ImageHandle image) { Platform().FreeImage(image); }
inline ImageHandle CreateTargetImage(int w, int h) { return Platform().CreateTargetImage(w, h); }
inline void SetDrawTarget(ImageHandle image) { Platform().SetDrawTarget(image); }
inline ImageHandle GetDrawTarget() { return Platform().GetDrawTarget(); }
inline bool TargetImageReady(ImageHandle image) { return Platform().TargetImageReady(image); }
inline int ImageWidth(ImageHandle image) { return Platform().ImageWidth(image); }
inline int ImageHeight(ImageHandle image) { return Platform().ImageHeight(image); }
inline int ImageFrames(ImageHandle image) { return Platform().ImageFrames(image); }
inline void Cls() { Platform().Cls(); }
inline void DrawImage(ImageHandle image, float x, float y, int frame = 0) {
  Platform().DrawImage(image, x, y, frame);
}
inline void DrawRect(float x, float y, float w, float h) { Platform().DrawRect(x, y, w, h); }
inline void DrawLine(float x1, float y1, float x2, float y2) { Platform().DrawLine(x1, y1, x2, y2); }
inline void DrawText(const std::string& text, float x, float y) { Platform().DrawText(text, x, y); }
inline void Flip(int sync) { Platform().Flip(sync); }
inline void SetColor(int r, int g, int b) { Platform().SetColor(r, g, b); }
inline Rgb GetColor() { return Platform().GetColor(); }
inline void SetAlpha(float a) { Platform().SetAlpha(a); }
inline float GetAlpha() { return Platform().GetAlpha(); }
inline void SetRotation(float degrees) { Platform().SetRotation(degrees); }
inline float GetRotation() { return Platform().GetRotation(); }
inline void SetScale(float sx, float sy) { Platform().SetScale(sx, sy); }
inline void GetScale(float& sx, float& sy) { Platform().GetScale(sx, sy); }
inline void SetBlend(BlendMode mode) { Platform().SetBlend(mode); }
inline BlendMode GetBlend() { return Platform().GetBlend(); }
inline void SetClearColor(int r, int g, int b) { Platform().SetClearColor(r, g, b); }
inline FontHandle LoadFont(const std::string& path, int size, bool smooth = true) {
  return Platform().LoadFont(path, size, smooth);
}
inline void SetFont(FontHandle font) { Platform().SetFont(font); }
inline FontHandle GetFont() { return Platform().GetFont(); }
inline int TextWidth(const std::string& text) { return Platform().TextWidth(text); }
inline int TextHeight(const std::string& text) { return Platform().TextHeight(text); }
inline void PollSystem() { Platform().PollSystem(); }
inline bool KeyDown(int key) { return Platform().KeyDown(key); }
inline int KeyHit(int key) { return Platform().KeyHit(key); }
inline std::vector<int> KeyHitsInOrder() { return Platform().KeyHitsInOrder(); }
inline bool TakeKeyHit(int key) { return Platform().TakeKeyHit(key); }
inline void FlushKeys() { Platform().FlushKeys(); }
inline std::string TakeTypedText() { return Platform().TakeTypedText(); }
inline bool MouseDown(int button) { return Platform().MouseDown(button); }
inline int MouseHit(int button) { return Platform().MouseHit(button); }
inline void FlushMouse() { Platform().FlushMouse(); }
inline int MouseX() { return Platform().MouseX(); }
inline int MouseY() { return Platform().MouseY(); }
inline int MouseWheel() { return Platform().MouseWheel(); }
inline bool AppTerminate() { return Platform().AppTerminate(); }
inline bool AppSuspended() { return Platform().AppSuspended(); }
inline bool QuitSignalled() { return Platform().QuitSignalled(); }
inline bool DesktopSize(int& w, int& h) { return Platform().DesktopSize(w, h); }
inline bool OpenAudio() { return Platform().OpenAudio(); }
inline std::string AudioError() { return Platform().AudioError(); }
inline bool AudioOpen() { return Platform().AudioOpen(); }
inline SoundHandle LoadSound(const std::string& path, int flags = 0) {
  return Platform().LoadSound(path, flags);
}
inline ChannelHandle AllocChannel() { return Platform().AllocChannel(); }
inline void PlaySound(SoundHandle s, ChannelHandle c) { Platform().PlaySound(s, c); }
inline ChannelHandle CueSound(SoundHandle s, ChannelHandle c) { return Platform().CueSound(s, c); }
inline bool ChannelPlaying(ChannelHandle c) { return Platform().ChannelPlaying(c); }
inline void PauseChannel(ChannelHandle c) { Platform().PauseChannel(c); }
inline void ResumeChannel(ChannelHandle c) { Platform().ResumeChannel(c); }
inline void StopChannel(ChannelHandle c) { Platform().StopChannel(c); }
inline void SetChannelVolume(ChannelHandle c, float volume) { Platform().SetChannelVolume(c, volume); }
inline int Millisecs() { return Platform().Millisecs(); }
inline void Delay(int ms) { Platform().Delay(ms); }
inline void Notify(const std::string& text) { Platform().Notify(text); }
inline std::string GetClipboardText() { return Platform().GetClipboardText(); }
inline bool SetClipboardText(const std::string& text) { return Platform().SetClipboardText(text); }
inline void Print(const std::string& line) { Platform().WriteStdout(line); }
inline void RunFrames(const std::function<bool()>& frame) { Platform().RunFrames(frame); }
inline void FilesWritten() {
  if (HasPlatformBackend()) Platform().FilesWritten();
}
inline bool ThreadsAvailable() { return !HasPlatformBackend() || Platform().ThreadsAvailable(); }
inline std::unique_ptr<SlicedWork> StartSlicedWork(SlicedWorkBody work) {
  return Platform().StartSlicedWork(std::move(work));
}
