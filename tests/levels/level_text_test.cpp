// The text form of levels: every standard character, legends, errors with
// their line, and the trip text -> binary -> text without loss.
#include <random>

#include "app/settings.h"
#include "support/level_fixture.h"
#include "world/grid_codes.h"

namespace {

// The codes one character stands for, in the order of the layers in LevelData::cells: ground is
// layer 0, object layer 1, marker layer 2. A 0 means that layer holds nothing in the cell, so the
// blank, with three zeros, is the void.
struct CharCase {
  char ch;
  int ground, object, marker;
};

class LevelTextCharTest : public ::testing::TestWithParam<CharCase> {};

TEST_P(LevelTextCharTest, MeansItsCodesBothWays) {
  const CharCase c = GetParam();
  // The leading '.' moves the tested character to column 1. The cells are indexed as layer,
  // column, row, so it is found at [layer][1][0].
  const auto level = ParseLevelText(std::string(".") + c.ch);
  ASSERT_TRUE(level);
  EXPECT_EQ(level->cells[0][1][0], c.ground);
  EXPECT_EQ(level->cells[1][1][0], c.object);
  EXPECT_EQ(level->cells[2][1][0], c.marker);
  // Void at the end of a row is not written, so ". " comes back as ".\n". Every other character in
  // the table prints as itself, and the row gains the line end that the input did not have.
  EXPECT_EQ(FormatLevelText(*level), c.ch == ' ' ? ".\n" : std::string(".") + c.ch + "\n");
}

// The names of parameterized cases may hold only letters, digits and underscores, so a case is
// named by the number of its character: '#' becomes Code35.
INSTANTIATE_TEST_SUITE_P(
    Standard, LevelTextCharTest,
    ::testing::Values(CharCase{' ', 0, 0, 0}, CharCase{'.', 1, 0, 0}, CharCase{'#', 2, 0, 0},
                      CharCase{'~', 3, 0, 0}, CharCase{'D', 1, 1, 0}, CharCase{'C', 1, 2, 0},
                      CharCase{'S', 1, 3, 0}, CharCase{'B', 1, 4, 0}, CharCase{'*', 1, 5, 0},
                      CharCase{'K', 1, 6, 0}, CharCase{'P', 1, 0, 2}, CharCase{'o', 1, 0, 1},
                      CharCase{'&', 1, 2, 1}, CharCase{'%', 1, 3, 1}, CharCase{'@', 1, 4, 1},
                      CharCase{'c', 3, 2, 0}, CharCase{'s', 3, 3, 0}, CharCase{'b', 3, 4, 0},
                      CharCase{'+', 3, 5, 0}, CharCase{'k', 3, 6, 0}, CharCase{'p', 3, 0, 2},
                      CharCase{'O', 3, 0, 1}),
    [](const auto& info) { return "Code" + std::to_string(static_cast<int>(info.param.ch)); });

TEST(LevelTextTest, LayoutRowsColumnsAndVoid) {
  // The four lines become rows 0 to 3: empty, a wall in column 2, empty, a wall in column 0. Were
  // the '\r' of row 1 not dropped, it would be read as a cell in column 3.
  const auto level = ParseLevelText("\n  #\r\n\n#\n");
  ASSERT_TRUE(level);
  LevelData expected;
  expected.cells[0][2][1] = code::Wall;  // row 0 is the empty first line
  expected.cells[0][0][3] = code::Wall;
  EXPECT_EQ(*level, expected);
  // Empty rows above and between the walls are written out, because a row's number is its place in
  // the text. The line ends come back as plain '\n', whatever the input used.
  EXPECT_EQ(FormatLevelText(*level), "\n  #\n\n#\n");
  EXPECT_EQ(FormatLevelText(LevelData{}), "");
  EXPECT_EQ(ParseLevelText(""), LevelData{});
}

TEST(LevelTextTest, HeaderLines) {
  // The comment, StartText and Legend lines take up no rows, so the fifth line is row 0. The
  // legend character \xC3\x80 is two bytes in UTF-8 but fills one column, which puts 'P' in column
  // 2 and not in column 3.
  const auto level = ParseLevelText(
      "; my level\nStartText=Hi|there|\nLegend 1=1,6,1\nLegend \xC3\x80=0, 2 ,0\n1\xC3\x80P\n");
  ASSERT_TRUE(level);
  EXPECT_EQ(level->startText, "Hi|there|");
  EXPECT_EQ(level->cells[1][0][0], 6);
  EXPECT_EQ(level->cells[2][0][0], 1);
  EXPECT_EQ(level->cells[0][1][0], 0);
  EXPECT_EQ(level->cells[1][1][0], 2);
  EXPECT_EQ(level->cells[2][2][0], 2);
  // The comment and the legend characters of the input are not part of the level, so they are
  // lost. The formatter hands out its own from '0' on: the cell in column 0 gets '0', the one in
  // column 1 gets '1', and 'P' needs no legend.
  EXPECT_EQ(FormatLevelText(*level), "StartText=Hi|there|\nLegend 0=1,6,1\nLegend 1=0,2,0\n01P\n");
}

TEST(LevelTextTest, WideLevelFillsAllThirtyColumnsAndTwentyFiveRows) {
  std::string text;
  // Each line is 33 characters long, yet the level is accepted: blanks past column 29 do not count
  // towards the width. Even rows are ground and odd rows wall, hence 1 in row 24 and 2 in row 23.
  for (int row = 0; row < 25; ++row) text += std::string(30, row % 2 ? '#' : '.') + "   \n";
  const auto level = ParseLevelText(text);
  ASSERT_TRUE(level);
  EXPECT_EQ(level->cells[0][29][24], 1);
  EXPECT_EQ(level->cells[0][29][23], 2);
}

// A text that must not parse. The line counts from 1 and includes header lines; the fragment need
// only occur somewhere in the message, so the rest of the wording may change.
struct ErrorCase {
  const char* name;
  std::string text;
  int line;
  std::string fragment;
};

class LevelTextErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(LevelTextErrorTest, SaysWhatAndWhere) {
  LevelTextError error;
  EXPECT_FALSE(ParseLevelText(GetParam().text, &error));
  EXPECT_EQ(error.line, GetParam().line);
  EXPECT_NE(error.message.find(GetParam().fragment), std::string::npos) << error.message;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, LevelTextErrorTest,
    ::testing::Values(ErrorCase{"UnknownCell", "###\n#x#\n", 2, "unknown cell 'x' in column 1"},
                      ErrorCase{"Tab", "#\t#\n", 1, "a tab"},
                      ErrorCase{"TooWide", std::string(31, '#'), 1, "wider than 30"},
                      ErrorCase{"TooManyRows", std::string(26 * 2, '\n') + "#", 53, "more than 25 rows"},
                      ErrorCase{"LegendShape", "Legend 1 = 1,1,1\n", 1, "Legend X=ground,object,marker"},
                      ErrorCase{"LegendCodes", "Legend 1=1,1\n", 1, "three numbers 0..255"},
                      ErrorCase{"LegendTooBig", "Legend 1=1,256,1\n", 1, "three numbers 0..255"},
                      ErrorCase{"LegendRedefines", "Legend C=1,1,1\n", 1, "cannot redefine"},
                      ErrorCase{"LegendReserved", "Legend ;=1,1,1\n", 1, "cannot be a legend character"},
                      ErrorCase{"LegendTwice", "Legend 1=1,1,1\nLegend 1=1,1,1\n", 2, "second legend line"},
                      ErrorCase{"StartTextTwice", "StartText=a|\nStartText=b|\n", 2, "second StartText"},
                      ErrorCase{"StartTextWithKey", "StartText=a StartText=b|\n", 1, "must not contain"},
                      ErrorCase{"BadUtf8", "#\xC3\n", 1, "UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

// Random grids of every byte value: text and binary give back the same level.
class LevelTextRoundTripTest : public WorldFixture {
 protected:
  TempDir dir_;
};

TEST_F(LevelTextRoundTripTest, AnyGridSurvivesTextAndBinary) {
  // The seed is fixed and the standard defines this generator's sequence, so a round that fails
  // will fail again with the same grid.
  std::mt19937 random(4);
  for (int round = 0; round < 30; ++round) {
    LevelData level;
    // The first ten rounds draw from 0 to 6, the range of the standard codes, so standard
    // characters and legends mix. The others draw from all byte values: nearly each of the 750
    // cells is then a combination of its own and needs its own legend character, far more than
    // ASCII offers.
    const int distinct = round < 10 ? 7 : 256;
    for (auto& layer : level.cells)
      for (auto& column : layer)
        for (auto& cell : column) cell = static_cast<std::uint8_t>(random() % distinct);
    if (round % 2 == 1) level.startText = "Round " + std::to_string(round) + "|of thirty|";
    const std::string text = FormatLevelText(level);
    LevelTextError error;
    const auto parsed = ParseLevelText(text, &error);
    ASSERT_TRUE(parsed) << error.line << ": " << error.message;
    EXPECT_EQ(*parsed, level);
    // Formatting the parsed level again must give the same text, so the choice of legend
    // characters may depend on the cells alone.
    EXPECT_EQ(FormatLevelText(*parsed), text);

    const std::string path = dir_.File("level" + std::to_string(round));
    const auto written = WriteLevelFile(path, level, LevelFileKind::Binary);
    ASSERT_TRUE(written) << written.message();
    const auto reread = ReadLevelFile(path, LevelFileKind::Binary);
    ASSERT_TRUE(reread) << reread.message();
    EXPECT_EQ(*reread, level);
    EXPECT_EQ(ReadSettingString(path, "StartText"), level.startText);
  }
}

TEST_F(LevelTextRoundTripTest, GridThatWouldReadAsAStartTextLineIsRefused) {
  LevelData level;
  const std::string spelled = "StartText=x";
  // The letters run down column 0 of layer 0, the first cells in array order. Without a start text
  // the file would begin with these 11 bytes, and a reader could not tell them from a StartText
  // line.
  for (std::size_t i = 0; i < spelled.size(); ++i)
    level.cells[0][0][i] = static_cast<std::uint8_t>(spelled[i]);
  const auto refused = WriteLevelFile(dir_.File("odd"), level, LevelFileKind::Binary);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.reason(), FailReason::Malformed);
  EXPECT_NE(refused.message().find("misread"), std::string::npos);
  level.startText = "Hello|";  // the real first line comes first and wins
  const auto written = WriteLevelFile(dir_.File("odd"), level, LevelFileKind::Binary);
  EXPECT_TRUE(written) << written.message();
  EXPECT_EQ(ReadLevelFile(dir_.File("odd"), LevelFileKind::Binary), level);
}

TEST_F(LevelTextRoundTripTest, BinaryFileHoldsTheStartTextLineThenTheGrid) {
  LevelData level = ParseTestLevel("StartText=Hello|\nP.C");
  const std::string bytes = LevelFileBytes(level);
  // The grid takes one byte per cell: 3 layers x 30 columns x 25 rows = 2250. The text line before
  // it is 17 bytes with its '\n', and it is left out altogether when there is no start text.
  EXPECT_EQ(bytes.size(), std::string("StartText=Hello|\n").size() + 2250);
  EXPECT_EQ(bytes.substr(0, 17), "StartText=Hello|\n");
  level.startText.clear();
  EXPECT_EQ(LevelFileBytes(level).size(), 2250u);
}

TEST_F(LevelTextRoundTripTest, TextFilesAreReadAndWrittenWhole) {
  const std::string path = dir_.File("level.txt");
  // Neither file has been written yet, so the kind is decided from the path alone.
  EXPECT_EQ(LevelFileKindOf(path), LevelFileKind::Text);
  EXPECT_EQ(LevelFileKindOf(dir_.File("Level01")), LevelFileKind::Binary);
  const LevelData level = ParseTestLevel("StartText=Hi|\n#P~C.#");
  ASSERT_TRUE(WriteLevelFile(path, level, LevelFileKind::Text));
  EXPECT_EQ(ReadFileText(path), "StartText=Hi|\n#P~C.#\n");
  const auto reread = ReadLevelFile(path, LevelFileKind::Text);
  ASSERT_TRUE(reread);
  EXPECT_EQ(*reread, level);

  // A file that does not parse, and one that is not there: told apart by reason.
  WriteWholeFile(path, "#x#");
  const auto unparsed = ReadLevelFile(path, LevelFileKind::Text);
  EXPECT_FALSE(unparsed);
  EXPECT_EQ(unparsed.reason(), FailReason::Malformed);
  // For a text file the reader puts the path and the line in front of the parser's own message.
  EXPECT_EQ(unparsed.message(), path + ":1: unknown cell 'x' in column 1 (define it with a Legend line)");
  const auto missing = ReadLevelFile(dir_.File("missing"), LevelFileKind::Binary);
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.reason(), FailReason::Missing);
  EXPECT_EQ(missing.message(), "cannot read the level file '" + dir_.File("missing") + "'");
}

}  // namespace
