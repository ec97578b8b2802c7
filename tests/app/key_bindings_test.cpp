/*
 * Tests how actions are bound to keys: the defaults, rebinding with its swaps and refusals,
 * loading from settings lines, key names, and the input that reaches an action. The bindings are
 * shared state that outlives a test, so the fixture resets them before and after each one. After
 * most changes ExpectOneKeyEach checks that no action lost its key and no key serves two actions.
 */
#include "app/key_bindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/common/key_names.h"
#include "support/headless_fixture.h"

namespace {

class KeyBindingsTest : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    // Logged() searches the debug lines that the backend collects, so logging has to be on.
    EnableDebugLog(true);
    ResetKeyBindings();
  }
  void TearDown() override {
    ResetKeyBindings();
    HeadlessFixture::TearDown();
  }
  // No key serves two actions, and every action has one.
  void ExpectOneKeyEach() {
    // A set drops duplicates: two actions on one key would leave it smaller than kActionCount. Key
    // 0 stands for no key and is refused separately.
    std::set<int> keys;
    for (int i = 0; i < kActionCount; ++i) {
      EXPECT_NE(BoundKey(ActionAt(i)), 0);
      keys.insert(BoundKey(ActionAt(i)));
    }
    EXPECT_EQ(keys.size(), static_cast<std::size_t>(kActionCount));
  }
  // Searches every line logged so far in the test, not just the newest, so the text looked for has
  // to be unique to its case.
  bool Logged(const std::string& part) {
    const auto& lines = backend().DebugLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
  }
  TempDir dir;
};

TEST_F(KeyBindingsTest, TheClassicKeysAreTheDefaults) {
  const std::pair<Action, int> defaults[] = {
      {Action::WalkUp, vk::Up},
      {Action::WalkRight, vk::Right},
      {Action::WalkDown, vk::Down},
      {Action::WalkLeft, vk::Left},
      {Action::Undo, vk::Backspace},
      {Action::Redo, 'Y'},
      {Action::Restart, 'R'},
      {Action::Hint, 'H'},
      {Action::LookAround, vk::RightShift},
      {Action::Pause, vk::Escape},
  };
  for (const auto& [action, key] : defaults) EXPECT_EQ(BoundKey(action), key) << InfoOf(action).label;
  ExpectOneKeyEach();
}

TEST_F(KeyBindingsTest, RebindingSwapsRefusesAndResets) {
  // When taken is false, BindKey must refuse the key and the action must keep the one it had.
  struct Case {
    const char* name;
    Action action;
    int key;
    bool taken;
    Action swappedWith;  // the action that gets the old key, Count when none
  };
  const Case cases[] = {
      {"a free key", Action::WalkUp, 'W', true, Action::Count},
      {"a key another action has swaps", Action::Undo, 'R', true, Action::Restart},
      {"walking keys swap among themselves", Action::WalkLeft, vk::Right, true, Action::WalkRight},
      {"its own key changes nothing", Action::Hint, 'H', true, Action::Count},
      {"left Ctrl quits with X: kept", Action::Redo, vk::LeftCtrl, false, Action::Count},
      {"Enter presses buttons: kept", Action::Pause, vk::Enter, false, Action::Count},
      {"a key without a name", Action::Pause, 250, false, Action::Count},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the defaults, so the old key is known and no swap of an earlier case
    // carries over.
    ResetKeyBindings();
    const int old = BoundKey(c.action);
    EXPECT_EQ(BindKey(c.action, c.key), c.taken);
    EXPECT_EQ(BoundKey(c.action), c.taken ? c.key : old);
    // The other action receives the key given up: binding Undo to R leaves Restart with Backspace,
    // so both can still be reached.
    if (c.swappedWith != Action::Count) {
      EXPECT_EQ(BoundKey(c.swappedWith), old);
    }
    ExpectOneKeyEach();
    ResetKeyBindings();
    EXPECT_EQ(BoundKey(c.action), InfoOf(c.action).defaultKey) << "reset to defaults";
  }
}

TEST_F(KeyBindingsTest, SettingsLinesBindAndBadOnesAreIgnoredWithADebugLine) {
  // The action is the one whose key is checked, not always the one the line names: KEY_UNDO=Up is
  // checked on WalkUp, which receives Backspace in the swap.
  struct Case {
    const char* name;
    const char* content;
    Action action;
    int key;
    const char* ignored;  // the ignored setting's line, or nullptr
  };
  // A key that an earlier line of the same file assigned is refused to a later one, while a key
  // held only by default is swapped. So after KEY_WALK_UP=W the line KEY_UNDO=W is ignored, but
  // KEY_UNDO=Up alone succeeds.
  const Case cases[] = {
      {"a letter", "KEY_WALK_UP=W\r\n", Action::WalkUp, 'W', nullptr},
      {"a named key", "KEY_UNDO=Delete\r\n", Action::Undo, vk::Delete, nullptr},
      {"a key with a space in its name", "KEY_LOOK_AROUND=Left Shift\r\n", Action::LookAround, vk::LeftShift,
       nullptr},
      {"a function key", "KEY_HINT=F2\r\n", Action::Hint, vk::F1 + 1, nullptr},
      {"names are exact", "KEY_HINT=f2\r\n", Action::Hint, 'H', "KEY_HINT=f2"},
      {"no such key", "KEY_REDO=Banana\r\n", Action::Redo, 'Y', "KEY_REDO=Banana"},
      {"a reserved key", "KEY_PAUSE=Left Ctrl\r\n", Action::Pause, vk::Escape, "KEY_PAUSE=Left Ctrl"},
      {"a key taken by an earlier line", "KEY_WALK_UP=W\r\nKEY_UNDO=W\r\n", Action::Undo, vk::Backspace,
       "KEY_UNDO=W"},
      {"a default key taken from its action swaps", "KEY_UNDO=Up\r\n", Action::WalkUp, vk::Backspace,
       nullptr},
      {"an empty value keeps the default", "KEY_RESTART=\r\n", Action::Restart, 'R', nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The index of the case goes into the name, which gives each case a file of its own.
    const std::string file = dir.File(std::string("Settings-") + std::to_string(&c - cases) + ".ini");
    WriteWholeFile(file, c.content);
    // Nothing is reset between the cases, so loading has to start from the defaults itself: the F2
    // case binds Hint to F2, and the next one expects H again.
    LoadKeyBindings(file);
    EXPECT_EQ(BoundKey(c.action), c.key);
    ExpectOneKeyEach();
    if (c.ignored != nullptr) {
      EXPECT_TRUE(Logged(std::string("Ignoring setting ") + c.ignored));
    }
  }
}

TEST_F(KeyBindingsTest, EveryDefaultKeyHasANameThatReadsBack) {
  for (int i = 0; i < kActionCount; ++i) {
    // A default key without a name would fail here, since an empty name reads back as 0.
    const int key = InfoOf(ActionAt(i)).defaultKey;
    EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
  }
  for (int key = 1; key < vk::KeyCount; ++key) {
    const std::string name = KeyName(key);
    // Not every code has a name; those without one are skipped, but a name given to two codes
    // would fail for one of them.
    if (!name.empty()) {
      EXPECT_EQ(KeyFromName(name), key) << name;
    }
  }
  EXPECT_EQ(KeyFromName(""), 0);
  EXPECT_EQ(KeyFromName("a"), 0) << "letters are upper case";
}

TEST_F(KeyBindingsTest, ActionsFollowTheirKeyAndKeepTheirPadButton) {
  BindKey(Action::Undo, 'U');
  backend().TapKey(vk::Backspace);
  EXPECT_FALSE(ActionHit(Action::Undo)) << "the old key no longer undoes";
  backend().TapKey('U');
  EXPECT_TRUE(ActionHit(Action::Undo));
  backend().TapKey(vk::PadB);
  EXPECT_TRUE(ActionHit(Action::Undo)) << "the pad's B still undoes";
  BindKey(Action::WalkUp, 'W');
  // Held down rather than tapped, because ActionDown asks whether the key is down now; it is
  // released below so that the press does not stay on.
  backend().PressKey(vk::PadDPadUp);
  EXPECT_TRUE(ActionDown(Action::WalkUp)) << "the d-pad walks whatever the keys";
  backend().ReleaseKey(vk::PadDPadUp);
}

}  // namespace
