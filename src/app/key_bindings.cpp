/*
 * Keeps the key of each action in one table, which rebinding, loading and the input queries share.
 * Loading starts from the defaults and puts each accepted line through BindKey, whose swap keeps
 * the keys distinct. The queries try the player's key and the pad codes of the same action, so
 * kActions and kPadKeys must keep their rows in the order of Action.
 */
#include "app/key_bindings.h"

#include <array>

#include "app/settings.h"
#include "platform/common/key_names.h"
#include "platform/platform.h"

namespace {

constexpr ActionInfo kActions[kActionCount] = {
    {"KEY_WALK_UP", "WALK UP", vk::Up},
    {"KEY_WALK_RIGHT", "WALK RIGHT", vk::Right},
    {"KEY_WALK_DOWN", "WALK DOWN", vk::Down},
    {"KEY_WALK_LEFT", "WALK LEFT", vk::Left},
    {"KEY_UNDO", "UNDO", vk::Backspace},
    {"KEY_REDO", "REDO", 'Y'},
    {"KEY_RESTART", "RESTART", 'R'},
    {"KEY_HINT", "HINT", 'H'},
    {"KEY_LOOK_AROUND", "LOOK AROUND", vk::RightShift},
    {"KEY_PAUSE", "PAUSE", vk::Escape},
};

// The gamepad's buttons for each action (0 ends a list).
constexpr std::array<std::array<int, 2>, kActionCount> kPadKeys = {{
    {vk::PadDPadUp, vk::PadStickUp},
    {vk::PadDPadRight, vk::PadStickRight},
    {vk::PadDPadDown, vk::PadStickDown},
    {vk::PadDPadLeft, vk::PadStickLeft},
    {vk::PadB, 0},
    {vk::PadY, 0},
    {vk::PadBack, 0},
    {vk::PadX, 0},
    {0, 0},
    {vk::PadStart, 0},
}};

constexpr int kF11 = vk::F1 + 10;

std::array<int, kActionCount> bound = [] {
  std::array<int, kActionCount> keys{};
  for (int i = 0; i < kActionCount; ++i) keys[i] = kActions[i].defaultKey;
  return keys;
}();

int Index(Action action) { return static_cast<int>(action); }

}  // namespace

const ActionInfo& InfoOf(Action action) { return kActions[Index(action)]; }

int BoundKey(Action action) { return bound[Index(action)]; }

// Action::Count is one past the last row, so a caller must rule it out before using the answer as
// an index.
Action ActionOfKey(int key) {
  for (int i = 0; i < kActionCount; ++i)
    if (bound[i] == key) return ActionAt(i);
  return Action::Count;
}

bool ReservedKey(int key) {
  return key == vk::LeftCtrl || key == vk::Enter || key == kF11 || KeyName(key).empty();
}

bool BindKey(Action action, int key) {
  if (ReservedKey(key)) return false;
  const Action holder = ActionOfKey(key);
  // The holder must take the old key before the next line overwrites it. From the defaults,
  // putting Undo on Y moves Redo to Backspace.
  if (holder != Action::Count && holder != action) bound[Index(holder)] = bound[Index(action)];
  bound[Index(action)] = key;
  return true;
}

void ResetKeyBindings() {
  for (int i = 0; i < kActionCount; ++i) bound[i] = kActions[i].defaultKey;
}

void LoadKeyBindings(const std::string& settingsFile) {
  ResetKeyBindings();
  // Marks the actions whose own line was accepted; a key held only by default or through a swap
  // can still be taken. With KEY_UNDO=Y and KEY_REDO=Y, Undo gets Y, then the second line is
  // refused and Redo stays on Backspace.
  std::array<bool, kActionCount> set{};
  for (int i = 0; i < kActionCount; ++i) {
    const std::string name = ReadSettingString(settingsFile, kActions[i].settingKey);
    if (name.empty()) continue;
    const int key = KeyFromName(name);
    const Action holder = ActionOfKey(key);
    // A key that an earlier line took stays there: no two actions on one key.
    const bool taken = holder != Action::Count && holder != ActionAt(i) && set[Index(holder)];
    if (key == 0 || ReservedKey(key) || taken) {
      DebugLog(std::string("Ignoring setting ") + kActions[i].settingKey + "=" + name +
               (taken ? ": the key is taken" : ": not a key the game can use"));
      continue;
    }
    BindKey(ActionAt(i), key);
    set[i] = true;
  }
}

bool ActionDown(Action action) {
  if (KeyDown(BoundKey(action))) return true;
  for (const int pad : kPadKeys[Index(action)])
    if (pad != 0 && KeyDown(pad)) return true;
  return false;
}

bool ActionHit(Action action) {
  // Reading a hit uses it up, so every source is read even after one has hit; stopping early would
  // leave a pad hit to fire on the next query.
  bool hit = KeyHit(BoundKey(action)) != 0;
  for (const int pad : kPadKeys[Index(action)])
    if (pad != 0) hit = KeyHit(pad) != 0 || hit;
  return hit;
}

std::string ActionKeyName(Action action) {
  // Shown as on the keyboard's cap; stored under SDL's name.
  const int key = BoundKey(action);
  return key == vk::Escape ? "Esc" : KeyName(key);
}
