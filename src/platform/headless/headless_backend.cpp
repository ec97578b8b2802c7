/*
 * Simulates a display, input devices and a sound card in memory, on a clock that is just a
 * counter. Draw methods snapshot the current drawing state into a DrawCall and record it; Flip
 * closes the frame, moves the clock according to its sync mode, applies the next queued input
 * frame and then calls the onFlip hook. Sounds have no output: each channel holds its remaining
 * play time, which is brought up to date from the same clock when a channel is used. Delay, Flip
 * and the audio methods are therefore tied together through clock_.
 */
#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/common/file_read.h"

namespace {

// Assembles the value byte by byte, so the result does not depend on the host's byte order. The
// caller must make sure that four bytes exist from at.
std::uint32_t ReadLE32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Play length of a RIFF WAVE file in milliseconds; -1 when the file is not one.
int WaveLengthMs(const std::string& path) {
  const auto content = ReadRegularFile(path, kMaxMediaFileBytes);
  if (!content) return -1;
  const std::vector<std::uint8_t> bytes(content->begin(), content->end());
  if (bytes.size() < 12) return -1;
  if (std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
      std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE")
    return -1;
  // Both a usable byte rate and a data chunk are needed. haveData is kept apart from dataSize so
  // that an empty data chunk counts as found and gives length 0, not -1.
  std::uint32_t byteRate = 0;
  std::uint32_t dataSize = 0;
  bool haveData = false;
  std::size_t at = 12;
  // Walks the chunks after the 12-byte header, each an id of four bytes, a size of four bytes and
  // a body. The condition guarantees that body never exceeds bytes.size(), so the subtraction for
  // the data chunk cannot wrap.
  while (at + 8 <= bytes.size()) {
    const std::string id(bytes.begin() + at, bytes.begin() + at + 4);
    const std::uint32_t size = ReadLE32(bytes, at + 4);
    const std::size_t body = at + 8;
    // Bytes 8 to 11 of the format body hold the average bytes per second.
    if (id == "fmt " && size >= 16 && body + 16 <= bytes.size()) byteRate = ReadLE32(bytes, body + 8);
    if (id == "data") {
      // A declared size larger than the rest of the file is cut down to what is there.
      dataSize = static_cast<std::uint32_t>(std::min<std::size_t>(size, bytes.size() - body));
      haveData = true;
    }
    // Chunk bodies are padded to an even length: one of 5 bytes takes up 6. Without the extra byte
    // the next id would be read from the wrong place.
    at = body + size + (size & 1);
  }
  if (byteRate == 0 || !haveData) return -1;
  // 88200 bytes at 176400 bytes per second give 500 ms. The product is formed in 64 bits because
  // dataSize * 1000 can exceed 32.
  return static_cast<int>(static_cast<std::uint64_t>(dataSize) * 1000 / byteRate);
}

}  // namespace

HeadlessBackend::HeadlessBackend() = default;
HeadlessBackend::~HeadlessBackend() = default;

// --- controls ---------------------------------------------------------------

void HeadlessBackend::QueueInput(const InputFrame& frame) { inputQueue_.push_back(frame); }

void HeadlessBackend::QueueInput(const std::vector<InputFrame>& frames) {
  for (const auto& frame : frames) inputQueue_.push_back(frame);
}

void HeadlessBackend::PressKey(int key) { input_.KeyEvent(key, true); }

// Sends press and release together, so the tap is over before the game next looks at its input.
void HeadlessBackend::TapKey(int key) {
  input_.KeyEvent(key, true);
  input_.KeyEvent(key, false);
}

void HeadlessBackend::ReleaseKey(int key) { SetKeyHeld(key, false); }

void HeadlessBackend::SetKeyHeld(int key, bool held) { input_.SetKeyHeld(key, held); }

void HeadlessBackend::MoveMouse(int x, int y) { input_.SetMouse(x, y); }

void HeadlessBackend::Click(int button) {
  input_.ButtonEvent(button, true);
  input_.ButtonEvent(button, false);
}

void HeadlessBackend::SetButtonHeld(int button, bool held) { input_.SetButtonHeld(button, held); }

// Only clears the active flag; channels stay allocated, so their handles and volumes remain valid.
void HeadlessBackend::FinishAllSounds() {
  for (auto& channel : channels_) channel.active = false;
}

// An unknown handle gives an empty string.
std::string HeadlessBackend::SoundPath(SoundHandle sound) const {
  const auto it = sounds_.find(sound);
  return it == sounds_.end() ? std::string() : it->second.path;
}

// Adding the same path again replaces the size, but images already loaded from it are not touched
// here.
void HeadlessBackend::AddVirtualImage(const std::string& path, int width, int height) {
  virtualImages_[path] = {width, height};
}

void HeadlessBackend::AddVirtualSound(const std::string& path, int lengthMs) {
  virtualSounds_[path] = lengthMs;
}

std::vector<DrawCall> HeadlessBackend::LastFrameCalls() const { return lastFrame_; }

int HeadlessBackend::FontRasterisedGlyphs() {
  const GlyphFont* font = TextFont();
  return font ? font->RasterisedCount() : 0;
}

// This override is const, which is why the list and the counter are mutable.
void HeadlessBackend::HandleFaulted(const HandleFaultReport& report) const {
  if (handleFaults_.size() < 1000) handleFaults_.push_back(report);
  ++handleFaultCount_;
}

std::vector<HandleFaultReport> HeadlessBackend::TakeHandleFaults() {
  // Swapping with an empty vector hands over the reports without copying them and leaves the
  // member empty.
  std::vector<HandleFaultReport> faults;
  faults.swap(handleFaults_);
  handleFaultCount_ = 0;
  return faults;
}

// --- graphics ----------------------------------------------------------------

bool HeadlessBackend::OpenGraphics(int width, int height, int depth, int hertz) {
  if (width <= 0 || height <= 0) return false;
  // largest_ starts as (-1, -1), which means no limit. Once set, exceeding either side is enough
  // to fail, and nothing has been changed by then.
  if (largest_.first >= 0 && (width > largest_.first || height > largest_.second)) return false;
  // The window takes the graphics size only when it has no usable size yet, so a placement set
  // before opening is kept.
  if (windowW_ <= 0 || windowH_ <= 0) {
    windowW_ = width;
    windowH_ = height;
  }
  graphicsOpen_ = true;
  width_ = width;
  height_ = height;
  depth_ = depth;
  // Flip divides by hertz_, so it must never be 0 or less.
  hertz_ = hertz > 0 ? hertz : 60;
  ++openCount_;
  // Each opening gets a new handle: 0x1001 for the first, 0x1002 for the second.
  windowHandle_ = 0x1000 + static_cast<std::uint64_t>(openCount_);
  // New graphics hold nothing that was drawn into images before.
  SetDrawTarget(0);
  TargetsLost();
  // Forgets the paced run, so the first paced present after opening starts a new one.
  pacedBase_ = -1;
  pacedCount_ = 0;
  return true;
}

void HeadlessBackend::SetWindowPlacement(int width, int height, bool maximised) {
  windowW_ = width;
  windowH_ = height;
  maximised_ = maximised;
}

void HeadlessBackend::GetWindowPlacement(int& width, int& height, bool& maximised) const {
  width = windowW_;
  height = windowH_;
  maximised = maximised_;
}

void HeadlessBackend::ResizeWindow(int width, int height, bool maximised) {
  // Maximising leaves the stored size alone, so it still holds the size to go back to.
  if (!maximised) {
    windowW_ = width;
    windowH_ = height;
  }
  maximised_ = maximised;
}

bool HeadlessBackend::FullScreenToggleRequested() {
  // Reading the request clears it. Several requests made before one read count as a single one.
  const bool requested = fullScreenToggle_;
  fullScreenToggle_ = false;
  return requested;
}

// Drops draws that were not presented yet; the draw log and the last presented frame stay
// readable.
void HeadlessBackend::CloseGraphics() {
  graphicsOpen_ = false;
  currentFrame_.clear();
}

void HeadlessBackend::EnableMinimizeBox(std::uint64_t) {}

// Virtual images take precedence over a file at the same path. Their rgba stays empty.
std::optional<PixelImage> HeadlessBackend::ReadPicture(const std::string& path) {
  // A virtual image is known by its size alone.
  if (const auto it = virtualImages_.find(path); it != virtualImages_.end()) {
    PixelImage sized;
    sized.width = it->second.first;
    sized.height = it->second.second;
    return sized;
  }
  return BackendBase::ReadPicture(path);
}

// The position is ignored and no pixels are taken: the result is a one-frame image with just a
// size. Before the first present there is nothing to grab, so it returns 0.
ImageHandle HeadlessBackend::GrabLastFrame(int, int, int width, int height, int flags) {
  if (framesPresented_ == 0 || width <= 0 || height <= 0) return 0;
  Image image;
  image.path = "<last frame>";
  image.flags = EffectiveImageFlags(flags);
  image.width = width;
  image.height = height;
  image.frames.resize(1);
  image.frames[0].width = width;
  image.frames[0].height = height;
  return AddImage(std::move(image));
}

// Copies the drawing state by value, so later state changes do not alter calls already recorded.
DrawCall HeadlessBackend::StateCall(DrawCall::Kind kind) const {
  DrawCall call;
  call.kind = kind;
  call.color = state_.color;
  call.alpha = state_.alpha;
  call.rotation = state_.rotation;
  call.scaleX = state_.scaleX;
  call.scaleY = state_.scaleY;
  call.blend = state_.blend;
  call.target = GetDrawTarget();
  return call;
}

// Keeps the call in two places: currentFrame_, which is handed on at each Flip, and drawLog_,
// which grows until ClearDrawLog. The copy must come before the move.
void HeadlessBackend::Record(DrawCall call) {
  currentFrame_.push_back(call);
  drawLog_.push_back(std::move(call));
}

void HeadlessBackend::Cls() {
  DrawCall call = StateCall(DrawCall::Kind::Cls);
  // Clearing uses its own colour, so the drawing colour put in by StateCall is replaced. The size
  // is that of the image drawn into, or of the frame when there is none.
  call.color = state_.clearColor;
  call.width = static_cast<float>(call.target != 0 ? ImageWidth(call.target) : width_);
  call.height = static_cast<float>(call.target != 0 ? ImageHeight(call.target) : height_);
  Record(std::move(call));
}

void HeadlessBackend::DrawImage(ImageHandle image, float x, float y, int frame) {
  // A handle or frame that is refused here leaves no trace in the draw log.
  const Image* found = UseImageFrame(image, frame, "DrawImage");
  if (!found) return;
  DrawCall call = StateCall(DrawCall::Kind::Image);
  call.image = image;
  call.imagePath = found->path;
  call.frame = frame;
  call.x = x;
  call.y = y;
  // This is the unscaled size; the scale is recorded separately in scaleX and scaleY.
  call.width = static_cast<float>(found->width);
  call.height = static_cast<float>(found->height);
  Record(std::move(call));
}

void HeadlessBackend::DrawRect(float x, float y, float width, float height) {
  DrawCall call = StateCall(DrawCall::Kind::Rect);
  call.x = x;
  call.y = y;
  call.width = width;
  call.height = height;
  Record(std::move(call));
}

void HeadlessBackend::DrawLine(float x1, float y1, float x2, float y2) {
  DrawCall call = StateCall(DrawCall::Kind::Line);
  call.x = x1;
  call.y = y1;
  // Stored as a difference, which may be negative: a line from (10, 20) to (4, 25) has width -6
  // and height 5.
  call.width = x2 - x1;
  call.height = y2 - y1;
  Record(std::move(call));
}

void HeadlessBackend::DrawText(const std::string& text, float x, float y) {
  DrawCall call = StateCall(DrawCall::Kind::Text);
  call.text = text;
  call.x = x;
  call.y = y;
  // Render the glyphs as the SDL backend would, so the glyph cache is used
  // the same way by both backends.
  if (GlyphFont* font = TextFont()) {
    for (const char c : text) font->Glyph(static_cast<unsigned char>(c));
  }
  call.width = static_cast<float>(TextWidth(text));
  call.height = static_cast<float>(TextHeight(text));
  Record(std::move(call));
}

void HeadlessBackend::Flip(int sync) {
  DrawCall call = StateCall(DrawCall::Kind::Flip);
  call.sync = sync;
  // Recorded before the frame is handed over, so the Flip is the last call of its own frame.
  Record(std::move(call));
  lastFrame_ = std::move(currentFrame_);
  // A moved-from vector has no guaranteed contents, so it is emptied explicitly before new draws
  // arrive.
  currentFrame_.clear();
  ++framesPresented_;

  // At 60 Hz with base 0 the ticks fall at 17, 34 and 50 ms. Each is worked out from the base and
  // rounded up, so rounding errors do not add up over a long run.
  if (sync == kFlipPaced) {
    // Presents land on the ticks base + n * 1000 / hertz, in whole milliseconds.
    const long long next =
        pacedBase_ + (static_cast<long long>(pacedCount_ + 1) * 1000 + hertz_ - 1) / hertz_;
    if (pacedBase_ >= 0 && clock_ < next) {
      clock_ = static_cast<int>(next);
      ++pacedCount_;
    } else {
      // The first paced present, or one that comes at or after its tick, does not wait; it starts
      // a new run from the current time and makes no attempt to catch up.
      pacedBase_ = clock_;
      pacedCount_ = 0;
    }
  } else if (sync != kFlipNoSync) {
    clock_ += vsyncCost_;
  }

  EndOfFrameInput();
  // The old frame's input is ended first; applying the new frame before that would expose its hits
  // to the same clean-up. One queued frame is used per present.
  if (!inputQueue_.empty()) {
    ApplyInput(inputQueue_.front());
    inputQueue_.pop_front();
  }
  // Runs last, so the hook sees the finished frame, the advanced clock and the new input, and can
  // still change them.
  if (onFlip) onFlip(*this, framesPresented_);
}

// --- input -------------------------------------------------------------------

void HeadlessBackend::EndOfFrameInput() { input_.EndOfFrame(); }

void HeadlessBackend::ApplyInput(const InputFrame& frame) {
  input_.ApplyFrame(frame.keysHeld, frame.keysHit, frame.buttonsHeld, frame.clicks);
  // An axis that is not given keeps its present position, so a frame may move the pointer along
  // one axis only.
  if (frame.mouseX || frame.mouseY)
    input_.SetMouse(frame.mouseX.value_or(input_.MouseX()), frame.mouseY.value_or(input_.MouseY()));
  if (frame.wheel != 0) input_.WheelEvent(frame.wheel);
  if (!frame.text.empty()) input_.TextEvent(frame.text);
  // Can only raise the request; AppTerminate is what lowers it.
  if (frame.closeRequest) closeRequested_ = true;
  if (frame.suspended) suspended_ = *frame.suspended;
}

// Queued input is taken up by Flip, so polling has nothing to fetch.
void HeadlessBackend::PollSystem() {}

// Reports a close request once and then forgets it, unlike QuitSignalled, which stays true.
bool HeadlessBackend::AppTerminate() {
  const bool requested = closeRequested_;
  closeRequested_ = false;
  return requested;
}

// --- audio -------------------------------------------------------------------

bool HeadlessBackend::OpenAudio() {
  // Once open, audio stays open even if SetAudioAvailable(false) is called later.
  if (audioOpen_) return true;
  audioOpen_ = audioAvailable_;
  return audioOpen_;
}

SoundHandle HeadlessBackend::LoadSound(const std::string& path, int flags) {
  Sound sound;
  sound.path = path;
  sound.flags = flags;
  // Virtual sounds are looked up first, so they need no file and their length is used as given.
  if (const auto it = virtualSounds_.find(path); it != virtualSounds_.end()) {
    sound.lengthMs = it->second;
  } else if ((flags & kSoundStream) != 0) {
    // A stream is only opened as it plays: here the file must merely be there.
    if (!ReadRegularFile(path, kMaxMediaFileBytes)) return 0;
    sound.lengthMs = defaultSoundLength_;
  } else {
    const int length = WaveLengthMs(path);
    if (length < 0) return 0;
    // A valid wave file whose length comes out as 0 ms plays for the default length.
    sound.lengthMs = length > 0 ? length : defaultSoundLength_;
  }
  // Handles count up from 1 and are not reused, which leaves 0 free to mean failure.
  const SoundHandle handle = nextSound_++;
  sounds_.emplace(handle, std::move(sound));
  return handle;
}

// Charges the time since the last update to the running channels. It has to run before a channel
// is started, paused or resumed, so that the elapsed time is counted under the old state. A 200 ms
// sound has 50 left after 150 ms and ends at the first update at or past 200.
void HeadlessBackend::UpdateChannels() {
  const int elapsed = clock_ - audioClock_;
  audioClock_ = clock_;
  if (elapsed <= 0) return;
  for (auto& channel : channels_) {
    if (!channel.active || channel.paused) continue;
    const auto sound = sounds_.find(channel.sound);
    // A looping sound keeps its remaining time and so stays active until it is stopped or
    // replaced.
    if (sound != sounds_.end() && (sound->second.flags & 1)) continue;  // looping
    channel.remainingMs -= elapsed;
    if (channel.remainingMs <= 0) channel.active = false;
  }
}

ChannelHandle HeadlessBackend::AllocChannel() {
  channels_.emplace_back();
  return static_cast<ChannelHandle>(channels_.size());
}

void HeadlessBackend::PlaySound(SoundHandle sound, ChannelHandle channel) {
  UpdateChannels();
  const auto found = sounds_.find(sound);
  if (found == sounds_.end()) return;
  // A channel handle outside the allocated range gets a fresh channel. This must happen before a
  // reference into channels_ is taken, since growing the vector can move its elements.
  if (channel <= 0 || channel > static_cast<int>(channels_.size())) channel = AllocChannel();
  // Logged even when audio is closed, so starts can be checked without output; an unknown sound
  // has already returned.
  soundsStarted_.emplace_back(channel, sound);
  if (!audioOpen_) return;  // no output: silent
  Channel& target = channels_[channel - 1];
  target.sound = sound;
  target.paused = false;
  target.active = true;
  target.remainingMs = found->second.lengthMs;
}

// Same steps as PlaySound, but the channel starts paused at full length, waits for ResumeChannel,
// and is not entered in soundsStarted_. The channel used is returned because it may be a new one.
ChannelHandle HeadlessBackend::CueSound(SoundHandle sound, ChannelHandle channel) {
  UpdateChannels();
  const auto found = sounds_.find(sound);
  if (found == sounds_.end()) return channel;
  if (channel <= 0 || channel > static_cast<int>(channels_.size())) channel = AllocChannel();
  if (!audioOpen_) return channel;
  Channel& target = channels_[channel - 1];
  target.sound = sound;
  target.paused = true;
  target.active = true;
  target.remainingMs = found->second.lengthMs;
  return channel;
}

bool HeadlessBackend::ChannelPlaying(ChannelHandle channel) {
  UpdateChannels();
  if (channel <= 0 || channel > static_cast<int>(channels_.size())) return false;
  const Channel& c = channels_[channel - 1];
  // A cued or paused sound is active but does not count as playing.
  return c.active && !c.paused;
}

void HeadlessBackend::PauseChannel(ChannelHandle channel) {
  UpdateChannels();
  if (channel <= 0 || channel > static_cast<int>(channels_.size())) return;
  channels_[channel - 1].paused = true;
}

void HeadlessBackend::ResumeChannel(ChannelHandle channel) {
  UpdateChannels();
  if (channel <= 0 || channel > static_cast<int>(channels_.size())) return;
  channels_[channel - 1].paused = false;
}

void HeadlessBackend::StopChannel(ChannelHandle channel) {
  if (channel <= 0 || channel > static_cast<int>(channels_.size())) return;
  channels_[channel - 1].active = false;
}

void HeadlessBackend::SetChannelVolume(ChannelHandle channel, float volume) {
  if (channel <= 0 || channel > static_cast<int>(channels_.size())) return;
  channels_[channel - 1].volume = std::clamp(volume, 0.0f, 1.0f);
}

float HeadlessBackend::ChannelVolume(ChannelHandle channel) const {
  // An unknown channel reports full volume, the same as one whose volume was never set.
  if (channel <= 0 || channel > static_cast<int>(channels_.size())) return 1.0f;
  return channels_[channel - 1].volume;
}

SoundHandle HeadlessBackend::ChannelSound(ChannelHandle channel) const {
  if (channel <= 0 || channel > static_cast<int>(channels_.size())) return 0;
  const Channel& c = channels_[channel - 1];
  return c.active ? c.sound : 0;
}

// --- system ------------------------------------------------------------------

void HeadlessBackend::Delay(int milliseconds) {
  if (milliseconds <= 0) return;
  // Returns at once in real time. The total counts only these waits, not the clock steps made by
  // Flip or AdvanceClock.
  clock_ += milliseconds;
  totalDelayed_ += milliseconds;
}

void HeadlessBackend::WriteDebugLine(const std::string& text) {
  if (recordDebugAlways_ || DebugLogEnabled()) debugLines_.push_back(text);
}
