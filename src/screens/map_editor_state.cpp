// The level editor: the grid at half size, painted with the mouse one layer
// at a time, a palette column beside it, a column of tool buttons at the
// left (save, load, new, play, check, info text, share, undo, redo), and
// modal prompts for names, questions, the info text and the saved levels.
#include "screens/map_editor_state.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/settings.h"
#include "files/data_paths.h"
#include "levels/level_file.h"
#include "levels/pars.h"
#include "levels/share_code.h"
#include "media/sprite_bank.h"
#include "media/stick_fade.h"
#include "platform/platform.h"
#include "screens/best_replay.h"
#include "screens/editor_check.h"
#include "screens/editor_prompts.h"
#include "screens/editor_test_play.h"
#include "screens/menu_button.h"
#include "screens/screen_names.h"
#include "world/game_object.h"
#include "world/grid_codes.h"

MapEditorGlobals gMapEditor;

namespace {

// The palette column; its entries and their heights come from the grid codes.
constexpr int kPaletteX = 750;

constexpr int kExitSlot = 30;
constexpr float kExitX = 260.0f;
constexpr float kExitY = 560.0f;

bool OnGrid(int column, int row) { return column >= 0 && column < iMapWidth && row >= 0 && row < iMapHeight; }

// A code that no palette entry shows (any byte a file may hold) gets a small
// magenta and black chequered square in a corner of its cell, one corner per
// layer, drawn over the tiles so that nothing hides it.
void DrawUnknownCodeMarks() {
  constexpr int kMark = 8;
  constexpr int kCornerX[iMapLayers] = {1, 11, 1};
  constexpr int kCornerY[iMapLayers] = {1, 1, 11};
  const Rgb previous = GetColor();
  const float previousAlpha = GetAlpha();
  SetAlpha(1.0f);
  for (int layer = 0; layer < iMapLayers; ++layer)
    for (int x = 0; x < iMapWidth; ++x)
      for (int y = 0; y < iMapHeight; ++y) {
        const int code = iMapGrid[layer][x][y];
        if (code == 0 || !PaletteID(layer, code).empty()) continue;
        const float left = static_cast<float>(iGridLeft + iCellSize * x + kCornerX[layer]);
        const float top = static_cast<float>(iGridTop + iCellSize * y + kCornerY[layer]);
        constexpr float half = kMark / 2;
        SetColor(255, 0, 255);
        DrawRect(left, top, half, half);
        DrawRect(left + half, top + half, half, half);
        SetColor(0, 0, 0);
        DrawRect(left + half, top, half, half);
        DrawRect(left, top + half, half, half);
      }
  SetColor(previous.r, previous.g, previous.b);
  SetAlpha(previousAlpha);
}

// The "(N) New map" hint stands at x 570, beside "(S) Save map" at 450; a
// font wider than the layout was made for would run the two together, so
// then it moves right just far enough to leave a gap.
float NewMapHintX() {
  constexpr float kHintScale = 0.8f;
  constexpr float kGap = 20.0f;
  const float saveEnd = 450.0f + kHintScale * static_cast<float>(TextWidth("(S) Save map"));
  return std::max(570.0f, saveEnd + kGap);
}

EditorHistory history;
// The level as last saved, loaded or started new.
LevelData savedLevel;
// Whether the stroke under way has been recorded for undo.
bool strokeRecorded = false;
std::vector<std::string> messageLines;
int messageFrames = 0;
// CHECK runs on the hint worker; a check started by a save stores its par
// and solution for the saved name when it ends.
LevelCheck* check = nullptr;
std::vector<std::string> checkProblems;
std::string checkSaveName;
// The last finished check: its level and, when it found one, its solution.
std::optional<LevelData> checkedLevel;
std::string checkedSolution;

LevelCheck& Check() {
  static LevelCheck instance;
  check = &instance;
  return instance;
}

bool Ctrl() { return KeyDown(vk::LeftCtrl) || KeyDown(vk::RightCtrl); }

// Whether putting the code in the cell keeps every crystal and key off a pit.
bool ItemsStayOffPits(int layerIndex, int codeValue, int x, int y) {
  if (layerIndex != layer::Ground && layerIndex != layer::Object) return true;
  const int ground = layerIndex == layer::Ground ? codeValue : iMapGrid[layer::Ground][x][y];
  const int object = layerIndex == layer::Object ? codeValue : iMapGrid[layer::Object][x][y];
  const GridCode* groundRow = FindGridCode(layer::Ground, ground);
  const GridCode* objectRow = FindGridCode(layer::Object, object);
  return groundRow == nullptr || objectRow == nullptr || !Collectable(objectRow->kind) ||
         HoldsItems(groundRow->kind);
}

void ForgetInput() {
  FlushKeys();
  FlushMouse();
}

void RecordForUndo() { history.Record(CurrentEditorSnapshot()); }

// SAVE's question before replacing a level of another name is asked only
// when the file is there.
bool UserLevelExists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::exists(UserLevelsFolder() + name, ec);
}

void StartCheck(const std::string& saveName) {
  checkProblems = LevelProblems(LevelDataFromGrid(strEditorStartText));
  checkSaveName = saveName;
  Check().Start(LevelDataFromGrid(strEditorStartText));
}

// Writes the outcome of a save's check beside the pack's best scores, so
// that pars and hints work on the player's levels as on the shipped ones.
void StoreCheckOutcome(const std::string& name, const CheckOutcome& outcome) {
  const int par = outcome.verdict == CheckOutcome::Verdict::Finished       ? outcome.moves
                  : outcome.verdict == CheckOutcome::Verdict::Unfinishable ? kUnfinishablePar
                                                                           : 0;
  StoreSetting(ParFile(kUserPack), name, std::to_string(par));
  StoreSetting(SolutionFile(kUserPack), name, outcome.solution);
}

void PollCheck() {
  if (check == nullptr) return;
  const auto outcome = check->Poll();
  if (!outcome) return;
  checkedLevel = check->Level();
  checkedSolution = outcome->solution;
  if (!checkSaveName.empty()) StoreCheckOutcome(checkSaveName, *outcome);
  std::vector<std::string> lines = checkProblems;
  lines.push_back(CheckVerdictText(*outcome));
  if (!checkSaveName.empty()) lines.insert(lines.begin(), "Saved as " + checkSaveName);
  SetEditorMessage(lines, 600);
  checkSaveName.clear();
}

// Asks before unsaved changes go; true when the action may go on.
bool ConfirmLeavingChanges(TMAPEDITORSTATE& editor) {
  if (!EditorHasUnsavedChanges()) return true;
  const std::string name = strEditorLevelName.empty() ? "This level" : "\"" + strEditorLevelName + "\"";
  const int answer = AskChoice(name + " has unsaved changes.", {"SAVE", "DISCARD", "CANCEL"});
  if (answer == 0) {
    editor.SaveMapShow();
    return !EditorHasUnsavedChanges();
  }
  return answer == 1;
}

void NewLevel(TMAPEDITORSTATE& editor) {
  if (!ConfirmLeavingChanges(editor) || PromptQuitRequested()) return;
  const EditorSnapshot before = CurrentEditorSnapshot();
  if (!(before == EditorSnapshot{})) history.Record(before);
  ResetLevelGrid();
  strEditorStartText.clear();
  strEditorLevelName.clear();
  savedLevel = LevelData{};
}

void UndoOrRedo(bool undo) {
  const auto snapshot = undo ? history.Undo(CurrentEditorSnapshot()) : history.Redo(CurrentEditorSnapshot());
  if (!snapshot) {
    SetEditorMessage({undo ? "Nothing to undo" : "Nothing to redo"}, 90);
    return;
  }
  RestoreEditorSnapshot(*snapshot);
}

void EditInfoText() {
  const auto text = AskInfoText(strEditorStartText);
  if (!text || *text == strEditorStartText) return;
  RecordForUndo();
  strEditorStartText = *text;
}

void ShareLevel() {
  if (strEditorLevelName.empty()) {
    SetEditorMessage({"Save the level first: a shared level carries its name"});
    return;
  }
  SharedLevel shared{strEditorLevelName, LevelDataFromGrid(strEditorStartText), std::nullopt};
  // The player's own best of the level as saved, when it still makes that
  // best; else the best solution known for exactly this level: the last
  // check's, or the one stored when it was saved.
  std::optional<std::string> own;
  if (!EditorHasUnsavedChanges())
    own = WatchableBest(kUserPack, strEditorLevelName, UserLevelsFolder() + strEditorLevelName);
  if (own) {
    shared.solution = own;
  } else if (checkedLevel && *checkedLevel == shared.level && !checkedSolution.empty()) {
    shared.solution = checkedSolution;
  } else if (!EditorHasUnsavedChanges()) {
    const std::string known = ReadKnownSolution(kUserPack, strEditorLevelName);
    if (!known.empty()) shared.solution = known;
  }
  if (const auto why = RefusedForSharing(shared)) {
    SetEditorMessage({"Cannot share: " + *why});
    return;
  }
  const std::string code = EncodeShareCode(shared);
  if (!SetClipboardText(code)) {
    SetEditorMessage({"The clipboard cannot be reached; the code is:", code});
    return;
  }
  SetEditorMessage(
      {"Share code of \"" + shared.name + "\" copied (" + std::to_string(code.size()) + " characters)",
       own ? "It carries your own best"
       : shared.solution
           ? "It carries a proven solution of " + std::to_string(shared.solution->size()) + " moves"
           : "It carries no solution: CHECK finds one"});
}

// The tool buttons in the column left of the grid. Their right edge stays
// left of x 81, where the mouse would already paint column 0.
struct Tool {
  const char* label;
  const char* tooltip;
};
constexpr Tool kTools[] = {
    {"SAVE", "Save the level (S)"},
    {"LOAD", "Load, rename or delete a saved level (L)"},
    {"NEW", "Start a new level (N)"},
    {"PLAY", "Play the level as it stands (P)"},
    {"CHECK", "Can the level be finished? (C)"},
    {"INFO TEXT", "The level's title and info box (T)"},
    {"SHARE", "Copy the level's share code (Ctrl+C)"},
    {"UNDO", "Undo (Ctrl+Z)"},
    {"REDO", "Redo (Ctrl+Y)"},
};
constexpr int kToolCount = static_cast<int>(sizeof(kTools) / sizeof(kTools[0]));

EditorButton ToolButton(int index) {
  return EditorButton{kTools[index].label, 2.0f, 40.0f + 40.0f * static_cast<float>(index), 76.0f, 32.0f};
}

// The tool under the mouse, or -1.
int ToolUnderMouse() {
  for (int i = 0; i < kToolCount; ++i)
    if (ToolButton(i).Contains(MouseX(), MouseY())) return i;
  return -1;
}

void DrawTooltip(const std::string& text) {
  const float scale = 0.6f;
  const float width = scale * static_cast<float>(TextWidth(text)) + 10.0f;
  const float height = scale * static_cast<float>(TextHeight(text)) + 6.0f;
  float x = static_cast<float>(MouseX()) + 14.0f;
  float y = static_cast<float>(MouseY()) + 18.0f;
  x = std::min(x, static_cast<float>(GraphicsWidth()) - width - 2.0f);
  y = std::min(y, static_cast<float>(GraphicsHeight()) - height - 2.0f);
  const Rgb previous = GetColor();
  SetColor(20, 20, 40);
  SetAlpha(0.85f);
  DrawRect(x, y, width, height);
  SetAlpha(1.0f);
  SetColor(255, 255, 200);
  SetScale(scale, scale);
  DrawText(text, x + 5.0f, y + 3.0f);
  SetScale(1.0f, 1.0f);
  SetColor(previous.r, previous.g, previous.b);
}

void DrawMessage() {
  if (messageFrames <= 0 || messageLines.empty()) return;
  constexpr float kScale = 0.6f;
  constexpr float kPitch = 18.0f;
  const float height = kPitch * static_cast<float>(messageLines.size()) + 10.0f;
  const float top = static_cast<float>(iGridTop + iCellSize * iMapHeight) - height;
  const Rgb previous = GetColor();
  SetColor(0, 0, 0);
  SetAlpha(0.75f);
  DrawRect(static_cast<float>(iGridLeft), top, static_cast<float>(iCellSize * iMapWidth), height);
  SetAlpha(1.0f);
  SetColor(255, 255, 255);
  SetScale(kScale, kScale);
  for (std::size_t i = 0; i < messageLines.size(); ++i)
    DrawText(messageLines[i], static_cast<float>(iGridLeft + 8), top + 5.0f + kPitch * static_cast<float>(i));
  SetScale(1.0f, 1.0f);
  SetColor(previous.r, previous.g, previous.b);
}

}  // namespace

std::string PaletteID(int layer, int code) {
  if (layer < 0 || layer >= iMapLayers || code < 0 || code >= kPaletteCodes) return "";
  return strPaletteIDs[layer][code];
}

EditorSnapshot CurrentEditorSnapshot() { return {LevelDataFromGrid(strEditorStartText), strEditorLevelName}; }

void RestoreEditorSnapshot(const EditorSnapshot& snapshot) {
  LevelDataToGrid(snapshot.level);
  strEditorStartText = snapshot.level.startText;
  strEditorLevelName = snapshot.name;
  strCurrentMap = snapshot.name.empty() ? "UNTITLED" : snapshot.name;
}

void SetEditorMessage(const std::vector<std::string>& lines, int frames) {
  messageLines = lines;
  messageFrames = frames;
}

const std::vector<std::string>& EditorMessage() {
  static const std::vector<std::string> none;
  return messageFrames > 0 ? messageLines : none;
}

bool EditorHasUnsavedChanges() { return !(LevelDataFromGrid(strEditorStartText) == savedLevel); }

void ResetMapEditor() {
  gMapEditor = MapEditorGlobals{};
  history.Clear();
  savedLevel = LevelData{};
  strokeRecorded = false;
  messageLines.clear();
  messageFrames = 0;
  if (check != nullptr) check->Cancel();
  checkProblems.clear();
  checkSaveName.clear();
  checkedLevel.reset();
  checkedSolution.clear();
}

int TMAPEDITORSTATE::Create() {
  for (auto& layer : strPaletteIDs)
    for (int code = 0; code <= kMaxGridCode; ++code) layer[code].clear();
  for (const GridCode& entry : GridCodes()) strPaletteIDs[entry.layer][entry.code] = entry.sprite;
  RegisterAppState(std::make_unique<TMAPEDITORSTATE>(), screen::kEditor);
  FlushMap();
  return 0;
}

int TMAPEDITORSTATE::OnUpdate() {
  PollCheck();
  if (messageFrames > 0) --messageFrames;

  // Only a click on a tool button is taken here; EXIT reads its own.
  const int toolUnderMouse = ToolUnderMouse();
  const int tool = toolUnderMouse >= 0 && MouseHit(kMouseLeft) > 0 ? toolUnderMouse : -1;
  const bool ctrl = Ctrl();
  auto pressed = [&](int key, const char* label) {
    const bool hit = KeyHit(key) != 0;
    return (hit && !ctrl) || (tool >= 0 && std::string(kTools[tool].label) == label);
  };

  if (MenuButton.Update(kExitX, kExitY, kExitSlot) == 2 || KeyHit(vk::Escape) != 0 || KeyHit(vk::PadB) != 0) {
    if (ConfirmLeavingChanges(*this) && !PromptQuitRequested()) {
      TGAMEOBJECT::RemoveAll();
      FadeToState(screen::kMenu);
    }
  }

  if (PaletteID(iSelectedLayer, iSelectedCode).empty()) iSelectedCode = 1;

  // Ctrl with a letter is never the letter's own command.
  const bool undo = (ctrl && KeyHit('Z') != 0) || (tool >= 0 && std::string(kTools[tool].label) == "UNDO");
  const bool redo = (ctrl && KeyHit('Y') != 0) || (tool >= 0 && std::string(kTools[tool].label) == "REDO");
  const bool share = (ctrl && KeyHit('C') != 0) || (tool >= 0 && std::string(kTools[tool].label) == "SHARE");
  if (pressed('S', "SAVE")) SaveMapShow();
  if (pressed('L', "LOAD")) LoadMapShow();
  if (pressed('N', "NEW")) NewLevel(*this);
  if (pressed('T', "INFO TEXT")) EditInfoText();
  if (pressed('C', "CHECK")) {
    StartCheck("");
    std::vector<std::string> lines = checkProblems;
    lines.push_back("Checking...");
    SetEditorMessage(lines, 100000);
  }
  if (undo) UndoOrRedo(true);
  if (redo) UndoOrRedo(false);
  if (share) ShareLevel();
  if (PromptQuitRequested()) {
    ClearPromptQuit();
    return 0;
  }
  if (pressed('P', "PLAY")) {
    StartTestPlay();
    return 1;
  }

  // C++ division truncates toward zero, so up to a cell's width left of or
  // above the grid still maps to column or row 0.
  iCursorCellX = (MouseX() - iGridLeft) / iCellSize;
  iCursorCellY = (MouseY() - iGridTop) / iCellSize;

  const bool left = MouseDown(kMouseLeft);
  const bool right = MouseDown(kMouseRight);
  if (OnGrid(iCursorCellX, iCursorCellY) && iSelectedLayer >= 0 && iSelectedLayer < iMapLayers) {
    int& cell = iMapGrid[iSelectedLayer][iCursorCellX][iCursorCellY];
    int paint = cell;
    if (left && ItemsStayOffPits(iSelectedLayer, iSelectedCode, iCursorCellX, iCursorCellY))
      paint = iSelectedCode;
    if (right) paint = 0;
    if (paint != cell) {
      // One undo step per stroke: the level as it was before its first change.
      if (!strokeRecorded) RecordForUndo();
      strokeRecorded = true;
      cell = paint;
      if (messageFrames > 0 && (check == nullptr || !check->Running())) messageFrames = 0;
    }
  }
  if (!left && !right) {
    strokeRecorded = false;
    FlushMouse();
  }
  return 1;
}

int TMAPEDITORSTATE::OnRender() {
  SpriteBank.QDraw("BACKGROUND", static_cast<float>(GraphicsWidth() / 2),
                   static_cast<float>(GraphicsHeight() / 2), 0);

  SetScale(0.8f, 0.8f);
  DrawText("X: " + std::to_string(iCursorCellX) + " Y: " + std::to_string(iCursorCellY), 8.0f, 15.0f);
  DrawText("(S) Save map", 450.0f, 530.0f);
  DrawText("(L) Load map", 450.0f, 570.0f);
  DrawText("(N) New map", NewMapHintX(), 530.0f);
  SetScale(1.0f, 1.0f);

  // Each empty layer of a cell adds a faint square, so the emptier a cell
  // the lighter it looks; later layers draw over earlier ones.
  for (int layer = 0; layer < iMapLayers; ++layer)
    for (int x = 0; x < iMapWidth; ++x)
      for (int y = 0; y < iMapHeight; ++y) {
        const int code = iMapGrid[layer][x][y];
        const int left = iGridLeft + iCellSize * x;
        const int top = iGridTop + iCellSize * y;
        if (code == 0) {
          SetAlpha(0.1f);
          DrawRect(static_cast<float>(left + 1), static_cast<float>(top + 1),
                   static_cast<float>(iCellSize - 2), static_cast<float>(iCellSize - 2));
          SetAlpha(1.0f);
        } else if (const std::string id = PaletteID(layer, code); !id.empty()) {
          SetScale(0.5f, 0.5f);
          SpriteBank.QDraw(id, static_cast<float>(left + iCellSize / 2),
                           static_cast<float>(top + iCellSize / 2), 0);
          SetScale(1.0f, 1.0f);
        }
      }
  DrawUnknownCodeMarks();

  // The selected entry is framed; the entry under the mouse names itself.
  std::string tooltip;
  for (const GridCode& entry : GridCodes()) {
    ClickyTile(entry.sprite, kPaletteX, entry.paletteY);
    if (entry.layer == iSelectedLayer && entry.code == iSelectedCode) {
      const Rgb previous = GetColor();
      SetColor(255, 220, 60);
      const float x0 = static_cast<float>(kPaletteX - 22);
      const float y0 = static_cast<float>(entry.paletteY - 22);
      for (const float inset : {0.0f, 1.0f}) {
        DrawLine(x0 + inset, y0 + inset, x0 + 44.0f - inset, y0 + inset);
        DrawLine(x0 + inset, y0 + 44.0f - inset, x0 + 44.0f - inset, y0 + 44.0f - inset);
        DrawLine(x0 + inset, y0 + inset, x0 + inset, y0 + 44.0f - inset);
        DrawLine(x0 + 44.0f - inset, y0 + inset, x0 + 44.0f - inset, y0 + 44.0f - inset);
      }
      SetColor(previous.r, previous.g, previous.b);
    }
    const int mx = MouseX();
    const int my = MouseY();
    if (kPaletteX - 20 < mx && mx < kPaletteX + 20 && entry.paletteY - 20 < my && my < entry.paletteY + 20)
      tooltip = entry.name;
  }

  for (int i = 0; i < kToolCount; ++i) {
    const std::string label = kTools[i].label;
    const bool enabled = (label != "UNDO" || history.CanUndo()) && (label != "REDO" || history.CanRedo());
    const bool lit = label == "CHECK" && check != nullptr && check->Running();
    ToolButton(i).Draw(lit, enabled);
  }
  if (const int tool = ToolUnderMouse(); tool >= 0) tooltip = kTools[tool].tooltip;

  // The level's name, and whether it has changes to save.
  const std::string title = (strEditorLevelName.empty() ? std::string("(new level)") : strEditorLevelName) +
                            (EditorHasUnsavedChanges() ? " *" : "");
  SetScale(0.6f, 0.6f);
  DrawText(title, static_cast<float>(iGridLeft), 2.0f);
  SetScale(1.0f, 1.0f);

  DrawMessage();
  MenuButton.Render("EXIT", kExitX, kExitY, kExitSlot);
  if (!tooltip.empty()) DrawTooltip(tooltip);
  return 0;
}

ButtonFrame TMAPEDITORSTATE::Buttons() { return ButtonFrame{"EDITOR"}; }

int TMAPEDITORSTATE::ClickyTile(const std::string& id, int x, int y) {
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  for (int layer = 0; layer < iMapLayers; ++layer)
    for (int code = 0; code <= kMaxGridCode; ++code) {
      if (strPaletteIDs[layer][code] != id) continue;
      const int mx = MouseX();
      const int my = MouseY();
      if (x - 20 < mx && mx < x + 20 && y - 20 < my && my < y + 20) {
        SpriteBank.QDraw(id, fx, fy, 0);
        if (MouseDown(kMouseLeft)) {
          iSelectedLayer = layer;
          iSelectedCode = code;
          return 0;
        }
      }
    }
  SetAlpha(0.6f);
  SpriteBank.QDraw(id, fx, fy, 0);
  SetAlpha(1.0f);
  return 0;
}

int TMAPEDITORSTATE::LoadMapShow() {
  if (!ConfirmLeavingChanges(*this) || PromptQuitRequested()) return 0;
  const auto name = ChooseSavedLevel(UserLevelsFolder());
  if (!name) return 0;
  const EditorSnapshot before = CurrentEditorSnapshot();
  std::string startText;
  if (LoadMapFromFile(UserLevelsFolder() + *name, &startText) == 1) {
    history.Record(before);
    strEditorStartText = startText;
    strEditorLevelName = *name;
    strCurrentMap = *name;
    savedLevel = LevelDataFromGrid(strEditorStartText);
    SetEditorMessage({"Loaded " + *name}, 120);
  } else {
    // The prompt never starts from a failed path; the level keeps its name.
    strCurrentMap = before.name.empty() ? "UNTITLED" : before.name;
  }
  return 0;
}

int TMAPEDITORSTATE::SaveMapShow() {
  const auto name = AskLevelName("Save as: ", strEditorLevelName);
  if (!name) return 0;
  if (*name != strEditorLevelName && UserLevelExists(*name) &&
      AskChoice("\"" + *name + "\" exists already. Replace it?", {"REPLACE", "CANCEL"}) != 0)
    return 0;
  const std::string path = UserLevelsFolder() + *name;
  MakeFolderFor(path);  // a player's data folder starts without it
  const LevelData level = LevelDataFromGrid(strEditorStartText);
  if (const auto written = WriteLevelFile(path, level, LevelFileKind::Binary); !written) {
    DebugLog(written.message());
    Notify("Unable to create level file to '" + path + "'");
    ForgetInput();
    return 0;
  }
  strCurrentMap = *name;
  strEditorLevelName = *name;
  savedLevel = level;
  StartCheck(*name);
  std::vector<std::string> lines = {"Saved as " + *name};
  lines.insert(lines.end(), checkProblems.begin(), checkProblems.end());
  lines.push_back("Checking...");
  SetEditorMessage(lines, 100000);
  return 0;
}

int TMAPEDITORSTATE::LoadMapFromFile(const std::string& path, std::string* startText) {
  const auto level = LoadLevelGrid(path);
  if (!level) {
    DebugLog(level.message());
    Notify("Couldnt load a level file from: '" + path + "' ");
    ForgetInput();
    return 0;
  }
  if (startText != nullptr) *startText = level->startText;
  return 1;
}

int TMAPEDITORSTATE::SaveMapToFile(const std::string& path) {
  if (const auto saved = SaveLevelGrid(path); !saved) {
    Notify("Unable to create level file to '" + path + "'" +
           (saved.message().empty() ? "" : ": " + saved.message()));
    ForgetInput();
  }
  return 0;
}

int TMAPEDITORSTATE::FlushMap() {
  ResetLevelGrid();
  // The main menu opens the editor through here: a new level, nothing to
  // undo, nothing unsaved.
  strEditorStartText.clear();
  strEditorLevelName.clear();
  history.Clear();
  savedLevel = LevelData{};
  return 0;
}

int TMAPEDITORSTATE::PlayCurrentMap() {
  BuildLevelObjects();
  return 0;
}
