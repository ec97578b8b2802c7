#include "screens/map_editor_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "levels/level_file.h"
#include "levels/level_text.h"
#include "levels/share_code.h"
#include "media/pointer.h"
#include "media/stick_fade.h"
#include "screens/menu_button.h"
#include "screens/test_state.h"
#include "support/headless_fixture.h"
#include "support/level_fixture.h"
#include "world/game_object.h"
#include "world/grid_codes.h"
#include "world/tiles.h"

namespace {

// A screen the editor may switch to, present only by its name.
class StandIn : public TAPPSTATE {
 public:
  int OnUpdate() override { return 1; }
  int OnRender() override { return 0; }
};

const char* const kPaletteImages[][2] = {
    {"GRASS", "grass.png"},     {"WALL", "wall.png"},
    {"ICE", "ice.png"},         {"DOOR", "door.png"},
    {"CRATE", "crate.png"},     {"STONE", "stone.png"},
    {"BOULDER", "boulder.png"}, {"CRYSTAL", "crystal.png"},
    {"KEY", "key.png"},         {"TARGETTILE_RED", "target.png"},
    {"PLAYER", "player.png"},   {"PIT", "pit.png"},
};

// Any prompt still open after this many of its own frames has lost its way.
constexpr int kPromptFrameLimit = 500;

class MapEditorTest : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    ASSERT_TRUE(OpenGraphics(800, 600, 0, 60));
    SetBlend(BlendMode::Alpha);
    for (const auto& image : kPaletteImages) {
      backend().AddVirtualImage(image[1], 40, 40);
      ASSERT_EQ(SpriteBank.LoadSprite(image[0], image[1], -1), 1);
    }
    backend().AddVirtualImage("background.png", 800, 600);
    backend().AddVirtualImage("button_idle.png", 320, 40);
    backend().AddVirtualImage("button_hoover.png", 320, 40);
    ASSERT_EQ(SpriteBank.LoadSprite("BACKGROUND", "background.png", -1), 1);
    ASSERT_EQ(SpriteBank.LoadSprite("BUTTON_IDLE", "button_idle.png", -1), 1);
    ASSERT_EQ(SpriteBank.LoadSprite("BUTTON_HOOVER", "button_hoover.png", -1), 1);
    MenuButton = TBUTTON::Create("BUTTON_IDLE", "BUTTON_HOOVER", "BUTTON_HOOVER", "BUTTON_SELECT");
    ResetGameGlobals();
    // The screens the editor switches to, as stand-ins.
    for (const char* other : {"MENUSTATE", "TESTSTATE"}) RegisterAppState(std::make_unique<StandIn>(), other);
    TMAPEDITORSTATE::Create();
    editor = static_cast<TMAPEDITORSTATE*>(NewAppState);
    strActiveState = "MAPEDITORSTATE";
    backend().onFlip = [this](HeadlessBackend& b, int) {
      if (++promptFrames_ == kPromptFrameLimit) {
        ADD_FAILURE() << "a prompt did not end";
        b.TapKey(vk::Escape);
      }
    };
  }

  void TearDown() override {
    backend().onFlip = nullptr;
    // The globals let go of this backend's pictures (the fade's) while it is
    // still installed, so no handle reaches the next test's backend.
    ResetGameGlobals();
    HeadlessFixture::TearDown();
  }

  // One frame of the main loop with the input as it stands.
  void Frame() {
    promptFrames_ = 0;
    Game.RunStateUpdate(*editor);
    Game.RunStateRender(*editor);
    Flip(kFlipVSync);
  }

  void MouseAt(int x, int y, bool left = false, bool right = false) {
    backend().MoveMouse(x, y);
    backend().SetButtonHeld(kMouseLeft, left);
    backend().SetButtonHeld(kMouseRight, right);
  }

  // Screen centre of a grid cell.
  static int CellX(int column) { return 100 + 20 * column + 10; }
  static int CellY(int row) { return 20 + 20 * row + 10; }

  // One stroke of a single cell with a palette entry; the pointer then rests off the grid.
  void PaintCell(int layerIndex, int codeValue, int column, int row) {
    iSelectedLayer = layerIndex;
    iSelectedCode = codeValue;
    MouseAt(CellX(column), CellY(row), true);
    Frame();
    MouseAt(10, 590);
    Frame();
  }

  // Input frames that type the keys, one per frame.
  static std::vector<InputFrame> Keys(const std::vector<int>& keys) {
    std::vector<InputFrame> frames;
    for (const int key : keys) {
      InputFrame frame;
      frame.keysHit.push_back(key);
      frames.push_back(frame);
    }
    return frames;
  }
  static std::vector<InputFrame> Text(const std::string& text) {
    return Keys(std::vector<int>(text.begin(), text.end()));
  }
  static std::vector<InputFrame> Backspaces(int count) {
    return Keys(std::vector<int>(count, vk::Backspace));
  }

  // Frames of input that the editor's own frames take, one a frame (each is
  // applied when a frame is presented), then one frame without input.
  void Act(std::vector<InputFrame> frames) {
    frames.push_back(InputFrame{});
    backend().QueueInput(frames);
    for (std::size_t i = 0; i <= frames.size(); ++i) Frame();
  }

  // Opens a prompt with its key and answers it with the queued frames.
  void Prompt(int key, const std::vector<std::vector<InputFrame>>& parts) {
    for (const auto& part : parts) backend().QueueInput(part);
    backend().TapKey(key);
    Frame();
    EXPECT_EQ(backend().PendingInputFrames(), 0u) << "the prompt ended before its input was used";
  }

  // Texts drawn since the draw log was last cleared.
  std::vector<DrawCall> Texts(const std::string& text) const {
    std::vector<DrawCall> found;
    for (const auto& call : backend_const().DrawLog())
      if (call.kind == DrawCall::Kind::Text && call.text == text) found.push_back(call);
    return found;
  }
  const HeadlessBackend& backend_const() const { return const_cast<MapEditorTest*>(this)->backend(); }

  std::vector<int> GridBytes() const {
    std::vector<int> bytes;
    for (const auto& layer : iMapGrid)
      for (const auto& column : layer)
        for (const int cell : column) bytes.push_back(cell);
    return bytes;
  }

  TMAPEDITORSTATE* editor = nullptr;

 private:
  int promptFrames_ = 0;
};

// A copy of the folder layout the editor saves into, as the working directory.
class MapEditorFileTest : public MapEditorTest {
 protected:
  void SetUp() override {
    MapEditorTest::SetUp();
    std::filesystem::create_directories(dir_.path() / "Media/Levels/User Levels");
    cwd_ = std::make_unique<ScopedWorkingDir>(dir_.path());
  }
  void TearDown() override {
    cwd_.reset();
    MapEditorTest::TearDown();
  }
  std::string UserLevel(const std::string& name) const {
    return dir_.File("Media/Levels/User Levels/" + name);
  }
  std::vector<std::string> UserLevelFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "Media/Levels/User Levels"))
      names.push_back(entry.path().filename().string());
    return names;
  }

 private:
  TempDir dir_;
  std::unique_ptr<ScopedWorkingDir> cwd_;
};

TEST_F(MapEditorTest, CreateFillsThePaletteAndStartsOnGrass) {
  EXPECT_EQ(editor->strID, "MAPEDITORSTATE");
  const std::vector<std::vector<std::string>> expected = {
      {"", "GRASS", "WALL", "ICE", "PIT", "", "", "", "", ""},
      {"", "DOOR", "CRATE", "STONE", "BOULDER", "CRYSTAL", "KEY", "", "", ""},
      {"", "TARGETTILE_RED", "PLAYER", "", "", "", "", "", "", ""},
  };
  for (int layer = 0; layer < iMapLayers; ++layer)
    for (int code = 0; code < kPaletteCodes; ++code)
      EXPECT_EQ(strPaletteIDs[layer][code], expected[layer][code]) << layer << "," << code;
  EXPECT_EQ(PaletteID(0, 255), "");
  EXPECT_EQ(PaletteID(-1, 1), "");
  EXPECT_EQ(iSelectedLayer, 0);
  EXPECT_EQ(iSelectedCode, 1);
  EXPECT_EQ(strCurrentMap, "UNTITLED");
}

TEST_F(MapEditorTest, PaintsAndErasesOnTheSelectedLayerOnly) {
  iMapGrid[0][3][4] = code::Wall;
  iMapGrid[2][3][4] = code::TargetTile;
  iSelectedLayer = 1;
  iSelectedCode = 2;
  MouseAt(CellX(3), CellY(4), true);
  Frame();
  EXPECT_EQ(iMapGrid[1][3][4], 2);
  EXPECT_EQ(iMapGrid[0][3][4], 2) << "other layers are left alone";
  EXPECT_EQ(iMapGrid[2][3][4], 1);

  MouseAt(CellX(3), CellY(4), false, true);
  Frame();
  EXPECT_EQ(iMapGrid[1][3][4], 0);
  EXPECT_EQ(iMapGrid[0][3][4], 2);
  EXPECT_EQ(iMapGrid[2][3][4], 1);

  // Both buttons: painted, then erased in the same frame.
  MouseAt(CellX(5), CellY(5), true, true);
  Frame();
  EXPECT_EQ(iMapGrid[1][5][5], 0);

  // A stroke: the left button held while the mouse moves along a row.
  for (int column = 10; column <= 14; ++column) {
    MouseAt(CellX(column) + 9, CellY(7) - 9, true);
    Frame();
  }
  for (int column = 10; column <= 14; ++column) EXPECT_EQ(iMapGrid[1][column][7], 2) << column;
  EXPECT_EQ(iMapGrid[1][15][7], 0);
  EXPECT_EQ(iMapGrid[1][9][7], 0);

  // No button: nothing changes.
  MouseAt(CellX(20), CellY(20));
  Frame();
  EXPECT_EQ(iMapGrid[1][20][20], 0);
}

TEST_F(MapEditorTest, NoCrystalOrKeyIsPutIntoAPit) {
  struct Case {
    int ground, object;  // the cell before
    int layer, code;     // what is painted
    int groundAfter, objectAfter;
  } const cases[] = {
      {code::Pit, 0, layer::Object, code::Crystal, code::Pit, 0},
      {code::Pit, 0, layer::Object, code::Key, code::Pit, 0},
      {code::Pit, 0, layer::Object, code::Crate, code::Pit, code::Crate},
      {code::Floor, code::Crystal, layer::Ground, code::Pit, code::Floor, code::Crystal},
      {code::Floor, code::Key, layer::Ground, code::Pit, code::Floor, code::Key},
      {code::Floor, code::Boulder, layer::Ground, code::Pit, code::Pit, code::Boulder},
      {code::Ice, code::Crystal, layer::Ground, code::Floor, code::Floor, code::Crystal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.layer) + ":" + std::to_string(c.code));
    iMapGrid[layer::Ground][6][6] = c.ground;
    iMapGrid[layer::Object][6][6] = c.object;
    iSelectedLayer = c.layer;
    iSelectedCode = c.code;
    MouseAt(CellX(6), CellY(6), true);
    Frame();
    MouseAt(CellX(20), CellY(20));
    Frame();
    EXPECT_EQ(iMapGrid[layer::Ground][6][6], c.groundAfter);
    EXPECT_EQ(iMapGrid[layer::Object][6][6], c.objectAfter);
  }
}

TEST_F(MapEditorTest, CursorCellTruncatesTowardZero) {
  struct Case {
    int mouseX, mouseY, cellX, cellY;
    bool paints;
  };
  const Case cases[] = {
      {100, 20, 0, 0, true},     {119, 39, 0, 0, true},     {120, 40, 1, 1, true},
      {81, 1, 0, 0, true},  // 19 pixels left of and above the grid: still cell (0, 0)
      {80, 20, -1, 0, false},    {100, 0, 0, -1, false},    {60, -5, -2, -1, false},
      {699, 519, 29, 24, true},  {700, 519, 30, 24, false}, {699, 520, 29, 25, false},
      {799, 599, 34, 28, false},
  };
  iSelectedLayer = 0;
  iSelectedCode = 3;
  for (const auto& c : cases) {
    ResetLevelGrid();
    MouseAt(c.mouseX, c.mouseY, true);
    backend().ClearDrawLog();
    Frame();
    EXPECT_EQ(iCursorCellX, c.cellX) << c.mouseX << "," << c.mouseY;
    EXPECT_EQ(iCursorCellY, c.cellY) << c.mouseX << "," << c.mouseY;
    const std::string readout = "X: " + std::to_string(c.cellX) + " Y: " + std::to_string(c.cellY);
    const auto shown = Texts(readout);
    ASSERT_EQ(shown.size(), 1u) << readout;
    EXPECT_EQ(shown[0].x, 8.0f);
    EXPECT_EQ(shown[0].y, 15.0f);
    EXPECT_EQ(shown[0].scaleX, 0.8f);
    int painted = 0;
    for (const int cell : GridBytes()) painted += cell != 0;
    EXPECT_EQ(painted, c.paints ? 1 : 0) << c.mouseX << "," << c.mouseY;
    if (c.paints) {
      EXPECT_EQ(iMapGrid[0][c.cellX][c.cellY], 3);
    }
  }
}

TEST_F(MapEditorTest, PaletteSelectsWhileTheLeftButtonIsHeldOverAnEntry) {
  struct Case {
    int y, layer, code;
  };
  const Case cases[] = {
      {40, 0, 1},  {80, 0, 2},  {120, 0, 3}, {160, 1, 2}, {200, 1, 3}, {240, 1, 4},
      {280, 1, 5}, {320, 1, 6}, {360, 1, 1}, {400, 2, 1}, {440, 2, 2},
  };
  for (const auto& c : cases) {
    MouseAt(750 + 19, c.y - 19, true);
    Frame();
    EXPECT_EQ(iSelectedLayer, c.layer) << c.y;
    EXPECT_EQ(iSelectedCode, c.code) << c.y;
  }
  // The square's edges are outside; a hover alone selects nothing.
  iSelectedLayer = 0;
  iSelectedCode = 1;
  for (const auto& [x, y] :
       {std::pair{730, 200}, std::pair{770, 200}, std::pair{750, 180}, std::pair{750, 220}}) {
    MouseAt(x, y, true);
    Frame();
    EXPECT_EQ(iSelectedLayer, 0) << x << "," << y;
  }
  MouseAt(750, 200);
  Frame();
  EXPECT_EQ(iSelectedLayer, 0);
  EXPECT_EQ(iSelectedCode, 1);
}

TEST_F(MapEditorTest, PaletteEntriesAreDimmedExceptUnderTheMouse) {
  auto drawsOf = [&](const std::string& path) {
    std::vector<float> alphas;
    for (const auto& call : backend().LastFrameCalls())
      if (call.kind == DrawCall::Kind::Image && call.imagePath == path && call.x == 750.0f)
        alphas.push_back(call.alpha);
    return alphas;
  };
  MouseAt(10, 590);
  Frame();
  EXPECT_EQ(drawsOf("stone.png"), std::vector<float>{0.6f});
  MouseAt(750, 200);
  Frame();
  EXPECT_EQ(drawsOf("stone.png"), (std::vector<float>{1.0f, 0.6f}))
      << "full strength with the dimmed copy on top";
  EXPECT_EQ(drawsOf("crate.png"), std::vector<float>{0.6f});
  MouseAt(750, 200, true);
  Frame();
  EXPECT_EQ(drawsOf("stone.png"), std::vector<float>{1.0f}) << "selected in this frame: full strength only";
}

TEST_F(MapEditorTest, SelectionWithoutAnImageFallsBackToCodeOne) {
  iSelectedLayer = 2;
  iSelectedCode = 5;
  MouseAt(10, 590);
  Frame();
  EXPECT_EQ(iSelectedLayer, 2);
  EXPECT_EQ(iSelectedCode, 1);
}

TEST_F(MapEditorTest, NewMapClearsEveryLayerAndRenames) {
  iMapGrid[0][0][0] = code::Floor;
  iMapGrid[1][29][24] = code::Key;
  iMapGrid[2][15][3] = code::PlayerStart;
  iMapGrid[0][4][4] = 200;
  strCurrentMap = "MY LEVEL";
  MouseAt(10, 590);
  // Painted and never saved: the editor asks first, and D discards.
  Prompt('N', {Keys({'D'})});
  for (const int cell : GridBytes()) ASSERT_EQ(cell, 0);
  EXPECT_EQ(strCurrentMap, "UNTITLED");
}

TEST_F(MapEditorTest, RendersTheGridAsLaidOut) {
  // The game's font where it is installed, so the hints are measured as shown.
  if (const char* font = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
      std::filesystem::exists(font))
    SetFont(LoadFont(font, 26, true));
  iMapGrid[0][2][3] = code::Wall;
  iMapGrid[1][2][3] = code::Crate;  // over the wall
  iMapGrid[2][29][24] = code::PlayerStart;
  MouseAt(10, 590);
  Frame();
  const auto calls = backend().LastFrameCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].imagePath, "background.png");
  EXPECT_EQ(calls[0].x, 400.0f);
  EXPECT_EQ(calls[0].y, 300.0f);
  int faint = 0;
  std::vector<DrawCall> tiles;
  for (const auto& call : calls) {
    if (call.kind == DrawCall::Kind::Rect && call.alpha == 0.1f) {
      ++faint;
      EXPECT_EQ(call.width, 18.0f);
      EXPECT_EQ(call.height, 18.0f);
      EXPECT_EQ(static_cast<int>(call.x - 101) % 20, 0);
      EXPECT_EQ(static_cast<int>(call.y - 21) % 20, 0);
    }
    if (call.kind == DrawCall::Kind::Image && call.scaleX == 0.5f) tiles.push_back(call);
  }
  EXPECT_EQ(faint, 3 * 750 - 3) << "one faint square per empty layer of every cell";
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_EQ(tiles[0].imagePath, "wall.png");
  EXPECT_EQ(tiles[1].imagePath, "crate.png") << "later layers draw over earlier ones";
  EXPECT_EQ(tiles[0].x, 150.0f);
  EXPECT_EQ(tiles[0].y, 90.0f);
  EXPECT_EQ(tiles[2].imagePath, "player.png");
  EXPECT_EQ(tiles[2].x, 690.0f);
  EXPECT_EQ(tiles[2].y, 510.0f);

  struct Label {
    const char* text;
    float x, y;
  };
  for (const Label& label : {Label{"(S) Save map", 450, 530}, Label{"(L) Load map", 450, 570}}) {
    bool found = false;
    for (const auto& call : calls)
      if (call.kind == DrawCall::Kind::Text && call.text == label.text) {
        found = true;
        EXPECT_EQ(call.x, label.x);
        EXPECT_EQ(call.y, label.y);
        EXPECT_EQ(call.scaleX, 0.8f);
      }
    EXPECT_TRUE(found) << label.text;
  }
  // "(N) New map" stands at 570 unless the font is too wide for that; it never
  // runs into "(S) Save map".
  bool newShown = false;
  for (const auto& call : calls)
    if (call.kind == DrawCall::Kind::Text && call.text == "(N) New map") {
      newShown = true;
      EXPECT_GE(call.x, 570.0f);
      EXPECT_GE(call.x, 450.0f + 0.8f * static_cast<float>(TextWidth("(S) Save map")) + 10.0f);
      EXPECT_LE(call.x + 0.8f * static_cast<float>(TextWidth("(N) New map")), 800.0f);
      EXPECT_EQ(call.y, 530.0f);
      EXPECT_EQ(call.scaleX, 0.8f);
    }
  EXPECT_TRUE(newShown);
  bool exitShown = false;
  for (const auto& call : calls)
    if (call.kind == DrawCall::Kind::Image && call.imagePath == "button_idle.png") {
      exitShown = true;
      EXPECT_EQ(call.x, 260.0f);
      EXPECT_EQ(call.y, 560.0f);
    }
  EXPECT_TRUE(exitShown);
}

TEST_F(MapEditorTest, CodesWithoutAnImageGetAMarkOfTheirOwn) {
  iMapGrid[0][0][0] = 7;
  iMapGrid[1][0][0] = code::Crate;  // a crate over it does not hide the mark
  iMapGrid[1][5][6] = 255;
  iMapGrid[2][29][24] = 9;
  SetColor(10, 20, 30);
  MouseAt(10, 590);
  Frame();
  std::vector<DrawCall> marks;
  for (const auto& call : backend().LastFrameCalls())
    if (call.kind == DrawCall::Kind::Rect && call.color.r == 255 && call.color.g == 0 && call.color.b == 255)
      marks.push_back(call);
  ASSERT_EQ(marks.size(), 6u) << "two magenta quarters per mark";
  EXPECT_EQ(marks[0].x, 101.0f);
  EXPECT_EQ(marks[0].y, 21.0f);
  EXPECT_EQ(marks[2].x, 100.0f + 100 + 11);
  EXPECT_EQ(marks[2].y, 20.0f + 120 + 1);
  EXPECT_EQ(marks[4].x, 100.0f + 580 + 1);
  EXPECT_EQ(marks[4].y, 20.0f + 480 + 11);
  EXPECT_EQ(GetColor().r, 10) << "the drawing colour is put back";
  // The crate at (0, 0) is drawn before the marks.
  std::size_t crateAt = 0, markAt = 0;
  const auto calls = backend().LastFrameCalls();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].imagePath == "crate.png" && calls[i].scaleX == 0.5f) crateAt = i;
    if (calls[i].kind == DrawCall::Kind::Rect && calls[i].x == 101.0f && calls[i].color.b == 255) markAt = i;
  }
  EXPECT_LT(crateAt, markAt);
  for (const auto& call : calls)
    if (call.kind == DrawCall::Kind::Image && call.scaleX == 0.5f) {
      EXPECT_EQ(call.imagePath, "crate.png") << "unknown codes draw no image";
    }
}

TEST_F(MapEditorTest, ExitReturnsToTheMenuWithATransition) {
  TGAMEOBJECT::New<TFLOOR>()->Create(0.0f, 0.0f);
  MouseAt(260, 560);
  Frame();
  backend().Click(kMouseLeft);
  Frame();
  EXPECT_EQ(strActiveState, "MENUSTATE");
  EXPECT_EQ(iFadeActive, 1);
  EXPECT_TRUE(liGameObjects.empty());
}

// Frames that type text as the keyboard makes it, one character a frame.
std::vector<InputFrame> Typed(const std::string& text) {
  std::vector<InputFrame> frames;
  for (const char c : text) {
    InputFrame frame;
    frame.text = std::string(1, c);
    frames.push_back(frame);
  }
  return frames;
}

std::vector<InputFrame> ClickAt(int x, int y) {
  InputFrame frame;
  frame.mouseX = x;
  frame.mouseY = y;
  frame.clicks = {kMouseLeft};
  return {frame};
}

TEST_F(MapEditorFileTest, SaveAndLoadThroughThePrompts) {
  iMapGrid[0][0][0] = code::Floor;
  iMapGrid[0][29][24] = code::Ice;
  iMapGrid[1][7][8] = code::Key;
  iMapGrid[2][1][1] = code::PlayerStart;
  iMapGrid[1][2][2] = 201;  // a code with no image is kept as it is
  const auto painted = GridBytes();
  MouseAt(10, 590);
  Prompt('S', {Typed("My Level 2"), Keys({vk::Enter})});
  EXPECT_EQ(strCurrentMap, "My Level 2");
  const std::string bytes = ReadFileText(UserLevel("My Level 2"));
  ASSERT_EQ(bytes.size(), 2250u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 1);
  EXPECT_EQ(static_cast<unsigned char>(bytes[29 * 25 + 24]), 3);
  EXPECT_EQ(static_cast<unsigned char>(bytes[750 + 7 * 25 + 8]), 6);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1500 + 1 * 25 + 1]), 2);
  EXPECT_EQ(static_cast<unsigned char>(bytes[750 + 2 * 25 + 2]), 201);
  EXPECT_EQ(UserLevelFiles(), std::vector<std::string>{"My Level 2"}) << "no temporary file is left behind";
  EXPECT_TRUE(backend().Notices().empty());
  ASSERT_FALSE(EditorMessage().empty());
  EXPECT_EQ(EditorMessage()[0], "Saved as My Level 2");
  EXPECT_FALSE(EditorHasUnsavedChanges());

  // Saved: NEW asks nothing.
  backend().TapKey('N');
  Frame();
  EXPECT_EQ(strCurrentMap, "UNTITLED");
  Prompt('L', {Keys({vk::Enter})});
  EXPECT_EQ(GridBytes(), painted);
  EXPECT_EQ(strCurrentMap, "My Level 2");
  EXPECT_TRUE(backend().Notices().empty());
}

TEST_F(MapEditorFileTest, TheNamePromptStartsEmptyOrWithTheLevelsOwnName) {
  MouseAt(10, 590);
  backend().ClearDrawLog();
  Prompt('S', {Keys({vk::Escape})});
  EXPECT_EQ(Texts("Save as: _").size(), 1u) << "a new level's prompt starts empty";
  WriteWholeFile(UserLevel("Mine"), std::string(2250, '\x01'));
  Prompt('L', {Keys({vk::Enter})});
  backend().ClearDrawLog();
  Prompt('S', {Keys({vk::Escape})});
  EXPECT_EQ(Texts("Save as: Mine_").size(), 1u);
}

// What is typed is what the file is called; characters a name cannot hold
// are refused as they are typed, with the reason on screen.
TEST_F(MapEditorFileTest, NamesKeepCaseTakeFortyCharactersAndNeverLeaveTheFolder) {
  struct Case {
    std::string typed;
    std::string saved;    // "" when nothing can be saved
    std::string refusal;  // a part of the reason shown, "" when none
  };
  const std::vector<Case> cases = {
      {"MixedCase level", "MixedCase level", ""},
      {"lower case", "lower case", ""},
      {std::string(45, 'x'), std::string(40, 'x'), "at most 40"},
      {"../x", "x", "'/'"},
      {"a/b\\c", "abc", "'/'"},
      {"..", "", "start with '.'"},
      {"key=value", "keyvalue", "'='"},
      {" lead", "lead", "start with a blank"},
      {"caf\xC3\xA9", "caf", "plain letters"},
      {"Ann's #1 (v2)", "Ann's #1 (v2)", ""},
  };
  MouseAt(10, 590);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TMAPEDITORSTATE::FlushMap();  // each name on a new level, whose prompt starts empty
    backend().ClearDrawLog();
    if (c.saved.empty()) {
      // Enter is refused; Esc leaves.
      Prompt('S', {Typed(c.typed), Keys({vk::Enter}), Keys({vk::Escape})});
    } else {
      Prompt('S', {Typed(c.typed), Keys({vk::Enter})});
      EXPECT_EQ(strEditorLevelName, c.saved);
      EXPECT_EQ(ReadFileText(UserLevel(c.saved)).size(), 2250u);
    }
    if (!c.refusal.empty()) {
      bool shown = false;
      for (const auto& call : backend().DrawLog())
        if (call.kind == DrawCall::Kind::Text && call.text.find(c.refusal) != std::string::npos) shown = true;
      EXPECT_TRUE(shown) << c.refusal;
    }
  }
  // Nothing but the accepted names reached the folder, and nothing left it.
  std::vector<std::string> expected;
  for (const Case& c : cases)
    if (!c.saved.empty()) expected.push_back(c.saved);
  auto files = UserLevelFiles();
  std::sort(files.begin(), files.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected);
  EXPECT_FALSE(std::filesystem::exists(UserLevel("../x")));
}

TEST_F(MapEditorFileTest, SavingOverAnotherLevelAsksFirst) {
  const std::string old(2250, '\x01');
  WriteWholeFile(UserLevel("Taken"), old);
  iMapGrid[0][3][3] = code::Wall;
  MouseAt(10, 590);
  Prompt('S', {Typed("Taken"), Keys({vk::Enter}), Keys({'C'})});
  EXPECT_EQ(ReadFileText(UserLevel("Taken")), old) << "CANCEL keeps the other level";
  EXPECT_TRUE(EditorHasUnsavedChanges());
  Prompt('S', {Typed("Taken"), Keys({vk::Enter}), Keys({'R'})});
  EXPECT_EQ(static_cast<unsigned char>(ReadFileText(UserLevel("Taken"))[3 * 25 + 3]), 2) << "REPLACE writes";
  // Its own name again: no question.
  iMapGrid[0][4][4] = code::Wall;
  Prompt('S', {Keys({vk::Enter})});
  EXPECT_EQ(static_cast<unsigned char>(ReadFileText(UserLevel("Taken"))[4 * 25 + 4]), 2);
}

// EXIT, LOAD and NEW with unsaved changes: SAVE saves and goes on, DISCARD
// goes on, CANCEL (or Esc) stays with the level as it is.
TEST_F(MapEditorFileTest, UnsavedChangesAreNeverLostWithoutAnAnswer) {
  WriteWholeFile(UserLevel("Other"), std::string(2250, '\x03'));
  struct Case {
    int key;
    std::vector<std::vector<InputFrame>> answer;
    bool goesOn;
    bool saved;
  };
  const std::vector<Case> cases = {
      {vk::Escape, {Keys({'C'})}, false, false},
      {vk::Escape, {Keys({vk::Escape})}, false, false},
      {vk::Escape, {Keys({'D'})}, true, false},
      {vk::Escape, {Keys({'S'}), Typed("Kept"), Keys({vk::Enter})}, true, true},
      {'L', {Keys({'C'})}, false, false},
      {'L', {Keys({'D'}), Keys({vk::Down}), Keys({vk::Enter})}, true, false},
      {'L', {Keys({'S'}), Typed("Kept"), Keys({vk::Enter}), Keys({vk::Down}), Keys({vk::Enter})}, true, true},
      {'N', {Keys({'C'})}, false, false},
      {'N', {Keys({'D'})}, true, false},
      {'N', {Keys({'S'}), Typed("Kept"), Keys({vk::Enter})}, true, true},
  };
  MouseAt(10, 590);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.key)) + " answer " + std::to_string(&c - cases.data()));
    std::filesystem::remove(UserLevel("Kept"));
    TMAPEDITORSTATE::FlushMap();
    strActiveState = "MAPEDITORSTATE";
    iMapGrid[1][9][9] = code::Key;
    const auto painted = GridBytes();
    Prompt(c.key, c.answer);
    EXPECT_EQ(std::filesystem::exists(UserLevel("Kept")), c.saved);
    if (!c.goesOn) {
      EXPECT_EQ(GridBytes(), painted);
      EXPECT_EQ(strActiveState, "MAPEDITORSTATE");
      EXPECT_TRUE(EditorHasUnsavedChanges());
    } else if (c.key == vk::Escape) {
      EXPECT_EQ(strActiveState, "MENUSTATE");
    } else if (c.key == 'L') {
      EXPECT_EQ(strEditorLevelName, "Other");
      EXPECT_EQ(iMapGrid[0][0][0], 3);
    } else {
      EXPECT_EQ(iMapGrid[1][9][9], 0);
      EXPECT_EQ(strEditorLevelName, "");
    }
  }
}

TEST_F(MapEditorFileTest, UndoAndRedoGoThroughPaintEraseClearAndLoad) {
  WriteWholeFile(UserLevel("Loaded"), std::string(2250, '\x03'));
  MouseAt(10, 590);
  std::vector<std::vector<int>> states = {GridBytes()};
  std::vector<std::string> names = {""};
  // A stroke over three cells is one step.
  iSelectedLayer = 0;
  iSelectedCode = 2;
  for (const int column : {4, 5, 6}) {
    MouseAt(CellX(column), CellY(2), true);
    Frame();
  }
  MouseAt(10, 590);
  Frame();
  states.push_back(GridBytes());
  names.push_back("");
  MouseAt(CellX(5), CellY(2), false, true);  // erase one of them
  Frame();
  MouseAt(10, 590);
  Frame();
  states.push_back(GridBytes());
  names.push_back("");
  Prompt('N', {Keys({'D'})});  // clear
  states.push_back(GridBytes());
  names.push_back("");
  Prompt('L', {Keys({vk::Enter})});  // load
  states.push_back(GridBytes());
  names.push_back("Loaded");
  ASSERT_EQ(states.size(), 5u);
  for (std::size_t i = 1; i < states.size(); ++i) ASSERT_NE(states[i], states[i - 1]) << i;

  for (std::size_t i = states.size() - 1; i > 0; --i) {
    InputFrame undo;
    undo.keysHeld = {vk::LeftCtrl};
    undo.keysHit = {'Z'};
    Act({undo});
    EXPECT_EQ(GridBytes(), states[i - 1]) << "undo to step " << i - 1;
    EXPECT_EQ(strEditorLevelName, names[i - 1]);
  }
  for (std::size_t i = 1; i < states.size(); ++i) {
    // The button does what the keys do.
    Act(ClickAt(40, 40 + 40 * 8 + 16));
    EXPECT_EQ(GridBytes(), states[i]) << "redo to step " << i;
    EXPECT_EQ(strEditorLevelName, names[i]);
  }
  // A new change forgets what could be redone.
  Act(ClickAt(40, 40 + 40 * 7 + 16));  // UNDO
  PaintCell(1, 5, 1, 1);
  const auto afterPaint = GridBytes();
  Act(ClickAt(40, 40 + 40 * 8 + 16));  // REDO: nothing
  EXPECT_EQ(GridBytes(), afterPaint);
}

// LOAD's list renames and deletes, each after a question.
TEST_F(MapEditorFileTest, TheLoadListRenamesAndDeletesWithAQuestion) {
  WriteWholeFile(UserLevel("Alpha"), std::string(2250, '\x01'));
  WriteWholeFile(UserLevel("Beta"), std::string(2250, '\x02'));
  MouseAt(10, 590);
  InputFrame f2;
  f2.keysHit = {vk::F1 + 1};
  // Rename the first to "Gamma", then keep (K) and at last delete (D) Beta.
  Prompt('L', {{f2},
               Backspaces(5),
               Typed("Gamma"),
               Keys({vk::Enter}),
               Keys({vk::Delete}),
               Keys({'K'}),
               Keys({vk::Delete}),
               Keys({'D'}),
               Keys({vk::Escape})});
  auto files = UserLevelFiles();
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, std::vector<std::string>{"Gamma"});
  EXPECT_EQ(ReadFileText(UserLevel("Gamma")), std::string(2250, '\x01'));
  // Renaming onto a taken name changes nothing.
  WriteWholeFile(UserLevel("Delta"), std::string(2250, '\x04'));
  Prompt('L', {{f2}, Backspaces(5), Typed("Gamma"), Keys({vk::Enter}), Keys({vk::Escape})});
  EXPECT_EQ(ReadFileText(UserLevel("Delta")), std::string(2250, '\x04'));
  EXPECT_EQ(ReadFileText(UserLevel("Gamma")), std::string(2250, '\x01'));
}

TEST_F(MapEditorFileTest, InfoTextIsWrittenLineByLineAndSavedWithTheLevel) {
  MouseAt(10, 590);
  Prompt('T', {Typed("The Title"), Keys({vk::Enter}), Typed("First line"), Keys({vk::Enter}), Typed("a|b"),
               ClickAt(300, 555)});
  EXPECT_EQ(strEditorStartText, "The Title|First line|ab|");
  Prompt('S', {Typed("With Text"), Keys({vk::Enter})});
  const auto level = ReadBinaryLevel(UserLevel("With Text"));
  ASSERT_TRUE(level.has_value());
  EXPECT_EQ(level->startText, "The Title|First line|ab|");
  // Undo takes the text back as well.
  InputFrame undo;
  undo.keysHeld = {vk::LeftCtrl};
  undo.keysHit = {'Z'};
  Act({undo});
  EXPECT_EQ(strEditorStartText, "");
}

// Left Ctrl + X and the window's close end the game from inside a prompt,
// as everywhere else; nothing is saved or loaded on the way out.
TEST_F(MapEditorFileTest, QuitKeysAndTheCloseRequestEndTheGameInsideAPrompt) {
  WriteWholeFile(UserLevel("AB"), std::string(2250, '\x03'));
  InputFrame ctrlX;
  ctrlX.keysHeld = {vk::LeftCtrl, 'X'};
  ctrlX.keysHit = {'X'};
  InputFrame close;
  close.closeRequest = true;
  MouseAt(10, 590);
  for (const int prompt : {'S', 'L'}) {
    for (const InputFrame& quit : {ctrlX, close}) {
      const auto before = GridBytes();
      backend().QueueInput(Typed("AB"));
      backend().QueueInput(quit);
      backend().TapKey(prompt);
      EXPECT_EQ(Game.RunStateUpdate(*editor), 0) << "the update ends the program";
      EXPECT_EQ(backend().PendingInputFrames(), 0u);
      EXPECT_EQ(UserLevelFiles(), std::vector<std::string>{"AB"});
      EXPECT_EQ(ReadFileText(UserLevel("AB")), std::string(2250, '\x03'));
      EXPECT_EQ(GridBytes(), before);
      EXPECT_EQ(strCurrentMap, "UNTITLED");
      // The editor goes on normally when the program does not end.
      EXPECT_EQ(Game.RunStateUpdate(*editor), 1);
    }
  }
}

// A prompt runs frames of its own: it draws the pointer (its answers are
// clicked), and SIGTERM or SIGINT end the game from inside it as from any
// other frame, with nothing saved on the way out.
TEST_F(MapEditorFileTest, PromptsDrawThePointerAndEndOnAQuitSignal) {
  backend().AddVirtualImage("cursor.png", 16, 16);
  ASSERT_EQ(SpriteBank.LoadSprite("CURSOR", "cursor.png", -1), 1);
  strCursorID = "CURSOR";
  MouseAt(300, 200);
  iMapGrid[1][9][9] = code::Key;
  backend().ClearDrawLog();
  Prompt(vk::Escape, {Keys({'C'})});  // the unsaved-changes question, cancelled
  const auto& log = backend_const().DrawLog();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const DrawCall& call) {
    return call.kind == DrawCall::Kind::Image && call.imagePath == "cursor.png" && call.x == 300.0f &&
           call.y == 200.0f;
  })) << "the question's frames show the pointer at the mouse";

  int frames = 0;
  backend().onFlip = [&frames](HeadlessBackend& b, int) {
    if (++frames == 2) b.SignalQuit();
  };
  backend().QueueInput(Typed("AB"));
  backend().TapKey('S');
  EXPECT_EQ(Game.RunStateUpdate(*editor), 0) << "the signal ends the program from the name prompt";
  EXPECT_LE(frames, 3);
  EXPECT_TRUE(UserLevelFiles().empty());
}

}  // namespace

namespace {

// Test-play: P plays the editor's level from its info box; Esc, QUIT TO
// MENU and finishing all come back to the editor with the grid, text, name
// and selection exactly as they were, whatever play did to the grid.
TEST_F(MapEditorTest, TestPlayReturnsToTheEditorWithTheLevelAsItWas) {
  TTESTSTATE::Create();
  TAPPSTATE* play = NewAppState;
  const LevelData level = ParseTestLevel("#####\n#P.K#\n#####\n");
  enum class Way { Escape, QuitToMenu, Finish };
  for (const Way way : {Way::Escape, Way::QuitToMenu, Way::Finish}) {
    SCOPED_TRACE(static_cast<int>(way));
    LevelDataToGrid(level);
    strEditorStartText = "Trial|Walk right.|";
    strEditorLevelName = "Trial";
    iSelectedLayer = 1;
    iSelectedCode = 4;
    strActiveState = "MAPEDITORSTATE";
    const EditorSnapshot before = CurrentEditorSnapshot();
    MouseAt(10, 590);
    backend().TapKey('P');
    Frame();
    ASSERT_EQ(strActiveState, "TESTSTATE");
    EXPECT_EQ(iShowInfo, 1) << "the info box comes first";
    EXPECT_EQ(strInfoLines[0], "Trial|");
    iMapGrid[0][0][0] = 9;  // nothing play does to the grid reaches the editor
    auto step = [&] {
      Game.RunStateUpdate(*play);
      Game.RunStateRender(*play);
      Flip(kFlipVSync);
    };
    backend().TapKey(vk::Enter);
    step();
    ASSERT_EQ(iShowInfo, 0);
    if (way == Way::Escape) {
      backend().TapKey(vk::Escape);
      step();
    } else if (way == Way::QuitToMenu) {
      // Esc goes straight back; the MENU button pauses.
      MouseAt(650, 585);
      step();
      backend().Click(kMouseLeft);
      step();
      ASSERT_EQ(iPaused, 1);
      MouseAt(400, 250);
      step();
      backend().Click(kMouseLeft);
      step();
      step();
    } else {
      backend().SetKeyHeld(vk::Right, true);
      for (int i = 0; i < 200 && iLevelCompleted == 0; ++i) step();
      backend().SetKeyHeld(vk::Right, false);
      ASSERT_EQ(iLevelCompleted, 1);
      backend().TapKey(vk::Enter);
      step();
    }
    EXPECT_EQ(strActiveState, "MAPEDITORSTATE");
    EXPECT_EQ(CurrentEditorSnapshot(), before);
    EXPECT_EQ(iSelectedLayer, 1);
    EXPECT_EQ(iSelectedCode, 4);
    EXPECT_TRUE(liGameObjects.empty());
    ASSERT_FALSE(EditorMessage().empty());
    EXPECT_EQ(EditorMessage()[0],
              way == Way::Finish ? "Test play finished in 2 moves, crystals 0 of 0" : "Back from test play");
  }
}

}  // namespace

namespace {

// SHARE carries the player's own best of the level as saved when its stored
// moves still make that best; otherwise what it carried before.
TEST_F(MapEditorFileTest, ShareCarriesYourOwnBestWhenYouHaveOne) {
  const auto level = ParseLevelText("#######\n#*P.K.#\n#######\n");
  ASSERT_TRUE(level.has_value());
  const struct {
    const char* name;
    const char* moves;  // stored beside the best of 4 moves
    bool changed;       // the editor's level differs from the saved one
    std::optional<std::string> carried;
  } cases[] = {
      {"your best", "LRRR", false, "LRRR"},
      {"moves of another best", "LRRLRR", false, std::nullopt},
      {"unsaved changes", "LRRR", true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWholeFile(UserLevel("Detour"), LevelFileBytes(*level));
    std::filesystem::create_directories("Media/Hiscores");
    WriteWholeFile("Media/Hiscores/User Levels.dat", "Detour=4\r\n");
    WriteWholeFile("Media/Hiscores/User Levels.moves", std::string("Detour=") + c.moves + "\r\n");
    MouseAt(10, 590);
    Prompt('L', {Keys({vk::Enter})});
    ASSERT_EQ(strCurrentMap, "Detour");
    if (c.changed) PaintCell(0, 2, 20, 20);
    backend().SetClipboardText("");
    backend().SetKeyHeld(vk::LeftCtrl, true);
    backend().TapKey('C');
    Frame();
    backend().SetKeyHeld(vk::LeftCtrl, false);
    Frame();
    const auto shared = DecodeShareCode(backend().GetClipboardText());
    ASSERT_TRUE(shared.has_value()) << shared.message();
    EXPECT_EQ(shared->solution, c.carried);
    ASSERT_GE(EditorMessage().size(), 2u);
    EXPECT_EQ(EditorMessage()[1] == "It carries your own best", c.carried.has_value());
    if (c.changed) {
      // Back to the level as saved, for the next case.
      ASSERT_TRUE(EditorHasUnsavedChanges());
      backend().SetKeyHeld(vk::LeftCtrl, true);
      backend().TapKey('Z');
      Frame();
      backend().SetKeyHeld(vk::LeftCtrl, false);
      Frame();
    }
  }
}

}  // namespace
