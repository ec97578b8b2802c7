// The level editor: the grid at half size, painted with the mouse one layer
// at a time, a palette column beside it, and two modal prompts that save the
// grid to or load it from the User Levels folder under a typed name.
#include "screens/map_editor_state.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "files/data_paths.h"
#include "levels/level_file.h"
#include "media/sprite_bank.h"
#include "media/stick_fade.h"
#include "media/typed_text.h"
#include "platform/platform.h"
#include "screens/menu_button.h"
#include "world/game_object.h"
#include "world/grid_codes.h"

std::string strPaletteIDs[iMapLayers][kPaletteCodes];
int iSelectedLayer = 0;
int iSelectedCode = 1;
int iCellSize = 20;
int iGridLeft = 100;
int iGridTop = 20;
int iCursorCellX = 0;
int iCursorCellY = 0;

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

// Set when the player quit the game (left Ctrl + X or the window's close)
// inside a prompt; the editor's update then ends the program.
bool quitInPrompt = false;

// One name prompt. It runs its own frames (draw, present, read the keys)
// until Enter gives the name or Esc cancels. The game's quit keys and the
// window's close request work here as everywhere else.
std::optional<std::string> AskForName(const std::string& caption) {
  std::string name = strCurrentMap;
  // Letters typed before Enter arrive before the prompt closes.
  while (TypedKeysPending() || KeyHit(vk::Enter) == 0) {
    if ((KeyDown(vk::LeftCtrl) && KeyDown('X')) || AppTerminate()) {
      quitInPrompt = true;
      FlushKeys();
      return std::nullopt;
    }
    const int width = GraphicsWidth();
    const int height = GraphicsHeight();
    SpriteBank.QDraw("BACKGROUND", static_cast<float>(width / 2), static_cast<float>(height / 2), 0);
    name = GetTypedText(name, kMapNameLength);
    const std::string prompt = caption + name;
    DrawText(prompt, static_cast<float>(width / 2 - TextWidth(prompt) / 2), 250.0f);
    const std::string hint = "Press Esc to cancel";
    const int hintWidth = TextWidth(hint);
    SetScale(0.8f, 0.8f);
    DrawText(hint, static_cast<float>(width / 2 - hintWidth / 2 + 20), 350.0f);
    SetScale(1.0f, 1.0f);
    if (KeyHit(vk::Escape) != 0) {
      FlushKeys();
      return std::nullopt;
    }
    Flip(kFlipVSync);
  }
  // What was typed is no command of the editor.
  FlushKeys();
  return name;
}

}  // namespace

std::string PaletteID(int layer, int code) {
  if (layer < 0 || layer >= iMapLayers || code < 0 || code >= kPaletteCodes) return "";
  return strPaletteIDs[layer][code];
}

void ResetMapEditor() {
  for (auto& layer : strPaletteIDs)
    for (auto& id : layer) id.clear();
  iSelectedLayer = 0;
  iSelectedCode = 1;
  iCellSize = 20;
  iGridLeft = 100;
  iGridTop = 20;
  iCursorCellX = 0;
  iCursorCellY = 0;
}

int TMAPEDITORSTATE::Create() {
  for (auto& layer : strPaletteIDs)
    for (int code = 0; code <= kMaxGridCode; ++code) layer[code].clear();
  for (const GridCode& entry : GridCodes()) strPaletteIDs[entry.layer][entry.code] = entry.sprite;
  RegisterAppState(std::make_unique<TMAPEDITORSTATE>(), "MAPEDITORSTATE");
  FlushMap();
  return 0;
}

int TMAPEDITORSTATE::OnUpdate() {
  MenuButton.BeginFrame("EDITOR");
  TSTICKFADE::Update();

  if (MenuButton.Update(kExitX, kExitY, kExitSlot) == 2 || KeyHit(vk::Escape) != 0 || KeyHit(vk::PadB) != 0) {
    TGAMEOBJECT::RemoveAll();
    strActiveState = "MENUSTATE";
    TSTICKFADE::Start();
  }

  if (PaletteID(iSelectedLayer, iSelectedCode).empty()) iSelectedCode = 1;

  if (KeyHit('S') != 0) SaveMapShow();
  if (KeyHit('L') != 0) LoadMapShow();
  if (quitInPrompt) {
    quitInPrompt = false;
    return 0;
  }
  if (KeyHit('N') != 0) FlushMap();

  // C++ division truncates toward zero, so up to a cell's width left of or
  // above the grid still maps to column or row 0.
  iCursorCellX = (MouseX() - iGridLeft) / iCellSize;
  iCursorCellY = (MouseY() - iGridTop) / iCellSize;

  const bool left = MouseDown(kMouseLeft);
  const bool right = MouseDown(kMouseRight);
  if (OnGrid(iCursorCellX, iCursorCellY) && iSelectedLayer >= 0 && iSelectedLayer < iMapLayers) {
    int& cell = iMapGrid[iSelectedLayer][iCursorCellX][iCursorCellY];
    if (left) cell = iSelectedCode;
    if (right) cell = 0;
  }
  if (!left && !right) FlushMouse();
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

  for (const GridCode& entry : GridCodes()) ClickyTile(entry.sprite, kPaletteX, entry.paletteY);

  MenuButton.Render("EXIT", kExitX, kExitY, kExitSlot);
  TSTICKFADE::Render();
  return 0;
}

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
  const auto name = AskForName("Load Map named: ");
  if (!name) return 0;
  if (LoadMapFromFile(UserLevelsFolder() + *name) == 1) strCurrentMap = *name;
  return 0;
}

int TMAPEDITORSTATE::SaveMapShow() {
  const auto name = AskForName("Save as: ");
  if (!name) return 0;
  strCurrentMap = *name;
  const std::string path = UserLevelsFolder() + *name;
  MakeFolderFor(path);  // a player's data folder starts without it
  SaveMapToFile(path);
  return 0;
}

namespace {

// A notice box leaves keys and clicks behind; none of them may act afterwards.
void ForgetInput() {
  FlushKeys();
  FlushMouse();
}

}  // namespace

int TMAPEDITORSTATE::LoadMapFromFile(const std::string& path, std::string* startText) {
  std::string why;
  const auto level = LoadLevelGrid(path, &why);
  if (!level) {
    DebugLog(why);
    Notify("Couldnt load a level file from: '" + path + "' ");
    ForgetInput();
    return 0;
  }
  if (startText != nullptr) *startText = level->startText;
  return 1;
}

int TMAPEDITORSTATE::SaveMapToFile(const std::string& path) {
  std::string why;
  if (!SaveLevelGrid(path, &why)) {
    Notify("Unable to create level file to '" + path + "'" + (why.empty() ? "" : ": " + why));
    ForgetInput();
  }
  return 0;
}

int TMAPEDITORSTATE::FlushMap() {
  ResetLevelGrid();
  return 0;
}

int TMAPEDITORSTATE::PlayCurrentMap() {
  BuildLevelObjects();
  return 0;
}
