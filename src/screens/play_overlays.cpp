#include "screens/play_overlays.h"

#include <algorithm>
#include <array>

#include "media/sprite_bank.h"
#include "media/star_dust.h"
#include "platform/platform.h"
#include "screens/menu_button.h"
#include "screens/test_state.h"

namespace {

constexpr std::array<OverlayButton, 1> kInfoButtons = {{{"CONTINUE", 525.0f, kContinueSlot}}};
constexpr std::array<OverlayButton, 5> kPauseButtons = {{
    {"RESTART LEVEL", 200.0f, kRestartSlot},
    {"QUIT TO MENU", 250.0f, kQuitSlot},
    {"HINT", 300.0f, kHintSlot},
    {"RETURN TO GAME", 350.0f, kReturnSlot},
    {"WATCH SOLUTION", 400.0f, kPauseWatchSlot},
}};
constexpr std::array<OverlayButton, 3> kCompletedButtons = {{
    {"NEXT LEVEL", 380.0f, kNextLevelSlot},
    {"WATCH SOLUTION", 450.0f, kCompletedWatchSlot},
    {"CONTINUE", 525.0f, kContinueSlot},
}};

// The status bar's top edge: overlays dim what lies above it.
constexpr float kStatusBarHeight = 33.0f;
// The pause panel: the title above the buttons, the key help below them.
constexpr float kPausePanelTop = 30.0f;
constexpr float kPausePanelBottom = 510.0f;
constexpr float kPausePanelMinWidth = 380.0f;
constexpr float kHelpLineScale = 0.8f;
// Info lines run from here down to a little above the CONTINUE button.
constexpr float kInfoTop = 50.0f;
constexpr float kInfoSpacing = 30.0f;
constexpr float kInfoBottom = 498.0f;
constexpr float kPanelPadding = 12.0f;
// Star images are drawn centred: a sparkle this close to the rim would stick out.
constexpr float kSparkleMargin = 14.0f;

float CentreX() { return static_cast<float>(GraphicsWidth() / 2); }

// The info box's lines as drawn: each line's closing "|" is a separator.
std::array<std::string, kInfoLines> InfoTexts() {
  std::array<std::string, kInfoLines> texts;
  for (int i = 0; i < kInfoLines; ++i) {
    std::string line = strInfoLines[i];
    if (!line.empty() && line.back() == '|') line.pop_back();
    texts[i] = line;
  }
  return texts;
}

}  // namespace

PlayOverlay ShownOverlay() {
  if (iPaused >= 1) return PlayOverlay::Paused;
  if (iLevelCompleted != 0) return PlayOverlay::Completed;
  if (iShowInfo != 0) return PlayOverlay::Info;
  return PlayOverlay::None;
}

std::span<const OverlayButton> OverlayButtons(PlayOverlay overlay) {
  switch (overlay) {
    case PlayOverlay::Info:
      return kInfoButtons;
    case PlayOverlay::Paused:
      return kPauseButtons;
    case PlayOverlay::Completed:
      return kCompletedButtons;
    case PlayOverlay::None:
      break;
  }
  return {};
}

int UpdateOverlayButtons(PlayOverlay overlay) {
  int clicked = -1;
  for (const OverlayButton& button : OverlayButtons(overlay)) {
    // A click presses one button (the widget drops it once used), so later
    // buttons still update their hover state but see no click.
    if (MenuButton.Update(CentreX(), button.y, button.slot) == 2) clicked = button.slot;
  }
  return clicked;
}

void RenderOverlayButtons(PlayOverlay overlay) {
  for (const OverlayButton& button : OverlayButtons(overlay))
    MenuButton.Render(button.label, CentreX(), button.y, button.slot);
}

PanelRect OverlayPanel(PlayOverlay overlay) {
  const float w = static_cast<float>(GraphicsWidth());
  const float h = static_cast<float>(GraphicsHeight());
  if (overlay == PlayOverlay::Paused) {
    const float help = kHelpLineScale * static_cast<float>(TextWidth(PauseHelpLine())) + 2.0f * kPanelPadding;
    const float width = std::min(w - 20.0f, std::max(kPausePanelMinWidth, help));
    return {CentreX() - width / 2.0f, kPausePanelTop, width, kPausePanelBottom - kPausePanelTop};
  }
  if (overlay == PlayOverlay::Info) {
    // As wide as its widest line (and its button), so the level shows beside it.
    const TSPRITE* button = SpriteBank.GetSprite(MenuButton.strImage_Idle);
    float widest = button != nullptr ? static_cast<float>(ImageWidth(button->Image)) : 0.0f;
    for (const std::string& line : InfoTexts())
      widest = std::max(widest, static_cast<float>(TextWidth(line)));
    const float width = std::min(w - 80.0f, widest + 4.0f * kPanelPadding);
    return {CentreX() - width / 2.0f, 40.0f, width, h - 80.0f};
  }
  return {40.0f, 40.0f, w - 80.0f, h - 80.0f};
}

void DimLevel() {
  SetColor(0, 0, 0);
  SetAlpha(0.6f);
  DrawRect(0.0f, 0.0f, static_cast<float>(GraphicsWidth()),
           static_cast<float>(GraphicsHeight()) - kStatusBarHeight);
  SetAlpha(1.0f);
  SetColor(255, 255, 255);
}

void DrawPanel(const PanelRect& panel) {
  SetColor(18, 24, 44);
  SetAlpha(1.0f);
  DrawRect(panel.x, panel.y, panel.width, panel.height);
  SetColor(150, 180, 230);
  const float right = panel.x + panel.width;
  const float bottom = panel.y + panel.height;
  DrawLine(panel.x, panel.y, right, panel.y);
  DrawLine(panel.x, bottom, right, bottom);
  DrawLine(panel.x, panel.y, panel.x, bottom);
  DrawLine(right, panel.y, right, bottom);
  SetColor(255, 255, 255);
}

void RenderInfoLines() {
  const PanelRect panel = OverlayPanel(PlayOverlay::Info);
  const std::array<std::string, kInfoLines> texts = InfoTexts();
  int last = -1;
  for (int i = 0; i < kInfoLines; ++i)
    if (!texts[i].empty()) last = i;
  if (last < 0) return;
  // A long text is drawn smaller so that all of it stays above the button.
  const float needed = kInfoSpacing * static_cast<float>(last) + static_cast<float>(TextHeight("Ag"));
  const float fit = std::min(1.0f, (kInfoBottom - kInfoTop) / needed);
  const float maxWidth = panel.width - 2.0f * kPanelPadding;
  for (int i = 0; i <= last; ++i) {
    if (texts[i].empty()) continue;
    const float width = static_cast<float>(TextWidth(texts[i]));
    const float scale = std::min(fit, width > 0.0f ? maxWidth / width : fit);
    SetColor(255, 255, i == 0 ? 100 : 255);
    SetScale(scale, scale);
    DrawText(texts[i], CentreX() - scale * width / 2.0f,
             kInfoTop + fit * kInfoSpacing * static_cast<float>(i));
  }
  SetScale(1.0f, 1.0f);
  SetColor(255, 255, 255);
}

void RenderCompletionFigures(std::span<const CompletionFigure> figures, float firstY, float spacing) {
  const PanelRect panel = OverlayPanel(PlayOverlay::Completed);
  const float labelX = panel.x + 10.0f;
  // Every label's dots run on to the longest label's end; the values are
  // right-aligned one gap beyond it.
  int labelWidth = 0;
  int valueWidth = 0;
  for (const CompletionFigure& figure : figures) {
    labelWidth = std::max(labelWidth, TextWidth(figure.label));
    valueWidth = std::max(valueWidth, TextWidth(figure.value));
  }
  const float rightEdge = std::min(panel.x + panel.width - kPanelPadding,
                                   labelX + static_cast<float>(labelWidth + valueWidth) + 24.0f);
  float y = firstY;
  for (const CompletionFigure& figure : figures) {
    std::string label = figure.label;
    while (TextWidth(label + " .") <= labelWidth) label += " .";
    // In a narrow panel the dots give way to the value.
    const float valueX = rightEdge - static_cast<float>(TextWidth(figure.value));
    while (label.size() > 2 && label.ends_with(" .") &&
           labelX + static_cast<float>(TextWidth(label)) + 12.0f > valueX)
      label.resize(label.size() - 2);
    DrawText(label, labelX, y);
    DrawText(figure.value, rightEdge - static_cast<float>(TextWidth(figure.value)), y);
    y += spacing;
  }
}

void RenderStarDustInside(const PanelRect& panel) {
  const float camX = static_cast<float>(SpriteBank.CamX);
  const float camY = static_cast<float>(SpriteBank.CamY);
  for (const TPARTICLE& particle : liStarDust) {
    if (!panel.Contains(particle.fXPos + camX, particle.fYPos + camY, kSparkleMargin)) continue;
    SetAlpha(particle.fAlpha);
    SetRotation(particle.fRotation);
    SpriteBank.QDraw2(particle.strImageID, particle.fXPos, particle.fYPos, 0);
  }
  SetRotation(0.0f);
  SetAlpha(1.0f);
}

void SparklePoint(const PanelRect& panel, float& x, float& y) {
  const int margin = static_cast<int>(kSparkleMargin) + 20;
  y = static_cast<float>(
      Rand(static_cast<int>(panel.y) + margin, static_cast<int>(panel.y + panel.height) - margin));
  x = static_cast<float>(
      Rand(static_cast<int>(panel.x) + margin, static_cast<int>(panel.x + panel.width) - margin));
  // Particles are drawn relative to the camera; this point is on the screen.
  x -= static_cast<float>(SpriteBank.CamX);
  y -= static_cast<float>(SpriteBank.CamY);
}
