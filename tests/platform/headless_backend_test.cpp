/*
 * Checks the headless backend that the other tests stand on: scripted input, a virtual clock,
 * recorded draw calls, sounds and handle checks. A Flip takes the next queued input frame and
 * closes the current frame of draw calls. Time comes from Delay and paced flips, never from the
 * real clock, so durations can be compared exactly. Handle faults collect until TakeHandleFaults
 * hands them over, so a test has to take them before it provokes the next.
 */
#include "platform/headless/headless_backend.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "support/headless_fixture.h"

namespace {

class HeadlessBackendTest : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    OpenGraphics(800, 600, 0, 60);
  }
};

TEST_F(HeadlessBackendTest, ATapBetweenFramesIsOneHitAndHeldForOneFrame) {
  InputFrame tap;
  tap.keysHit = {vk::Up};
  // The empty second frame is what gives the later Flip a state without Up; with the queue used
  // up, a Flip would leave the input as it was.
  backend().QueueInput({tap, InputFrame{}});
  Flip(kFlipVSync);  // the tap arrives
  EXPECT_TRUE(KeyDown(vk::Up));
  EXPECT_EQ(KeyHit(vk::Up), 1);
  EXPECT_EQ(KeyHit(vk::Up), 0) << "a query resets the hits";
  Flip(kFlipVSync);
  EXPECT_FALSE(KeyDown(vk::Up));
}

TEST_F(HeadlessBackendTest, HeldKeysStayHeldUntilFlushed) {
  InputFrame held;
  held.keysHeld = {vk::Left};
  // Left is both held and hit while A is only hit, so the flush below is checked against both
  // kinds of state.
  held.keysHit = {vk::Left, 'A'};
  backend().QueueInput(held);
  Flip(kFlipVSync);
  Flip(kFlipVSync);  // queue empty: input stays as it was
  EXPECT_TRUE(KeyDown(vk::Left));
  FlushKeys();
  EXPECT_EQ(KeyHit('A'), 0);
  EXPECT_FALSE(KeyDown(vk::Left)) << "a flush forgets held keys too";
  // Held again when the script says so in a later frame.
  backend().QueueInput(held);
  // A flush clears the present state only and does not block keys from later frames.
  Flip(kFlipVSync);
  EXPECT_TRUE(KeyDown(vk::Left));
}

TEST_F(HeadlessBackendTest, MouseClicksCountUntilQueriedOrFlushed) {
  InputFrame clicks;
  clicks.mouseX = 400;
  clicks.mouseY = 300;
  // Two left clicks in one frame count as 2. The right click is left unread on purpose, so that
  // the flush has something to discard.
  clicks.clicks = {kMouseLeft, kMouseLeft, kMouseRight};
  backend().QueueInput(clicks);
  Flip(kFlipVSync);
  EXPECT_EQ(MouseX(), 400);
  EXPECT_EQ(MouseY(), 300);
  EXPECT_TRUE(MouseDown(kMouseLeft));
  EXPECT_EQ(MouseHit(kMouseLeft), 2);
  FlushMouse();
  EXPECT_EQ(MouseHit(kMouseRight), 0);
  EXPECT_FALSE(MouseDown(kMouseLeft));
}

TEST_F(HeadlessBackendTest, CloseRequestIsReportedOnce) {
  backend().RequestClose();
  // The first query clears the request, so a caller must act on the answer it gets.
  EXPECT_TRUE(AppTerminate());
  EXPECT_FALSE(AppTerminate());
}

TEST_F(HeadlessBackendTest, DelayAndPacedPresentsRunOnTheVirtualClock) {
  EXPECT_EQ(Millisecs(), 0);
  Delay(1000);
  EXPECT_EQ(Millisecs(), 1000);
  // The first paced flip has no earlier one to wait for, so 61 flips make 60 intervals, or 1000 ms
  // on top of the 1000 already passed. Rounding each interval down to 16 ms would end at 1960, so
  // the fractions have to be carried along.
  for (int i = 0; i < 61; ++i) Flip(kFlipPaced);
  EXPECT_EQ(Millisecs(), 2000) << "60 paced intervals at 60 Hz";
  // A vertical sync flip adds no virtual time.
  Flip(kFlipVSync);
  EXPECT_EQ(Millisecs(), 2000);
}

TEST_F(HeadlessBackendTest, RecordsDrawCallsWithTheirState) {
  SetColor(1, 2, 3);
  SetAlpha(0.5f);
  SetBlend(BlendMode::Light);
  DrawRect(10, 20, 30, 40);
  DrawLine(0, 0, 5, 6);
  DrawText("HI", 7, 8);
  Flip(kFlipVSync);
  // The Flip is recorded as the last call of its own frame, which makes four entries for three
  // draws.
  const auto frame = backend().LastFrameCalls();
  ASSERT_EQ(frame.size(), 4u);
  EXPECT_EQ(frame[0].kind, DrawCall::Kind::Rect);
  EXPECT_EQ(frame[0].color.b, 3);
  EXPECT_FLOAT_EQ(frame[0].alpha, 0.5f);
  EXPECT_EQ(frame[0].blend, BlendMode::Light);
  EXPECT_FLOAT_EQ(frame[1].width, 5.0f);
  EXPECT_EQ(frame[2].text, "HI");
  EXPECT_EQ(frame[3].kind, DrawCall::Kind::Flip);
}

TEST_F(HeadlessBackendTest, GrabLastFrameNeedsAPresentedFrame) {
  // Opening the graphics presents nothing, so there is no frame to grab until the first Flip.
  EXPECT_EQ(GrabLastFrame(0, 0, 800, 600, kImageMasked | kImageDynamic), 0);
  Cls();
  Flip(kFlipVSync);
  const ImageHandle grab = GrabLastFrame(0, 0, 800, 600, kImageMasked | kImageDynamic);
  ASSERT_NE(grab, 0);
  EXPECT_EQ(ImageWidth(grab), 800);
  EXPECT_EQ(ImageHeight(grab), 600);
}

TEST_F(HeadlessBackendTest, RealWaveFilesPlayForTheirLength) {
  TempDir dir;
  // 44.1 kHz mono 16-bit, 4410 samples: 100 ms.
  std::string wav = "RIFF";
  // The bytes are written lowest first, as the WAVE format wants them, whatever the byte order of
  // the machine.
  auto le32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  auto le16 = [](std::uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
  const std::uint32_t dataSize = 4410 * 2;
  // The RIFF size counts everything after its own first 8 bytes: 36 header bytes plus 8820 data
  // bytes is 8856. The byte rate is 44100 samples of 2 bytes, or 88200. The data is all zeros,
  // which is silence.
  wav += le32(36 + dataSize) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(44100) + le32(88200) +
         le16(2) + le16(16) + "data" + le32(dataSize) + std::string(dataSize, '\0');
  WriteWholeFile(dir.File("beep.wav"), wav);
  WriteWholeFile(dir.File("text.wav"), "hello");
  ASSERT_TRUE(OpenAudio());
  // The content decides and not the file name, so plain text with a .wav ending is refused.
  EXPECT_EQ(LoadSound(dir.File("text.wav")), 0);
  const SoundHandle sound = LoadSound(dir.File("beep.wav"));
  ASSERT_NE(sound, 0);
  const ChannelHandle channel = AllocChannel();
  PlaySound(sound, channel);
  // The sound still plays at 99 ms and is over at exactly 100 ms, so the end itself no longer
  // counts as playing.
  Delay(99);
  EXPECT_TRUE(ChannelPlaying(channel));
  Delay(1);
  EXPECT_FALSE(ChannelPlaying(channel));
}

// The handle rules: a call on an image handle never issued or already freed,
// a draw of a frame the image lacks and a font handle never issued are
// refused (nothing drawn, 0 answered) and reported; 0 is "none" and quietly
// does nothing. Each case runs on a fresh sheet of three 40 x 40 cells.
TEST_F(HeadlessBackendTest, HandleRulesRefuseAndReportFaults) {
  backend().AddVirtualImage("sheet.png", 120, 40);
  struct Case {
    const char* name;
    std::function<void(ImageHandle sheet)> act;
    int drawn;                         // image draws recorded
    std::optional<HandleFault> fault;  // the one fault reported, if any
    // The function name the fault report must carry; cases that expect no fault never read it.
    const char* call = "DrawImage";
  };
  const Case cases[] = {
      {"a frame the image has", [](ImageHandle s) { DrawImage(s, 1, 2, 2); }, 1, std::nullopt},
      {"handle 0 is none",
       [](ImageHandle) {
         DrawImage(0, 1, 2);
         FreeImage(0);
         EXPECT_EQ(ImageWidth(0), 0);
       },
       0, std::nullopt},
      {"a handle never issued", [](ImageHandle s) { DrawImage(s + 100, 1, 2); }, 0,
       HandleFault::UnknownImage},
      {"a negative handle", [](ImageHandle) { DrawImage(-3, 1, 2); }, 0, HandleFault::UnknownImage},
      {"drawn after it was freed",
       [](ImageHandle s) {
         FreeImage(s);
         DrawImage(s, 1, 2);
       },
       0, HandleFault::FreedImage},
      {"freed twice",
       [](ImageHandle s) {
         // The first call is valid and only the second is refused, so exactly one fault is
         // expected.
         FreeImage(s);
         FreeImage(s);
       },
       0, HandleFault::FreedImage, "FreeImage"},
      {"measured after it was freed",
       [](ImageHandle s) {
         FreeImage(s);
         EXPECT_EQ(ImageWidth(s), 0);
       },
       0, HandleFault::FreedImage, "ImageWidth"},
      {"frame past the last", [](ImageHandle s) { DrawImage(s, 1, 2, 3); }, 0, HandleFault::FrameOutOfRange},
      {"negative frame", [](ImageHandle s) { DrawImage(s, 1, 2, -1); }, 0, HandleFault::FrameOutOfRange},
      {"a font never issued",
       [](ImageHandle) {
         SetFont(77);
         EXPECT_EQ(GetFont(), 0) << "the font falls back to none";
         // With no font set, measuring falls back to built-in metrics instead of answering 0.
         EXPECT_GT(TextWidth("AB"), 0);
       },
       0, HandleFault::UnknownFont, "SetFont"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 120 pixel wide sheet gives cells 0, 1 and 2, so frame 2 is the last valid one and 3 is
    // already out of range.
    const ImageHandle sheet = LoadAnimImage("sheet.png", 40, 40, 0, 3);
    ASSERT_NE(sheet, 0);
    ASSERT_EQ(ImageFrames(sheet), 3);
    // The log is cleared after loading, so the count below covers only the draws of this case.
    backend().ClearDrawLog();
    c.act(sheet);
    int drawn = 0;
    for (const DrawCall& call : backend().DrawLog()) drawn += call.kind == DrawCall::Kind::Image;
    EXPECT_EQ(drawn, c.drawn);
    const auto faults = backend().TakeHandleFaults();
    if (!c.fault) {
      // The message is evaluated only when the check fails, so front() is not called on an empty
      // list.
      EXPECT_TRUE(faults.empty()) << DescribeHandleFault(faults.front());
    } else {
      ASSERT_EQ(faults.size(), 1u);
      EXPECT_EQ(faults[0].fault, *c.fault);
      EXPECT_EQ(faults[0].call, c.call);
      EXPECT_FALSE(DescribeHandleFault(faults[0]).empty());
    }
    // Some cases have freed the sheet already. Its frame count is then 0, which avoids a second
    // free, but asking is itself a fault.
    if (ImageFrames(sheet) > 0) FreeImage(sheet);
    // Discards any fault from the clean-up above, which would otherwise be counted in the next
    // case.
    backend().TakeHandleFaults();
  }
}

// Handles are never reused: a handle freed stays a fault even after new
// images are loaded, and each load gets a new handle.
TEST_F(HeadlessBackendTest, FreedHandlesAreNeverReused) {
  backend().AddVirtualImage("a.png", 10, 10);
  const ImageHandle first = LoadImage("a.png");
  FreeImage(first);
  const ImageHandle second = LoadImage("a.png");
  EXPECT_NE(second, first);
  EXPECT_EQ(ImageWidth(second), 10);
  // The second image is loaded by now, so drawing through the old handle must be refused and not
  // show the new picture.
  DrawImage(first, 0, 0);
  const auto faults = backend().TakeHandleFaults();
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].fault, HandleFault::FreedImage);
  EXPECT_EQ(faults[0].handle, first);
}

}  // namespace
