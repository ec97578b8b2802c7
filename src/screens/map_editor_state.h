// TMAPEDITORSTATE: the level editor screen, and the class functions that
// load, save, build and clear the level grid, which the other screens call
// without an instance.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"
#include "levels/level_grid.h"
#include "screens/editor_history.h"
#include "world/grid_codes.h"

class TMAPEDITORSTATE : public TAPPSTATE {
 public:
  static int Create();
  int OnUpdate() override;
  int OnRender() override;
  ButtonFrame Buttons() override;

  // Reads a level file into iMapGrid; 1 when read, 0 when it cannot be opened.
  // startText, when given, receives the level's start text from the same read.
  static int LoadMapFromFile(const std::string& path, std::string* startText = nullptr);
  // Writes iMapGrid as a 2250-byte level file. Returns 0.
  static int SaveMapToFile(const std::string& path);
  // Builds the game objects of iMapGrid, the player last. Returns 0.
  static int PlayCurrentMap();
  // Clears the grid and names it "UNTITLED". Returns 0.
  static int FlushMap();

  // Draws one palette entry at (x, y), dimmed unless the mouse is over it,
  // and selects it while the left button is held over it.
  int ClickyTile(const std::string& id, int x, int y);
  // LOAD: the list of saved levels (asking first when there are unsaved
  // changes); SAVE: the name prompt, a question before replacing another
  // level, then a check of the saved level.
  int LoadMapShow();
  int SaveMapShow();
};

inline constexpr int kPaletteCodes = kGridCodesPerLayer;

// The editor's globals, in one place so that one reset puts them all back.
struct MapEditorGlobals {
  // Sprite ID that shows each (layer, code); "" where a code has no image.
  std::string strPaletteIDs[iMapLayers][kPaletteCodes];
  // The palette entry the left button paints.
  int iSelectedLayer = 0;
  int iSelectedCode = 1;
  // Where the grid is shown and how large a cell is, in screen pixels.
  int iCellSize = 20;
  int iGridLeft = 100;
  int iGridTop = 20;
  // Grid cell under the mouse, worked out every frame; may lie off the grid.
  int iCursorCellX = 0;
  int iCursorCellY = 0;

  // The level's info text (its StartText) and the name it was loaded or saved
  // under ("" for a new level: the name prompt then starts empty).
  std::string strEditorStartText;
  std::string strEditorLevelName;
};
extern MapEditorGlobals gMapEditor;

inline auto& strPaletteIDs = gMapEditor.strPaletteIDs;
inline auto& iSelectedLayer = gMapEditor.iSelectedLayer;
inline auto& iSelectedCode = gMapEditor.iSelectedCode;
inline auto& iCellSize = gMapEditor.iCellSize;
inline auto& iGridLeft = gMapEditor.iGridLeft;
inline auto& iGridTop = gMapEditor.iGridTop;
inline auto& iCursorCellX = gMapEditor.iCursorCellX;
inline auto& iCursorCellY = gMapEditor.iCursorCellY;
inline auto& strEditorStartText = gMapEditor.strEditorStartText;
inline auto& strEditorLevelName = gMapEditor.strEditorLevelName;
// The user pack the editor saves into, as the pack list names it.
inline constexpr const char* kUserPack = "User Levels";

// The editor's level, text and name, and putting one back.
EditorSnapshot CurrentEditorSnapshot();
void RestoreEditorSnapshot(const EditorSnapshot& snapshot);
// Lines shown over the bottom of the grid for a while.
void SetEditorMessage(const std::vector<std::string>& lines, int frames = 300);
const std::vector<std::string>& EditorMessage();
// Whether the level differs from what was last saved, loaded or started new.
bool EditorHasUnsavedChanges();

// Puts the editor's globals back to their start values (program start).
void ResetMapEditor();
// The image of a grid code, or "" when it has none (any int is safe).
std::string PaletteID(int layer, int code);
