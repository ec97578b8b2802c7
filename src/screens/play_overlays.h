// The three overlays of level play: the info box, the pause menu and the
// completion screen. Each has one table of buttons that the update walks to
// hit-test and the drawing walks to draw, so the two never disagree; each dims
// the whole level behind it and keeps its text and buttons on its own panel.
#pragma once

#include <span>
#include <string>

// Button slots of level play.
inline constexpr int kContinueSlot = 0;
inline constexpr int kRestartSlot = 1;
inline constexpr int kQuitSlot = 2;
inline constexpr int kReturnSlot = 3;
inline constexpr int kHintSlot = 4;
inline constexpr int kPauseWatchSlot = 5;
inline constexpr int kCompletedWatchSlot = 6;
inline constexpr int kNextLevelSlot = 7;
inline constexpr int kWatchBestSlot = 8;
inline constexpr int kMenuSlot = 15;

// A button of an overlay, centred on the screen's middle column at height y.
struct OverlayButton {
  const char* label;
  float y;
  int slot;
};

enum class PlayOverlay { None, Info, Paused, Completed };

// The overlay the play state shows now (pause wins over the other two, as its
// input does).
PlayOverlay ShownOverlay();
// The overlay's buttons in the order the update visits them (top to bottom,
// the order the keyboard focus moves in).
std::span<const OverlayButton> OverlayButtons(PlayOverlay overlay);
// Updates every button of the overlay in table order; the slot clicked or
// pressed by key, -1 none.
int UpdateOverlayButtons(PlayOverlay overlay);
void RenderOverlayButtons(PlayOverlay overlay);

struct PanelRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  bool Contains(float px, float py, float margin = 0.0f) const {
    return px >= x + margin && px <= x + width - margin && py >= y + margin && py <= y + height - margin;
  }
};

// Where the overlay's panel lies on the screen.
PanelRect OverlayPanel(PlayOverlay overlay);
// Darkens everything drawn so far: the level, its effects and the top bar.
void DimLevel();
// An opaque dark panel with a light rim.
void DrawPanel(const PanelRect& panel);

// The info box's lines, sized to fit between the panel's top and its button.
void RenderInfoLines();

// The completion screen's figures: labels on the left, values right-aligned in
// one column, so every number lines up.
struct CompletionFigure {
  std::string label;
  std::string value;
};
void RenderCompletionFigures(std::span<const CompletionFigure> figures, float firstY, float spacing);

// The star dust that lies inside the panel (on screen), drawn over it.
void RenderStarDustInside(const PanelRect& panel);
// A point for a completion sparkle: inside the panel, clear of its edges and
// of the title, in screen pixels.
void SparklePoint(const PanelRect& panel, float& x, float& y);
