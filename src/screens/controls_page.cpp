/*
 * Runs the page in two states held by one variable: `waiting` names the action that is to get a
 * key, or is Action::Count while the list is in use. Choosing an action's button starts the wait;
 * from the next frame on UpdateControlsPage hands over to TakeKey and updates no button until a
 * key or a click ends it. Changes go to the live bindings first and are then stored as options.
 * Update and render must use the same places and slots for a button.
 */
#include "screens/controls_page.h"

#include <string>

#include "app/key_bindings.h"
#include "platform/common/key_names.h"
#include "platform/platform.h"
#include "screens/game_options.h"
#include "screens/menu_button.h"

namespace {

// Two columns of five actions, then three buttons down the middle; every
// button at a place the other pages leave free of their own.
constexpr float kColumnOffset = 200.0f;
constexpr float kFirstRow = 150.0f;
constexpr float kRowStep = 45.0f;
constexpr int kRowsPerColumn = 5;
constexpr float kSpeedY = 400.0f;
constexpr float kResetY = 450.0f;
constexpr float kBackY = 500.0f;
constexpr float kActionButtonScale = 0.9f;
constexpr float kActionScale = 0.7f;
// An action's slot is 20 plus its index, so ten actions take 20 to 29 and stay below the speed
// button's 31.
constexpr int kFirstActionSlot = 20;
constexpr int kSpeedSlot = 31;
constexpr int kResetSlot = 32;
constexpr int kBackSlot = 0;

// The action waiting for its key, Action::Count when none.
Action waiting = Action::Count;

float CentreX() { return static_cast<float>(GraphicsWidth() / 2); }

// Indexes 0 to 4 fill the left column and 5 to 9 the right. Index 7 is in row 7 % 5 = 2, at y =
// 150 + 2 * 45 = 240.
void ActionPlace(int index, float& x, float& y) {
  x = CentreX() + (index < kRowsPerColumn ? -kColumnOffset : kColumnOffset);
  y = kFirstRow + kRowStep * static_cast<float>(index % kRowsPerColumn);
}

// Stores every action, not just the one chosen, because a swap changes two.
void StoreBindings() {
  for (int i = 0; i < kActionCount; ++i)
    StoreOption(InfoOf(ActionAt(i)).settingKey, KeyName(BoundKey(ActionAt(i))));
}

void TakeKey() {
  const std::vector<int> hits = KeyHitsInOrder();
  bool clicked = false;
  // MouseHit stands before the || so that it is called for all three buttons, even after one has
  // been found.
  for (const int button : {kMouseLeft, kMouseRight, kMouseMiddle}) clicked = MouseHit(button) != 0 || clicked;
  if (hits.empty() && !clicked) return;
  FlushKeys();
  FlushMouse();
  const Action action = waiting;
  // Cleared before the key is judged, so a refused key ends the wait as well.
  waiting = Action::Count;
  // A click wins over a key of the same frame. Without a click hits cannot be empty here, because
  // of the early return above, so front() is valid.
  if (clicked || hits.front() == vk::Escape) return;
  // A key the game keeps for itself (left Ctrl, Enter, F11) leaves the action as it was.
  if (BindKey(action, hits.front())) StoreBindings();
}

}  // namespace

bool ControlsWaitingForKey() { return waiting != Action::Count; }

void ResetControlsPage() { waiting = Action::Count; }

bool UpdateControlsPage() {
  if (ControlsWaitingForKey()) {
    TakeKey();
    return true;
  }
  bool stay = true;
  for (int i = 0; i < kActionCount; ++i) {
    float x = 0.0f;
    float y = 0.0f;
    ActionPlace(i, x, y);
    if (MenuButton.Update(x, y, kFirstActionSlot + i) == 2) {
      waiting = ActionAt(i);
      // Drops keys pressed before the choice, so that only a later one is taken.
      FlushKeys();
    }
  }
  if (MenuButton.Update(CentreX(), kSpeedY, kSpeedSlot) == 2) {
    iFastWalk = iFastWalk != 0 ? 0 : 1;
    StoreOption(kWalkSpeedKey, iFastWalk != 0 ? "FAST" : "NORMAL");
  }
  if (MenuButton.Update(CentreX(), kResetY, kResetSlot) == 2) {
    ResetKeyBindings();
    StoreBindings();
  }
  if (MenuButton.Update(CentreX(), kBackY, kBackSlot) == 2) stay = false;
  return stay;
}

void RenderControlsPage() {
  for (int i = 0; i < kActionCount; ++i) {
    const Action action = ActionAt(i);
    float x = 0.0f;
    float y = 0.0f;
    ActionPlace(i, x, y);
    const std::string key = action == waiting ? "press a key" : ActionKeyName(action);
    const std::string label = std::string(InfoOf(action).label) + ": " + key;
    // A smaller button with its caption centred at the caption's own scale.
    SetScale(kActionButtonScale, kActionButtonScale);
    MenuButton.Render("", x, y, kFirstActionSlot + i);
    SetScale(kActionScale, kActionScale);
    // The width is scaled before it is halved: a caption 200 wide starts 0.7 * 200 / 2 = 70 left
    // of x.
    DrawText(label, x - kActionScale * static_cast<float>(TextWidth(label)) / 2.0f,
             y - kActionScale * static_cast<float>(TextHeight(label)) / 2.0f);
    SetScale(1.0f, 1.0f);
  }
  MenuButton.Render(std::string("WALK SPEED ") + (iFastWalk != 0 ? "FAST" : "NORMAL"), CentreX(), kSpeedY,
                    kSpeedSlot);
  MenuButton.Render("RESET TO DEFAULTS", CentreX(), kResetY, kResetSlot);
  MenuButton.Render("BACK", CentreX(), kBackY, kBackSlot);
  if (ControlsWaitingForKey()) {
    const std::string prompt = std::string("Press a key for ") + InfoOf(waiting).label + " (Esc cancels)";
    SetScale(0.8f, 0.8f);
    DrawText(prompt, CentreX() - 0.8f * static_cast<float>(TextWidth(prompt)) / 2.0f, 540.0f);
    SetScale(1.0f, 1.0f);
  }
}
