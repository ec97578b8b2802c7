#include "screens/map_editor_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "media/stick_fade.h"
#include "screens/menu_button.h"
#include "support/headless_fixture.h"
#include "world/game_object.h"
#include "world/tiles.h"

namespace {

const char* const kPaletteImages[][2] = {
    {"GRASS", "grass.png"},     {"WALL", "wall.png"},
    {"ICE", "ice.png"},         {"DOOR", "door.png"},
    {"CRATE", "crate.png"},     {"STONE", "stone.png"},
    {"BOULDER", "boulder.png"}, {"CRYSTAL", "crystal.png"},
    {"KEY", "key.png"},         {"TARGETTILE_RED", "target.png"},
    {"PLAYER", "player.png"},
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
    ResetStickFade();
    TGAMEOBJECT::RemoveAll();
    ResetLevelGrid();
    ResetMapEditor();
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
    HeadlessFixture::TearDown();
  }

  // One frame of the main loop with the input as it stands.
  void Frame() {
    promptFrames_ = 0;
    editor->OnUpdate();
    editor->OnRender();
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
      {"", "GRASS", "WALL", "ICE", "", "", "", "", "", ""},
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
  iMapGrid[0][3][4] = 2;
  iMapGrid[2][3][4] = 1;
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
  iMapGrid[0][0][0] = 1;
  iMapGrid[1][29][24] = 6;
  iMapGrid[2][15][3] = 2;
  iMapGrid[0][4][4] = 200;
  strCurrentMap = "MY LEVEL";
  MouseAt(10, 590);
  backend().TapKey('N');
  Frame();
  for (const int cell : GridBytes()) ASSERT_EQ(cell, 0);
  EXPECT_EQ(strCurrentMap, "UNTITLED");
}

TEST_F(MapEditorTest, RendersTheGridAsLaidOut) {
  // The game's font where it is installed, so the hints are measured as shown.
  if (const char* font = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
      std::filesystem::exists(font))
    SetFont(LoadFont(font, 26, true));
  iMapGrid[0][2][3] = 2;  // wall
  iMapGrid[1][2][3] = 2;  // crate over it
  iMapGrid[2][29][24] = 2;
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
  iMapGrid[1][0][0] = 2;  // a crate over it does not hide the mark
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

TEST_F(MapEditorFileTest, SaveAndLoadThroughThePrompts) {
  iMapGrid[0][0][0] = 1;
  iMapGrid[0][29][24] = 3;
  iMapGrid[1][7][8] = 6;
  iMapGrid[2][1][1] = 2;
  iMapGrid[1][2][2] = 201;  // a code with no image is kept as it is
  const auto painted = GridBytes();
  MouseAt(10, 590);
  Prompt('S', {Backspaces(8), Text("MY LEVEL 2"), Keys({vk::Enter})});
  EXPECT_EQ(strCurrentMap, "MY LEVEL 2");
  const std::string bytes = ReadFileText(UserLevel("MY LEVEL 2"));
  ASSERT_EQ(bytes.size(), 2250u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 1);
  EXPECT_EQ(static_cast<unsigned char>(bytes[29 * 25 + 24]), 3);
  EXPECT_EQ(static_cast<unsigned char>(bytes[750 + 7 * 25 + 8]), 6);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1500 + 1 * 25 + 1]), 2);
  EXPECT_EQ(static_cast<unsigned char>(bytes[750 + 2 * 25 + 2]), 201);
  EXPECT_EQ(UserLevelFiles(), std::vector<std::string>{"MY LEVEL 2"}) << "no temporary file is left behind";
  EXPECT_TRUE(backend().Notices().empty());

  backend().TapKey('N');
  Frame();
  EXPECT_EQ(strCurrentMap, "UNTITLED");
  Prompt('L', {Backspaces(8), Text("MY LEVEL 2"), Keys({vk::Enter})});
  EXPECT_EQ(GridBytes(), painted);
  EXPECT_EQ(strCurrentMap, "MY LEVEL 2");
  EXPECT_TRUE(backend().Notices().empty());
}

TEST_F(MapEditorFileTest, PromptFramesShowTheNameAsItIsTyped) {
  MouseAt(10, 590);
  backend().ClearDrawLog();
  Prompt('S', {Backspaces(8), Text("AB"), Keys({vk::Enter})});
  const auto shown = Texts("Save as: AB");
  ASSERT_EQ(shown.size(), 1u) << "the frame in which the B was typed";
  EXPECT_EQ(shown[0].x, static_cast<float>(400 - TextWidth("Save as: AB") / 2));
  EXPECT_EQ(shown[0].y, 250.0f);
  EXPECT_EQ(Texts("Save as: UNTITLE").size(), 1u);
  const auto hints = Texts("Press Esc to cancel");
  ASSERT_GE(hints.size(), 11u);
  EXPECT_EQ(hints[0].x, static_cast<float>(400 - TextWidth("Press Esc to cancel") / 2 + 20));
  EXPECT_EQ(hints[0].y, 350.0f);
  EXPECT_EQ(hints[0].scaleX, 0.8f);
  // Every prompt frame starts with the background and ends with a present.
  const auto& log = backend().DrawLog();
  for (std::size_t i = 0; i + 1 < log.size(); ++i)
    if (log[i].kind == DrawCall::Kind::Text && log[i].text.rfind("Save as: ", 0) == 0) {
      ASSERT_GE(i, 1u);
      EXPECT_EQ(log[i - 1].imagePath, "background.png");
    }
  EXPECT_EQ(ReadFileText(UserLevel("AB")).size(), 2250u);
}

TEST_F(MapEditorFileTest, EnterWithoutTypingUsesTheCurrentName) {
  iMapGrid[1][3][3] = 5;
  MouseAt(10, 590);
  Prompt('S', {Keys({vk::Enter})});
  EXPECT_EQ(ReadFileText(UserLevel("UNTITLED")).size(), 2250u);
  iMapGrid[1][3][3] = 0;
  Prompt('L', {Keys({vk::Enter})});
  EXPECT_EQ(iMapGrid[1][3][3], 5);
}

TEST_F(MapEditorFileTest, EscCancelsBothPrompts) {
  iMapGrid[0][1][1] = 2;
  const auto before = GridBytes();
  MouseAt(10, 590);
  Prompt('S', {Backspaces(3), Text("X"), Keys({vk::Escape})});
  EXPECT_EQ(strCurrentMap, "UNTITLED");
  EXPECT_TRUE(UserLevelFiles().empty());

  WriteWholeFile(UserLevel("OTHER"), std::string(2250, '\x03'));
  Prompt('L', {Backspaces(8), Text("OTHER"), Keys({vk::Escape})});
  EXPECT_EQ(GridBytes(), before);
  EXPECT_EQ(strCurrentMap, "UNTITLED");
  EXPECT_TRUE(backend().Notices().empty());
  // The editor runs on normally afterwards.
  MouseAt(CellX(4), CellY(4), true);
  Frame();
  EXPECT_EQ(iMapGrid[0][4][4], 1);
}

// Left Ctrl + X and the window's close end the game from inside either
// prompt, as everywhere else; nothing is saved or loaded on the way out.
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
      backend().QueueInput(Backspaces(8));
      backend().QueueInput(Text("AB"));
      backend().QueueInput(quit);
      backend().TapKey(prompt);
      EXPECT_EQ(editor->OnUpdate(), 0) << "the update ends the program";
      EXPECT_EQ(backend().PendingInputFrames(), 0u);
      EXPECT_EQ(UserLevelFiles(), std::vector<std::string>{"AB"});
      EXPECT_EQ(ReadFileText(UserLevel("AB")), std::string(2250, '\x03'));
      EXPECT_EQ(GridBytes(), before);
      EXPECT_EQ(strCurrentMap, "UNTITLED");
      // The editor goes on normally when the program does not end.
      EXPECT_EQ(editor->OnUpdate(), 1);
    }
  }
}

TEST_F(MapEditorFileTest, EmptyNameCannotBeSaved) {
  const std::string old(2250, '\x01');
  WriteWholeFile(UserLevel("KEEP"), old);
  MouseAt(10, 590);
  Prompt('S', {Backspaces(8), Keys({vk::Enter})});
  ASSERT_EQ(backend().Notices().size(), 1u);
  EXPECT_EQ(backend().Notices()[0],
            "Unable to create level file to 'Media/Levels/User Levels/': it is a folder");
  EXPECT_EQ(strCurrentMap, "");
  EXPECT_EQ(UserLevelFiles(), std::vector<std::string>{"KEEP"});
  EXPECT_EQ(ReadFileText(UserLevel("KEEP")), old);
}

TEST_F(MapEditorFileTest, FailedLoadKeepsTheGridAndOffersThePath) {
  iMapGrid[0][6][6] = 3;
  const auto before = GridBytes();
  MouseAt(10, 590);
  Prompt('L', {Backspaces(8), Text("NOPE"), Keys({vk::Enter})});
  ASSERT_EQ(backend().Notices().size(), 1u);
  EXPECT_EQ(backend().Notices()[0], "Couldnt load a level file from: 'Media/Levels/User Levels/NOPE' ");
  EXPECT_EQ(GridBytes(), before);
  EXPECT_EQ(strCurrentMap, "Media/Levels/User Levels/NOPE");

  // The next prompt starts with the whole path: too long for letters, but
  // Backspace shortens it.
  backend().ClearDrawLog();
  Prompt('L', {Text("Q"), Backspaces(1), Keys({vk::Escape})});
  EXPECT_FALSE(Texts("Load Map named: Media/Levels/User Levels/NOPE").empty());
  EXPECT_TRUE(Texts("Load Map named: Media/Levels/User Levels/NOPEQ").empty());
  EXPECT_FALSE(Texts("Load Map named: Media/Levels/User Levels/NOP").empty());
  EXPECT_EQ(strCurrentMap, "Media/Levels/User Levels/NOPE") << "Esc changed nothing";
}

TEST_F(MapEditorFileTest, TypedNamesHoldOnlyCapitalsDigitsAndBlanks) {
  MouseAt(10, 590);
  // Full stop, slash, minus, backslash and the numeric keypad type nothing.
  Prompt('S', {Backspaces(8), Keys({190, 191, 189, 220, 110, 111, vk::Numpad0}), Text("AZ09 WW"),
               Text("ABCDEFGHIJ"), Keys({vk::Enter})});
  EXPECT_EQ(strCurrentMap, "AZ09 WWABCDEFG") << "at most 14 characters";
  EXPECT_EQ(UserLevelFiles(), std::vector<std::string>{"AZ09 WWABCDEFG"});
}

}  // namespace
