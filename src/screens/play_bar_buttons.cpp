/*
 * Lays out, hit tests and draws a row of three buttons in the status bar. The row is worked out
 * afresh from the crystal counter's text on each call, so hit test, drawing and reported centre
 * agree while the counter grows. The update step stores the button under the pointer, and the
 * render step reads it to light that button and show its tip.
 */
#include "screens/play_bar_buttons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "app/key_bindings.h"
#include "media/sound_bank.h"
#include "media/sprite_bank.h"
#include "platform/platform.h"
#include "world/game_object.h"

namespace {

constexpr float kBarHeight = 32.0f;
constexpr float kGap = 3.0f;
constexpr float kWidest = 26.0f;
// Where the key counter begins (it is drawn at x 398).
constexpr float kRightEdge = 392.0f;

struct BarRect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
  bool Contains(int px, int py) const {
    const float fx = static_cast<float>(px);
    const float fy = static_cast<float>(py);
    // The right and bottom edges are outside, and the gap between two buttons belongs to neither.
    return fx >= x && fx < x + w && fy >= y && fy < y + h;
  }
};

// The order here is the order on the bar from left to right: the position in this array is the
// index RectOf takes.
constexpr std::array<BarButton, 3> kButtons = {BarButton::Undo, BarButton::Restart, BarButton::Hint};
BarButton hovered = BarButton::None;

// The buttons start right of the crystal counter's icon, however wide its figures are.
BarRect RectOf(int index) {
  const std::string crystals = std::to_string(iCrystalsCollected) + " of " + std::to_string(iCrystalsTotal);
  const float iconEnd = static_cast<float>(TextWidth(crystals) + 215) + 12.0f;
  const float left = std::max(306.0f, iconEnd + 6.0f);
  // A counter text 60 wide gives left 306 and a share of 26.7, held to 26; one 100 wide gives left
  // 333 and buttons about 17.7 wide.
  const float width = std::clamp((kRightEdge - left - 2.0f * kGap) / 3.0f, 12.0f, kWidest);
  const float top = static_cast<float>(GraphicsHeight()) - kBarHeight + 4.0f;
  return {left + static_cast<float>(index) * (width + kGap), top, width, kBarHeight - 8.0f};
}

std::string TipOf(BarButton button) {
  switch (button) {
    case BarButton::Undo:
      return "UNDO (" + ActionKeyName(Action::Undo) + ")";
    case BarButton::Restart:
      return "RESTART (" + ActionKeyName(Action::Restart) + ")";
    case BarButton::Hint:
      return "HINT (" + ActionKeyName(Action::Hint) + ")";
    case BarButton::None:
      break;
  }
  return "";
}

void Line(float x1, float y1, float x2, float y2) { DrawLine(x1, y1, x2, y2); }

// An arrow back to the left.
void DrawUndoIcon(const BarRect& r) {
  const float cy = r.y + r.h / 2.0f;
  const float left = r.x + r.w * 0.22f;
  const float right = r.x + r.w * 0.78f;
  const float head = r.w * 0.22f;
  // Three passes half a pixel apart thicken the strokes.
  for (const float d : {-0.5f, 0.0f, 0.5f}) {
    Line(left, cy + d, right, cy + d);
    Line(left, cy + d, left + head, cy - head + d);
    Line(left, cy + d, left + head, cy + head + d);
  }
}

// A ring with an arrow head: round again from the start.
void DrawRestartIcon(const BarRect& r) {
  const float cx = r.x + r.w / 2.0f;
  const float cy = r.y + r.h / 2.0f;
  const float radius = std::min(r.w, r.h) * 0.3f;
  constexpr int kSegments = 12;
  constexpr float kPi = 3.14159265f;
  for (const float rr : {radius, radius - 1.0f}) {
    for (int i = 1; i < kSegments; ++i) {
      const float a0 = 2.0f * kPi * static_cast<float>(i) / kSegments;
      const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / kSegments;
      // Segments 1 to 10 are drawn, 30 degrees each and clockwise from the top, so the ring runs
      // from 30 to 330 degrees and stays open at the top for the arrow head.
      if (i + 1 == kSegments) break;
      Line(cx + rr * std::sin(a0), cy - rr * std::cos(a0), cx + rr * std::sin(a1), cy - rr * std::cos(a1));
    }
  }
  // The tip sits at 11 twelfths of the turn, exactly where the outer ring ends.
  const float tipX = cx + radius * std::sin(2.0f * kPi * 11.0f / kSegments);
  const float tipY = cy - radius * std::cos(2.0f * kPi * 11.0f / kSegments);
  Line(tipX, tipY, tipX + 4.0f, tipY - 3.0f);
  Line(tipX, tipY, tipX + 1.0f, tipY + 4.0f);
}

void DrawHintIcon(const BarRect& r) {
  SetScale(0.7f, 0.7f);
  const float width = 0.7f * static_cast<float>(TextWidth("?"));
  const float height = 0.7f * static_cast<float>(TextHeight("?"));
  DrawText("?", r.x + (r.w - width) / 2.0f, r.y + (r.h - height) / 2.0f);
  // The scale stays set for later drawing, so it has to go back to 1 here.
  SetScale(1.0f, 1.0f);
}

}  // namespace

BarButton UpdateBarButtons() {
  const BarButton before = hovered;
  hovered = BarButton::None;
  for (std::size_t i = 0; i < kButtons.size(); ++i)
    if (RectOf(static_cast<int>(i)).Contains(MouseX(), MouseY())) hovered = kButtons[i];
  // Heard on entry only, and again when the pointer goes straight from one button to another;
  // resting on a button is silent.
  if (hovered != BarButton::None && hovered != before) SoundBank.PlaySoundFX("BUTTON_HOOVER");
  // The click is asked for only while a button is hovered, so a click elsewhere is not taken here.
  if (hovered == BarButton::None || MouseHit(kMouseLeft) == 0) return BarButton::None;
  SoundBank.PlaySoundFX("BUTTON_SELECT");
  FlushMouse();
  return hovered;
}

void RenderBarButtons() {
  for (std::size_t i = 0; i < kButtons.size(); ++i) {
    const BarRect r = RectOf(static_cast<int>(i));
    const bool lit = kButtons[i] == hovered;
    SetColor(lit ? 70 : 38, lit ? 110 : 60, lit ? 190 : 118);
    DrawRect(r.x, r.y, r.w, r.h);
    SetColor(200, 215, 255);
    Line(r.x, r.y, r.x + r.w, r.y);
    Line(r.x, r.y + r.h, r.x + r.w, r.y + r.h);
    Line(r.x, r.y, r.x, r.y + r.h);
    Line(r.x + r.w, r.y, r.x + r.w, r.y + r.h);
    SetColor(255, 255, 255);
    if (kButtons[i] == BarButton::Undo) DrawUndoIcon(r);
    if (kButtons[i] == BarButton::Restart) DrawRestartIcon(r);
    if (kButtons[i] == BarButton::Hint) DrawHintIcon(r);
  }
  if (hovered == BarButton::None) return;
  // The name and key just above the bar, on a dark band.
  const std::string tip = TipOf(hovered);
  constexpr float kTipScale = 0.7f;
  const float width = kTipScale * static_cast<float>(TextWidth(tip)) + 12.0f;
  const BarRect first = RectOf(0);
  // The tip keeps the same left edge for all three buttons, 20 left of the first one, and is held
  // at least 4 from either side of the screen.
  const float x = std::clamp(first.x - 20.0f, 4.0f, static_cast<float>(GraphicsWidth()) - width - 4.0f);
  // The band is 24 high, so it ends 6 above the bar.
  const float y = static_cast<float>(GraphicsHeight()) - kBarHeight - 30.0f;
  SetColor(14, 18, 34);
  DrawRect(x, y, width, 24.0f);
  SetColor(255, 255, 255);
  SetScale(kTipScale, kTipScale);
  DrawText(tip, x + 6.0f, y + 3.0f);
  SetScale(1.0f, 1.0f);
}

void BarButtonCentre(BarButton button, int& x, int& y) {
  const auto at = std::find(kButtons.begin(), kButtons.end(), button);
  // A button that is not on the bar, such as None, gets the centre of the first one.
  const BarRect r = RectOf(at == kButtons.end() ? 0 : static_cast<int>(at - kButtons.begin()));
  x = static_cast<int>(r.x + r.w / 2.0f);
  y = static_cast<int>(r.y + r.h / 2.0f);
}

// With the stored button cleared, the next update that finds the pointer on a button counts as a
// new entry and plays the hover sound.
void ResetBarButtons() { hovered = BarButton::None; }
