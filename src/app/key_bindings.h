// The player's keys for play: one key per action, each key on at most one
// action. Stored in Settings.ini as KEY_<ACTION>=<key name> lines; the classic
// keys are the defaults. Gamepad buttons keep their fixed roles beside them.
#pragma once

#include <string>

enum class Action {
  WalkUp,
  WalkRight,
  WalkDown,
  WalkLeft,
  Undo,
  Redo,
  Restart,
  Hint,
  LookAround,
  Pause,
  Count
};

inline constexpr int kActionCount = static_cast<int>(Action::Count);

struct ActionInfo {
  const char* settingKey;  // KEY_...
  const char* label;       // as the controls page shows it
  int defaultKey;
};
const ActionInfo& InfoOf(Action action);
inline Action ActionAt(int index) { return static_cast<Action>(index); }

int BoundKey(Action action);
// The action on a key, Action::Count when none.
Action ActionOfKey(int key);
// Puts the action on the key. The action that had the key takes this
// action's old key, so no key serves two actions. False (nothing changes)
// for a key the game keeps for itself or cannot name.
bool BindKey(Action action, int key);
// Keys the player cannot take: left Ctrl (with X it always quits), Enter (it
// presses buttons), F11 (full screen), and keys without a name.
bool ReservedKey(int key);
void ResetKeyBindings();

// Reads the KEY_ lines of a settings file over the defaults. A line that
// names no key, a reserved key or a key already taken is ignored, with a
// line in the debug log.
void LoadKeyBindings(const std::string& settingsFile);

// Whether the action's key (or its gamepad button) is held; a hit of it
// since the last query (reading takes it).
bool ActionDown(Action action);
bool ActionHit(Action action);
// The player's key for an action as the player reads it ("Esc", "Backspace", "Y").
std::string ActionKeyName(Action action);
