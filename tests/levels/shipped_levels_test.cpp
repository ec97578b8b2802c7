// The level packs we ship: every level file in Media/Levels/<pack>/ is the
// conversion of its source in assets/levels/<pack>/, and every level is one
// the player can take in: named for the list, walled in, sized for the play
// view, with an info box that fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/settings.h"
#include "levels/level_text.h"
#include "platform/common/glyph_font.h"
#include "support/headless_fixture.h"

namespace {

namespace fs = std::filesystem;

struct SourceLevel {
  std::string pack;
  std::string name;  // file name of the binary level: the list caption and score key
  fs::path source;
  fs::path binary;
};

std::vector<std::string> SourcePacks() {
  std::vector<std::string> packs;
  const fs::path root = SourceDir() / "assets/levels";
  if (!fs::is_directory(root)) return packs;
  for (const auto& entry : fs::directory_iterator(root))
    if (entry.is_directory()) packs.push_back(entry.path().filename().string());
  std::sort(packs.begin(), packs.end());
  return packs;
}

std::vector<SourceLevel> SourceLevels(const std::string& pack) {
  std::vector<SourceLevel> levels;
  for (const auto& entry : fs::directory_iterator(SourceDir() / "assets/levels" / pack)) {
    if (entry.path().extension() != ".txt") continue;
    const std::string name = entry.path().stem().string();
    levels.push_back({pack, name, entry.path(), SourceDir() / "Media/Levels" / pack / name});
  }
  std::sort(levels.begin(), levels.end(),
            [](const SourceLevel& a, const SourceLevel& b) { return a.name < b.name; });
  return levels;
}

std::vector<SourceLevel> AllSourceLevels() {
  std::vector<SourceLevel> all;
  for (const std::string& pack : SourcePacks()) {
    auto levels = SourceLevels(pack);
    all.insert(all.end(), levels.begin(), levels.end());
  }
  return all;
}

// The info box lines as the play state cuts them: each up to and with its '|'.
std::vector<std::string> InfoLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start)) {
    lines.push_back(text.substr(start, bar - start + 1));
    start = bar + 1;
  }
  return lines;
}

std::unique_ptr<GlyphFont> GameFont() {
  for (const fs::path& path : {SourceDir() / "Media/Fonts/bbl.ttf",
                               fs::path("/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf")})
    if (fs::exists(path))
      if (auto font = GlyphFont::Load(path.string(), 26, true)) return font;
  return nullptr;
}

int Code(const LevelData& level, int layer, int x, int y) { return level.cells[layer][x][y]; }

// The first frame centres the player's start cell on the 800 x 600 screen, and
// the status bar covers the bottom 40 pixels: whole cells are in view from 9
// columns left to 9 right of the start, and from 7 rows above to 6 below.
constexpr int kViewLeft = 9, kViewRight = 9, kViewUp = 7, kViewDown = 6;

// Every cell that matters to the puzzle (anything but wall or void) lying
// outside the view of the first frame, as (column, row).
std::vector<std::pair<int, int>> CellsOutOfStartView(const LevelData& level) {
  int startX = 0, startY = 0;
  for (int x = 0; x < iMapWidth; ++x)
    for (int y = 0; y < iMapHeight; ++y)
      if (Code(level, 2, x, y) == 2) startX = x, startY = y;
  std::vector<std::pair<int, int>> out;
  for (int x = 0; x < iMapWidth; ++x)
    for (int y = 0; y < iMapHeight; ++y) {
      const bool wallOrVoid = (Code(level, 0, x, y) == 0 || Code(level, 0, x, y) == 2) &&
                              Code(level, 1, x, y) == 0 && Code(level, 2, x, y) == 0;
      const bool inView = x >= startX - kViewLeft && x <= startX + kViewRight && y >= startY - kViewUp &&
                          y <= startY + kViewDown;
      if (!wallOrVoid && !inView) out.emplace_back(x, y);
    }
  return out;
}

LevelData LevelOf(const std::string& text) {
  LevelTextError error;
  const auto parsed = ParseLevelText(text, &error);
  EXPECT_TRUE(parsed.has_value()) << error.line << ": " << error.message;
  return parsed.value_or(LevelData{});
}

// Callers trace the source's path, so a parse error names the file.
LevelData ParseSource(const SourceLevel& level) { return LevelOf(ReadFileText(level.source.string())); }

class ShippedLevelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    levels_ = AllSourceLevels();
    ASSERT_FALSE(levels_.empty()) << "no level sources under " << (SourceDir() / "assets/levels");
  }
  std::vector<SourceLevel> levels_;
};

// The edges of the first frame's view, one cell inside and one outside each.
TEST(StartViewTest, CellsAroundTheStartAreInViewUpToTheScreenEdgesAndStatusBar) {
  struct Case {
    int dx, dy;
    bool inView;
  };
  const Case cases[] = {
      {-9, 0, true}, {-10, 0, false}, {9, 0, true}, {10, 0, false}, {0, -7, true},   {0, -8, false},
      {0, 6, true},  {0, 7, false},   {9, 6, true}, {-9, -7, true}, {10, -8, false}, {-10, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("offset " + std::to_string(c.dx) + "," + std::to_string(c.dy));
    // The start in the middle of an empty grid and one crystal at the offset.
    const int startX = 12, startY = 10;
    std::vector<std::string> rows(iMapHeight, std::string(iMapWidth, ' '));
    rows[startY][startX] = 'P';
    rows[startY + c.dy][startX + c.dx] = '*';
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    const auto out = CellsOutOfStartView(LevelOf(text));
    const std::vector<std::pair<int, int>> expected =
        c.inView ? std::vector<std::pair<int, int>>{}
                 : std::vector<std::pair<int, int>>{{startX + c.dx, startY + c.dy}};
    EXPECT_EQ(out, expected);
  }
}

// A room that is small enough but starts the player in its top left corner:
// the crates and the key at the bottom lie under the status bar, while walls
// out of view do not count.
TEST(StartViewTest, APuzzleBelowTheStatusBarIsReported) {
  const LevelData level = LevelOf(R"(##########
#P.......#
#........#
#........#
#........#
#........#
#........#
#........#
##C#######
##K#######
##########
)");
  const std::vector<std::pair<int, int>> expected = {{2, 8}, {2, 9}};
  EXPECT_EQ(CellsOutOfStartView(level), expected);
}

TEST_F(ShippedLevelsTest, EveryLevelFileIsItsConvertedSource) {
  for (const SourceLevel& level : levels_) {
    SCOPED_TRACE(level.source.string());
    const LevelData parsed = ParseSource(level);
    ASSERT_TRUE(fs::is_regular_file(level.binary)) << "missing; run scripts/build_levels.sh";
    EXPECT_TRUE(ReadFileText(level.binary.string()) == LevelFileBytes(parsed))
        << level.binary << " differs from its source; run scripts/build_levels.sh";
  }
}

TEST_F(ShippedLevelsTest, EveryPackFolderHoldsOnlyConvertedLevelsAndItsAuthor) {
  for (const std::string& pack : SourcePacks()) {
    SCOPED_TRACE(pack);
    const fs::path folder = SourceDir() / "Media/Levels" / pack;
    ASSERT_TRUE(fs::is_directory(folder));
    std::set<std::string> sources;
    for (const SourceLevel& level : SourceLevels(pack)) sources.insert(level.name);
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name == "INFO.txt") continue;
      EXPECT_EQ(sources.count(name), 1u) << name << " has no source in assets/levels/" << pack;
    }
    EXPECT_NE(ReadSettingString((folder / "INFO.txt").string(), "AUTHOR"), "")
        << "the pack selection shows the AUTHOR of INFO.txt";
  }
}

TEST_F(ShippedLevelsTest, NamesAreShortNumberedAndSortInPlayOrder) {
  const std::regex form(R"(([0-9]{2}) [A-Za-z][A-Za-z' -]*[A-Za-z])");
  for (const std::string& pack : SourcePacks()) {
    SCOPED_TRACE(pack);
    int expected = 1;
    for (const SourceLevel& level : SourceLevels(pack)) {
      std::smatch match;
      EXPECT_TRUE(std::regex_match(level.name, match, form)) << level.name;
      EXPECT_LE(level.name.size(), 16u) << level.name;
      if (match.size() > 1) {
        EXPECT_EQ(std::stoi(match[1].str()), expected++) << level.name;
      }
    }
  }
}

TEST_F(ShippedLevelsTest, StartTextFitsTheInfoBox) {
  const auto font = GameFont();
  for (const SourceLevel& level : levels_) {
    SCOPED_TRACE(level.source.string());
    const std::string text = ParseSource(level).startText;
    ASSERT_FALSE(text.empty()) << "every shipped level greets the player with its title";
    const auto lines = InfoLines(text);
    EXPECT_EQ(text.back(), '|') << "text after the last '|' is never shown";
    EXPECT_GE(lines.size(), 2u) << "a title and at least one line";
    EXPECT_LE(lines.size(), 14u) << "more lines run into the CONTINUE button";
    if (!lines.empty()) {
      EXPECT_EQ(lines[0], level.name.substr(3) + "|") << "the first line is the title";
    }
    for (const std::string& line : lines) {
      EXPECT_LT(line.size(), 100u) << line;
      // The box is 720 pixels wide; leave a margin on each side.
      if (font) {
        EXPECT_LE(font->TextWidth(line), 700) << line;
      }
    }
  }
  if (!font) GTEST_SKIP() << "game font not found: widths not measured";
}

TEST_F(ShippedLevelsTest, LevelsAreWalledInAndFitThePlayView) {
  for (const SourceLevel& level : levels_) {
    SCOPED_TRACE(level.source.string());
    const LevelData data = ParseSource(level);
    int players = 0, keys = 0, startX = 0, startY = 0;
    std::vector<std::pair<int, int>> movers;  // everything that can leave: the player and boulders
    for (int x = 0; x < iMapWidth; ++x)
      for (int y = 0; y < iMapHeight; ++y) {
        if (Code(data, 2, x, y) == 2) ++players, startX = x, startY = y;
        if (Code(data, 1, x, y) == 6) ++keys;
        if (Code(data, 1, x, y) == 4) movers.emplace_back(x, y);
      }
    EXPECT_EQ(players, 1);
    EXPECT_GE(keys, 1) << "a level without keys ends at once";
    movers.emplace_back(startX, startY);
    // The whole puzzle is on screen when play begins; only walls may lie beyond.
    for (const auto& [x, y] : CellsOutOfStartView(data))
      ADD_FAILURE() << "column " << x << ", row " << y << " is out of view at the start";

    // Every cell reachable through anything but walls has ground and stays on the grid.
    std::vector<std::vector<bool>> seen(iMapWidth, std::vector<bool>(iMapHeight, false));
    std::vector<std::pair<int, int>> todo = movers;
    while (!todo.empty()) {
      const auto [x, y] = todo.back();
      todo.pop_back();
      if (x < 0 || y < 0 || x >= iMapWidth || y >= iMapHeight) {
        ADD_FAILURE() << "open to the edge of the grid near column " << x << ", row " << y;
        continue;
      }
      if (seen[x][y] || Code(data, 0, x, y) == 2) continue;
      seen[x][y] = true;
      EXPECT_NE(Code(data, 0, x, y), 0) << "open to the void at column " << x << ", row " << y;
      todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
  }
}

}  // namespace
