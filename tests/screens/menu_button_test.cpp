/*
 * Steers one TBUTTON with a simulated pointer and checks what Update returns, which sounds start
 * and what Render draws. Update compares the pointer with the button's box, returns 0 for idle, 1
 * for hovered or 2 for clicked, and keeps that state per slot. Render draws from the kept state,
 * so a test moves the mouse first, then updates, then renders. The sound bank, sprite bank and
 * drawing scale live outside the fixture class, so setup loads its own media and a test that
 * changes the scale puts it back.
 */
#include "screens/menu_button.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/headless_fixture.h"

namespace {

class MenuButtonTest : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    ASSERT_TRUE(OpenGraphics(800, 600, 0, 60));
    ASSERT_TRUE(OpenAudio());
    SoundBank = std::move(*TSOUNDBANK::Create());
    backend().AddVirtualImage("idle.png", 101, 41);
    // Much larger than the idle image so the two cannot be confused: half of 301 is 150, so a hit
    // box taken from this image would include the probe at x = 300, 100 pixels from the centre.
    backend().AddVirtualImage("hoover.png", 301, 141);
    backend().AddVirtualSound("hoover.wav", 10);
    backend().AddVirtualSound("select.wav", 10);
    ASSERT_EQ(SpriteBank.LoadSprite("BUTTON_IDLE", "idle.png", -1), 1);
    ASSERT_EQ(SpriteBank.LoadSprite("BUTTON_HOOVER", "hoover.png", -1), 1);
    ASSERT_EQ(SoundBank.LoadSoundFX("BUTTON_HOOVER", "hoover.wav", 0), 1);
    ASSERT_EQ(SoundBank.LoadSoundFX("BUTTON_SELECT", "select.wav", 0), 1);
    SoundBank.iSoundsOn = 1;
    button = TBUTTON::Create("BUTTON_IDLE", "BUTTON_HOOVER", "BUTTON_HOOVER", "BUTTON_SELECT");
  }
  // Sound paths started since the last call.
  std::vector<std::string> SoundsPlayed() {
    std::vector<std::string> paths;
    const auto& started = backend().SoundsStarted();
    for (std::size_t i = seen_; i < started.size(); ++i)
      paths.push_back(backend().SoundPath(started[i].second));
    // The backend's list keeps growing, so the mark moves to its end and the next call returns
    // only newer sounds. Tests also call this just to discard what has played so far.
    seen_ = started.size();
    backend().FinishAllSounds();
    return paths;
  }
  TBUTTON button;

 private:
  std::size_t seen_ = 0;
};

TEST_F(MenuButtonTest, CreateTakesHoverSoundBeforeClickSound) {
  const TBUTTON b = TBUTTON::Create("I", "H", "HS", "DS");
  EXPECT_EQ(b.strImage_Idle, "I");
  EXPECT_EQ(b.strImage_Hoover, "H");
  EXPECT_EQ(b.strSound_Hoover, "HS");
  EXPECT_EQ(b.strSound_Down, "DS");
  // Create has no argument for this image, so it stays empty.
  EXPECT_EQ(b.strImage_Down, "");
  for (int i = 0; i < TBUTTON::kSlots; ++i) {
    EXPECT_EQ(b.iState[i], 0);
    EXPECT_EQ(b.iLastState[i], 0);
  }
}

TEST_F(MenuButtonTest, HitBoxIsTheIdleImageWithStrictEdges) {
  // Idle image 101 x 41: w = 50, h = 20; the hover image's size plays no part.
  struct Probe {
    int x, y, expected;
  };
  // The edges themselves miss: 400 - 50 = 350 is outside and 351 inside, and 300 + 20 = 320 is
  // outside and 319 inside.
  const Probe probes[] = {
      {400, 300, 1}, {351, 300, 1}, {449, 300, 1}, {350, 300, 0}, {450, 300, 0},
      {400, 281, 1}, {400, 319, 1}, {400, 280, 0}, {400, 320, 0}, {300, 300, 0},
  };
  for (const auto& p : probes) {
    backend().MoveMouse(p.x, p.y);
    EXPECT_EQ(button.Update(400.0f, 300.0f, 3), p.expected) << p.x << "," << p.y;
    button.Update(0.0f, 0.0f, 3);  // back to idle between probes
  }
  // The drawing scale does not change the hit box.
  SetScale(0.5f, 0.5f);
  // A box shrunk to half would end at 425, so a hit at 449 shows that the full 50 pixels still
  // count.
  backend().MoveMouse(449, 300);
  EXPECT_EQ(button.Update(400.0f, 300.0f, 4), 1);
  SetScale(1.0f, 1.0f);
}

TEST_F(MenuButtonTest, HoverSoundPlaysOnceOnEntry) {
  backend().MoveMouse(0, 0);
  EXPECT_EQ(button.Update(400, 300, 1), 0);
  EXPECT_TRUE(SoundsPlayed().empty());
  backend().MoveMouse(400, 300);
  EXPECT_EQ(button.Update(400, 300, 1), 1);
  EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"hoover.wav"});
  EXPECT_EQ(button.Update(400, 300, 1), 1);
  EXPECT_EQ(button.Update(400, 300, 1), 1);
  EXPECT_TRUE(SoundsPlayed().empty()) << "staying on the button is silent";
  // Onto an adjacent button: its own slot was idle, so it sounds.
  backend().MoveMouse(400, 350);
  // Slot 1 has to be updated once while the pointer is away, so that it turns idle and coming back
  // to it below counts as a new entry.
  EXPECT_EQ(button.Update(400, 300, 1), 0);
  EXPECT_EQ(button.Update(400, 350, 2), 1);
  EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"hoover.wav"});
  // With sounds off nothing plays, but the state still changes.
  SoundBank.iSoundsOn = 0;
  backend().MoveMouse(400, 300);
  EXPECT_EQ(button.Update(400, 300, 1), 1);
  EXPECT_TRUE(SoundsPlayed().empty());
}

TEST_F(MenuButtonTest, ClickIsReportedOnceAndLostToLaterButtons) {
  backend().MoveMouse(400, 300);
  button.Update(400, 300, 1);
  // Discards the entry sound, leaving only what the click causes in the list checked below.
  SoundsPlayed();
  backend().Click(kMouseLeft);
  // Two overlapping buttons under the pointer: the first updated takes it.
  EXPECT_EQ(button.Update(400, 300, 1), 2);
  EXPECT_EQ(button.Update(400, 300, 2), 1);
  EXPECT_EQ(SoundsPlayed(), (std::vector<std::string>{"select.wav", "hoover.wav"}))
      << "the click sound of slot 1, then the entry sound of slot 2";
  EXPECT_EQ(button.iLastState[1], 1);
  EXPECT_EQ(MouseHit(kMouseLeft), 0) << "the click is used up";
  // Next frame: hovered again, no hover sound after a click.
  EXPECT_EQ(button.Update(400, 300, 1), 1);
  EXPECT_EQ(button.iLastState[1], 2);
  EXPECT_TRUE(SoundsPlayed().empty());
}

TEST_F(MenuButtonTest, ClickOutsideIsNotTakenByTheButton) {
  backend().MoveMouse(10, 10);
  backend().Click(kMouseLeft);
  EXPECT_EQ(button.Update(400, 300, 1), 0);
  EXPECT_EQ(MouseHit(kMouseLeft), 1) << "only a button under the pointer reads the click";
}

TEST_F(MenuButtonTest, RenderShowsTheLatestStateAndDropsTheLabel) {
  backend().MoveMouse(0, 0);
  button.Update(200, 200, 5);
  backend().ClearDrawLog();
  button.Render("PLAY!", 200, 200, 5);
  auto log = backend().DrawLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].imagePath, "idle.png");
  EXPECT_EQ(log[0].x, 200.0f);
  EXPECT_EQ(log[0].y, 200.0f);
  ASSERT_EQ(log[1].kind, DrawCall::Kind::Text);
  EXPECT_EQ(log[1].text, "PLAY!");
  const int tw = TextWidth("PLAY!");
  const int th = TextHeight("PLAY!");
  // Text is placed by its top left corner, so half its size is taken off the centre, in whole
  // pixels as the button does it.
  EXPECT_EQ(log[1].x, static_cast<float>(200 - tw / 2));
  EXPECT_EQ(log[1].y, static_cast<float>(200 - th / 2) + 1.0f);

  backend().MoveMouse(200, 200);
  button.Update(200, 200, 5);
  backend().ClearDrawLog();
  SetScale(0.8f, 0.8f);
  button.Render("MENU", 200, 200, 5);
  SetScale(1.0f, 1.0f);
  log = backend().DrawLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front().imagePath, "hoover.png");
  ASSERT_EQ(log.back().kind, DrawCall::Kind::Text);
  EXPECT_FLOAT_EQ(log.back().y, static_cast<float>(200 - TextHeight("MENU") / 2) + 3.2f);
  // Lit, it is marked by shape as well as colour: wedges beyond both ends of
  // the scaled idle image (101 wide: 40 each side at 0.8), none over it.
  bool left = false;
  bool right = false;
  for (std::size_t i = 1; i + 1 < log.size(); ++i) {
    ASSERT_EQ(log[i].kind, DrawCall::Kind::Line);
    // A line may run leftwards with a negative width, so its ends are sorted before they are
    // compared with the button's edges at 160 and 240.
    const float from = std::min(log[i].x, log[i].x + log[i].width);
    const float to = std::max(log[i].x, log[i].x + log[i].width);
    EXPECT_TRUE(to < 160.0f || from > 240.0f) << "a mark over the button at " << from;
    left = left || to < 160.0f;
    right = right || from > 240.0f;
  }
  EXPECT_TRUE(left && right);
}

TEST_F(MenuButtonTest, SlotsOutsideTheRangeAreIgnored) {
  // The pointer is on the button, so a valid slot would return 1 and the zeros below can only come
  // from the slot number.
  backend().MoveMouse(400, 300);
  EXPECT_EQ(button.Update(400, 300, -1), 0);
  EXPECT_EQ(button.Update(400, 300, 50), 0);
  backend().ClearDrawLog();
  EXPECT_EQ(button.Render("X", 400, 300, 50), 0);
  EXPECT_TRUE(backend().DrawLog().empty());
}

}  // namespace
