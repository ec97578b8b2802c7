/*
 * Asks the editor's questions in loops of their own: each prompt keeps the thread, reading input
 * and drawing between BeginPromptFrame and EndPromptFrame until it has an answer. Quitting gives
 * the caller the same result as a cancel, so the shared quitInPrompt is what tells the two apart,
 * for a prompt that opened another as well as for the editor. The rules for typed names and the
 * splitting and joining of the info text are plain functions that neither read input nor draw.
 */
#include "screens/editor_prompts.h"

#include <algorithm>

#include "files/file_io.h"
#include "files/file_ops.h"
#include "levels/level_name.h"
#include "levels/level_text.h"
#include "media/pointer.h"
#include "media/sprite_bank.h"
#include "platform/platform.h"

namespace {

// Stays set after the prompt has returned, so that nested prompts can end one after the other.
bool quitInPrompt = false;

// How long a refusal stays under the name, in frames.
constexpr int kRefusalFrames = 150;

// Starts a prompt frame: false when the player quit (left Ctrl + X or the
// window's close), which ends every prompt.
bool BeginPromptFrame() {
  if ((KeyDown(vk::LeftCtrl) && KeyDown('X')) || AppTerminate() || QuitSignalled()) {
    quitInPrompt = true;
    FlushKeys();
    return false;
  }
  SpriteBank.QDraw("BACKGROUND", static_cast<float>(GraphicsWidth() / 2),
                   static_cast<float>(GraphicsHeight() / 2), 0);
  return true;
}

// The pointer too: a prompt's buttons are clicked.
void EndPromptFrame() {
  DrawPointer();
  Flip(kFlipVSync);
}

void DrawCentred(const std::string& text, float y, float scale = 1.0f) {
  SetScale(scale, scale);
  // TextWidth is taken as the unscaled width, hence the factor: at scale 0.5 a text 300 wide
  // starts 75 left of the middle.
  DrawText(text, static_cast<float>(GraphicsWidth() / 2) - scale * static_cast<float>(TextWidth(text)) / 2.0f,
           y);
  SetScale(1.0f, 1.0f);
}

void DrawRefusal(const std::string& text, float y) {
  SetColor(255, 120, 100);
  DrawCentred(text, y, 0.7f);
  SetColor(255, 255, 255);
}

bool Clicked(const EditorButton& button, bool click) { return click && button.Contains(MouseX(), MouseY()); }

// A row of buttons centred at y.
std::vector<EditorButton> ButtonRow(const std::vector<std::string>& labels, float y) {
  constexpr float kWidth = 150.0f;
  constexpr float kGap = 20.0f;
  // Two buttons need 2 * 150 + 20 = 320, so the row starts 160 left of the middle. There must be
  // at least one label, as size() - 1 is unsigned and would wrap round for none.
  const float total =
      static_cast<float>(labels.size()) * kWidth + static_cast<float>(labels.size() - 1) * kGap;
  float x = static_cast<float>(GraphicsWidth() / 2) - total / 2.0f;
  std::vector<EditorButton> row;
  for (const std::string& label : labels) {
    row.push_back(EditorButton{label, x, y, kWidth, 34.0f});
    x += kWidth + kGap;
  }
  return row;
}

// Typed letters of a prompt that is answered by keys.
int FirstLetterAnswer(const std::vector<std::string>& answers) {
  // The earliest key that fits an answer wins, and of two answers with the same first letter the
  // one listed first. Letters are compared as capitals; the cast is there because toupper must not
  // be given a negative char.
  for (const int key : KeyHitsInOrder()) {
    for (std::size_t i = 0; i < answers.size(); ++i)
      if (!answers[i].empty() && key == std::toupper(static_cast<unsigned char>(answers[i][0])))
        return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

bool EditorButton::Contains(int mx, int my) const {
  // The left and top edges belong to the button, the right and bottom ones do not: at x 100 and
  // 150 wide it takes 100 to 249. Buttons that touch thus never share a point.
  return static_cast<float>(mx) >= x && static_cast<float>(mx) < x + width && static_cast<float>(my) >= y &&
         static_cast<float>(my) < y + height;
}

void EditorButton::Draw(bool selected, bool enabled) const {
  const bool hover = enabled && Contains(MouseX(), MouseY());
  // Colour and alpha are put back at the end, so the caller's drawing goes on unchanged; the scale
  // is not kept but left at 1.
  const Rgb previous = GetColor();
  const float previousAlpha = GetAlpha();
  SetColor(0, 0, 0);
  SetAlpha(0.55f);
  DrawRect(x, y, width, height);
  SetAlpha(1.0f);
  if (selected) {
    SetColor(255, 220, 60);
  } else if (hover) {
    SetColor(255, 255, 255);
  } else {
    SetColor(150, 150, 150);
  }
  DrawLine(x, y, x + width, y);
  DrawLine(x, y + height, x + width, y + height);
  DrawLine(x, y, x, y + height);
  DrawLine(x + width, y, x + width, y + height);
  // Set after the frame is drawn, so only the label of a disabled button fades.
  if (!enabled) SetAlpha(0.4f);
  SetColor(255, 255, 255);
  // The label shrinks to fit the button.
  const float textWidth = static_cast<float>(TextWidth(label));
  const float textHeight = static_cast<float>(TextHeight(label));
  // The smallest of three limits wins. A label 300 wide and 20 high on a button of 150 by 34 gets
  // min(0.7, 142 / 300, 30 / 20), about 0.47. The max with 1 keeps an empty label from dividing by
  // zero.
  const float scale = std::min(
      {0.7f, (width - 8.0f) / std::max(1.0f, textWidth), (height - 4.0f) / std::max(1.0f, textHeight)});
  SetScale(scale, scale);
  DrawText(label, x + (width - scale * textWidth) / 2.0f, y + (height - scale * textHeight) / 2.0f);
  SetScale(1.0f, 1.0f);
  SetColor(previous.r, previous.g, previous.b);
  SetAlpha(previousAlpha);
}

std::optional<std::string> RefusedTypedNameCharacter(const std::string& name, char c) {
  if (auto why = RefusedNameCharacter(c)) return why;
  // name is the text before c, so an empty name means that c would come first; further on, dots
  // and blanks pass these two rules.
  if (name.empty() && c == '.') return "a name cannot start with '.'";
  if (name.empty() && c == ' ') return "a name cannot start with a blank";
  // The size is counted in bytes and before c is added, so the name may reach the limit but not
  // pass it.
  if (name.size() >= static_cast<std::size_t>(kMaxLevelNameLength))
    return "a name has at most " + std::to_string(kMaxLevelNameLength) + " characters";
  return std::nullopt;
}

// Refused characters are left out and the rest is still typed: if '/' is refused, "a/b" adds "ab".
// *refused holds the last reason and is not touched when everything was accepted, so the caller
// has to pass it in empty.
std::string TypeIntoName(std::string name, const std::string& typed, std::string* refused) {
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    if (auto why = RefusedTypedNameCharacter(name, c)) {
      if (refused != nullptr) *refused = *why;
      // The rest of a character of several bytes is the same refusal.
      while (i + 1 < typed.size() && (static_cast<unsigned char>(typed[i + 1]) & 0xC0) == 0x80) ++i;
      continue;
    }
    name.push_back(c);
  }
  return name;
}

std::optional<std::string> AskLevelName(const std::string& caption, const std::string& initial) {
  std::string name = initial;
  std::string refusal;
  int refusalFrames = 0;
  // Keys pressed before the prompt opened must not count as an answer to it.
  FlushKeys();
  while (BeginPromptFrame()) {
    // New in each frame, so a frame without a refusal does not start the 150 frames of the message
    // again.
    std::string refused;
    name = TypeIntoName(name, TakeTypedText(), &refused);
    if (!refused.empty()) {
      refusal = refused;
      refusalFrames = kRefusalFrames;
    }
    if (KeyHit(vk::Backspace) != 0 && !name.empty()) name.pop_back();
    if (KeyHit(vk::Escape) != 0) {
      FlushKeys();
      return std::nullopt;
    }
    if (KeyHit(vk::Enter) != 0) {
      // The initial text never went through the rules for typing, so Enter has the whole name
      // checked. An empty name gets a message of its own.
      if (auto why = RefusedLevelName(name)) {
        refusal = name.empty() ? "type a name first" : *why;
        refusalFrames = kRefusalFrames;
      } else {
        FlushKeys();
        return name;
      }
    }
    DrawCentred(caption + name + "_", 250.0f);
    DrawCentred(std::to_string(name.size()) + " of " + std::to_string(kMaxLevelNameLength) + " characters",
                290.0f, 0.6f);
    if (refusalFrames > 0) {
      --refusalFrames;
      DrawRefusal(refusal, 320.0f);
    }
    DrawCentred("Enter: OK    Esc: cancel", 370.0f, 0.7f);
    EndPromptFrame();
  }
  return std::nullopt;
}

// Gives the index of the answer, or -1 both for Esc and for quitting. A letter goes before a
// click, and Esc counts only when neither has chosen an answer.
int AskChoice(const std::string& question, const std::vector<std::string>& answers) {
  FlushKeys();
  FlushMouse();
  const auto row = ButtonRow(answers, 300.0f);
  while (BeginPromptFrame()) {
    const bool click = MouseHit(kMouseLeft) > 0;
    int answer = FirstLetterAnswer(answers);
    for (std::size_t i = 0; i < row.size() && answer < 0; ++i)
      if (Clicked(row[i], click)) answer = static_cast<int>(i);
    const bool cancel = answer < 0 && KeyHit(vk::Escape) != 0;
    if (answer >= 0 || cancel) {
      FlushKeys();
      FlushMouse();
      return answer;
    }
    DrawCentred(question, 240.0f, 0.8f);
    for (const EditorButton& button : row) button.Draw();
    DrawCentred("Press the first letter of an answer, or Esc to cancel", 370.0f, 0.6f);
    EndPromptFrame();
  }
  return -1;
}

// "Title|First|" gives "Title", "First" and then empty fields. Text after the last bar is dropped,
// as are fields beyond the box. There are always kInfoTextLines + 1 entries, which AskInfoText
// relies on when it indexes by line.
std::vector<std::string> InfoTextFields(const std::string& startText) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (fields.size() < static_cast<std::size_t>(kInfoTextLines + 1)) {
    const auto bar = startText.find('|', start);
    if (bar == std::string::npos) break;
    fields.push_back(startText.substr(start, bar - start));
    start = bar + 1;
  }
  fields.resize(kInfoTextLines + 1);
  return fields;
}

std::string StartTextOfFields(const std::vector<std::string>& fields) {
  // Empty fields are dropped at the end only, since one in the middle is a blank line: "T", "",
  // "A", "" becomes "T||A|", and all empty becomes an empty text.
  std::size_t used = fields.size();
  while (used > 0 && fields[used - 1].empty()) --used;
  std::string text;
  for (std::size_t i = 0; i < used; ++i) text += fields[i] + "|";
  return text;
}

std::optional<std::string> AskInfoText(const std::string& startText) {
  std::vector<std::string> fields = InfoTextFields(startText);
  int line = 0;
  std::string refusal;
  int refusalFrames = 0;
  FlushKeys();
  FlushMouse();
  const int width = GraphicsWidth();
  const auto buttons = ButtonRow({"DONE", "CANCEL"}, 540.0f);
  // The box as level play draws it: lines centred from y 50, 30 apart.
  constexpr float kTop = 50.0f;
  constexpr float kPitch = 30.0f;
  const float maxWidth = static_cast<float>(width - 100);
  while (BeginPromptFrame()) {
    const bool click = MouseHit(kMouseLeft) > 0;
    for (const char c : TakeTypedText()) {
      // Where char is signed, bytes from 0x80 up would be negative; the cast lets the range check
      // below see them as large.
      const auto u = static_cast<unsigned char>(c);
      // The character is tried on a copy, and the line takes it over only when every rule is
      // passed.
      std::string candidate = fields[line] + c;
      if (c == '|') {
        // A bar inside a line would split it in two when InfoTextFields reads the text back.
        refusal = "'|' ends a line of the box: use Enter for a new line";
      } else if (u < 0x20 || u >= 0x7F) {
        refusal = "only plain letters, digits and simple signs can be in the text";
      } else if (static_cast<float>(TextWidth(candidate)) > maxWidth || candidate.size() >= 99) {
        // Pixels and length both limit the line: it has to leave 50 free at each side, and it
        // holds at most 98 characters.
        refusal = "the line is full: use Enter for a new line";
      } else if (candidate.find("StartText=") != std::string::npos) {
        // Typing adds at the end only, so it is the '=' after "StartText" that gets refused.
        refusal = "\"StartText=\" cannot be in the text";
      } else {
        fields[line] = std::move(candidate);
        // Skips the timer below, which is for refused characters only.
        continue;
      }
      refusalFrames = kRefusalFrames;
    }
    if (KeyHit(vk::Backspace) != 0 && !fields[line].empty()) fields[line].pop_back();
    // kInfoTextLines is itself a valid index, as the title takes index 0.
    if ((KeyHit(vk::Enter) != 0 || KeyHit(vk::Down) != 0 || KeyHit(vk::Tab) != 0) && line < kInfoTextLines)
      ++line;
    if (KeyHit(vk::Up) != 0 && line > 0) --line;
    for (int i = 0; i <= kInfoTextLines; ++i) {
      const float y = kTop + kPitch * static_cast<float>(i);
      if (click && MouseY() >= static_cast<int>(y) && MouseY() < static_cast<int>(y + kPitch) &&
          MouseX() > 40 && MouseX() < width - 40)
        line = i;
    }
    const bool done = Clicked(buttons[0], click);
    const bool cancel = KeyHit(vk::Escape) != 0 || Clicked(buttons[1], click);
    if (done || cancel) {
      FlushKeys();
      FlushMouse();
      // Asked first, so Esc in the same frame as a click on DONE drops the edit.
      if (cancel) return std::nullopt;
      return StartTextOfFields(fields);
    }

    SetColor(0, 0, 0);
    SetAlpha(0.65f);
    DrawRect(40.0f, 40.0f, static_cast<float>(width - 80), 470.0f);
    SetAlpha(1.0f);
    for (int i = 0; i <= kInfoTextLines; ++i) {
      const float y = kTop + kPitch * static_cast<float>(i);
      if (i == line) {
        SetColor(80, 80, 140);
        SetAlpha(0.6f);
        DrawRect(44.0f, y - 2.0f, static_cast<float>(width - 88), kPitch - 2.0f);
        SetAlpha(1.0f);
      }
      // As the player sees it: the title yellow, every line closed by "|".
      if (i == 0) {
        SetColor(255, 255, 100);
      } else {
        SetColor(255, 255, 255);
      }
      const std::string shown = fields[i] + "|" + (i == line ? "_" : "");
      // Centred without the cursor, so a line does not shift when it is selected.
      DrawText(shown, static_cast<float>(width / 2 - TextWidth(fields[i] + "|") / 2), y);
    }
    SetColor(255, 255, 255);
    DrawCentred("Title and " + std::to_string(kInfoTextLines) +
                    " lines of the info box. Up/Down or Enter: line, Esc: cancel",
                kTop + kPitch * static_cast<float>(kInfoTextLines + 1) + 10.0f, 0.55f);
    if (refusalFrames > 0) {
      --refusalFrames;
      DrawRefusal(refusal, 515.0f);
    }
    for (const EditorButton& button : buttons) button.Draw();
    EndPromptFrame();
  }
  return std::nullopt;
}

std::optional<std::string> ChooseSavedLevel(const std::string& folder) {
  FlushKeys();
  FlushMouse();
  constexpr int kRows = 12;
  constexpr float kTop = 90.0f;
  constexpr float kPitch = 30.0f;
  int selected = 0;
  int first = 0;
  std::string message;
  const auto buttons = ButtonRow({"LOAD", "RENAME", "DELETE", "CANCEL"}, 500.0f);
  while (true) {
    // Read anew in each frame, so a rename or delete shows in the next pass. `listed` is kept
    // beside names because a folder that cannot be read also gives an empty list, but another
    // message.
    auto listed = ListFolder(folder, ListedEntries::Any);
    std::vector<std::string> names = listed.value_or(std::vector<std::string>{});
    std::sort(names.begin(), names.end());
    // The list may have become shorter: after the last of five is deleted, index 4 becomes 3. For
    // an empty list the upper bound is held at 0, as clamp needs bounds in order.
    selected = std::clamp(selected, 0, std::max(0, static_cast<int>(names.size()) - 1));
    if (!BeginPromptFrame()) return std::nullopt;
    const bool click = MouseHit(kMouseLeft) > 0;
    if (KeyHit(vk::Down) != 0) ++selected;
    if (KeyHit(vk::Up) != 0) --selected;
    selected = std::clamp(selected, 0, std::max(0, static_cast<int>(names.size()) - 1));
    // Scrolls just far enough to show the selection: with first at 0, selecting index 12 moves
    // first to 1, and rows 1 to 12 are shown.
    if (selected < first) first = selected;
    if (selected >= first + kRows) first = selected - kRows + 1;
    for (int row = 0; row < kRows && first + row < static_cast<int>(names.size()); ++row) {
      const float y = kTop + kPitch * static_cast<float>(row);
      if (click && MouseY() >= static_cast<int>(y) && MouseY() < static_cast<int>(y + kPitch) &&
          MouseX() > 150 && MouseX() < 650)
        selected = first + row;
    }
    // Guards each names[selected] below, which has no entry to read in an empty list.
    const bool any = !names.empty();
    const bool load = any && (KeyHit(vk::Enter) != 0 || Clicked(buttons[0], click));
    // The function keys have consecutive codes, so this is F2.
    const bool rename = any && (KeyHit(vk::F1 + 1) != 0 || Clicked(buttons[1], click));
    const bool remove = any && (KeyHit(vk::Delete) != 0 || Clicked(buttons[2], click));
    if (KeyHit(vk::Escape) != 0 || Clicked(buttons[3], click)) {
      FlushKeys();
      FlushMouse();
      return std::nullopt;
    }
    if (load) {
      FlushKeys();
      FlushMouse();
      // The bare name, without the folder.
      return names[selected];
    }
    if (rename) {
      const std::string old = names[selected];
      const auto name = AskLevelName("Rename \"" + old + "\" to: ", old);
      // A quit and an Esc both come back as nullopt; only the flag shows that this list has to
      // close too.
      if (quitInPrompt) return std::nullopt;
      if (name && *name != old) {
        // Folder and name are joined as they are, so folder has to end with its separator.
        if (const auto renamed = RenameFileKeepingOthers(folder + old, folder + *name)) {
          message = "Renamed \"" + old + "\" to \"" + *name + "\"";
        } else {
          message = "Could not rename \"" + old + "\": " + renamed.message();
        }
      }
      // The nested prompt has shown frames of its own, so this pass is given up and the next
      // starts with a fresh list.
      continue;
    }
    if (remove) {
      const std::string old = names[selected];
      const int answer = AskChoice("Delete \"" + old + "\"? It cannot be brought back.", {"DELETE", "KEEP"});
      if (quitInPrompt) return std::nullopt;
      // Only index 0 deletes; KEEP gives 1 and Esc gives -1.
      if (answer == 0) {
        const auto removed = RemoveFile(folder + old);
        message =
            removed ? "Deleted \"" + old + "\"" : "Could not delete \"" + old + "\": " + removed.message();
      }
      continue;
    }

    DrawCentred("Your levels", 40.0f, 0.9f);
    if (!any)
      DrawCentred(listed ? "No saved levels yet" : "The User Levels folder cannot be read", 200.0f, 0.8f);
    for (int row = 0; row < kRows && first + row < static_cast<int>(names.size()); ++row) {
      const float y = kTop + kPitch * static_cast<float>(row);
      if (first + row == selected) {
        SetColor(80, 80, 140);
        SetAlpha(0.7f);
        DrawRect(150.0f, y - 2.0f, 500.0f, kPitch - 2.0f);
        SetAlpha(1.0f);
        SetColor(255, 255, 255);
      }
      DrawCentred(names[first + row], y, 0.8f);
    }
    if (!message.empty()) DrawCentred(message, 465.0f, 0.6f);
    // Button 3, CANCEL, stays bright in an empty list, as it is the one that still works.
    for (std::size_t i = 0; i < buttons.size(); ++i) buttons[i].Draw(false, any || i == 3);
    DrawCentred("Enter: load   F2: rename   Delete: delete   Esc: cancel", 555.0f, 0.6f);
    EndPromptFrame();
  }
}

bool PromptQuitRequested() { return quitInPrompt; }

// Has to be called once a quit has been dealt with. If the flag stayed set, ChooseSavedLevel would
// close after its next rename or delete question, whatever the player answered.
void ClearPromptQuit() { quitInPrompt = false; }
