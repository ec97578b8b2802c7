// The level editor's modal prompts: a level's name, a question with a few
// answers, the level's info text and the list of saved levels. Each runs its
// own frames (draw, present, read the input) until it is answered or
// cancelled; the game's quit keys and the window's close request end it and
// are reported by PromptQuitRequested.
#pragma once

#include <optional>
#include <string>
#include <vector>

// A button drawn as a framed label; clicked when the left button was pressed
// over it in this frame.
struct EditorButton {
  std::string label;
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(int mx, int my) const;
  // Draws it; lit when selected or under the mouse, dimmed when disabled.
  void Draw(bool selected = false, bool enabled = true) const;
};

// Why the character cannot be typed into a name that holds `name` so far;
// nullopt when it can.
std::optional<std::string> RefusedTypedNameCharacter(const std::string& name, char c);
// Applies typed text to a name: accepted characters are added up to the
// length limit; *refused says why the last refused one was refused.
std::string TypeIntoName(std::string name, const std::string& typed, std::string* refused);

// The name prompt; starts with `initial`. nullopt when cancelled.
std::optional<std::string> AskLevelName(const std::string& caption, const std::string& initial);
// A question with answers (each answered by its first letter or a click);
// the index of the answer, or -1 when cancelled with Esc.
int AskChoice(const std::string& question, const std::vector<std::string>& answers);
// The info text editor: the title and up to kInfoTextLines lines, shown as
// the info box shows them. Returns the new start text, nullopt when cancelled.
inline constexpr int kInfoTextLines = 8;
std::optional<std::string> AskInfoText(const std::string& startText);
// Splits a start text into the title and the lines of the editor (each
// without its closing "|"); text after the last "|" is not shown in play and
// is dropped.
std::vector<std::string> InfoTextFields(const std::string& startText);
// The start text of the fields: each non-empty field and any before it, each
// closed by "|".
std::string StartTextOfFields(const std::vector<std::string>& fields);

// The saved levels of the User Levels folder to load, rename or delete. The
// name chosen to load, nullopt when none was.
std::optional<std::string> ChooseSavedLevel(const std::string& folder);

// Whether the player quit the game inside a prompt (then handled by the editor).
bool PromptQuitRequested();
void ClearPromptQuit();
