/*
 * Converts levels between the editable text form, the binary file's bytes, the LevelData structure
 * and the global grid. Reading text splits it into lines, takes the header with its legend, then
 * turns each remaining line into a row. Writing goes the other way and gives legend characters to
 * cells without a standard one. Both directions share one table of standard cells, built from the
 * grid codes, so a character means the same in each. ReadLevelFile and WriteLevelFile choose the
 * form by the kind they are given.
 */
#include "levels/level_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "files/file_io.h"
#include "levels/level_file.h"
#include "world/grid_codes.h"

namespace {

// A level's text form is a few dozen short lines with a legend.
constexpr std::size_t kMaxLevelTextBytes = 1024u * 1024u;

// The three codes of one grid cell, taken together. The defaulted comparison lets a cell be a key
// of the formatter's map; the default value, all zeros, is void.
struct Cell {
  int ground = 0;
  int object = 0;
  int marker = 0;
  auto operator<=>(const Cell&) const = default;
};

// One character and the cell it stands for, looked up by character when reading and by cell when
// writing.
struct Symbol {
  char32_t ch;
  Cell cell;
};

// The common cells, one character each (documented in docs/levels.md): void,
// each ground alone, and each object or marker on floor, on ice and on a
// target tile, as the grid-code table names them.
std::vector<Symbol> MakeSymbols() {
  std::vector<Symbol> symbols = {{U' ', {0, 0, 0}}};
  for (const GridCode& entry : GridCodes()) {
    // Each entry begins as bare floor and bare ice and puts its own code into its layer. By the
    // codes in level_grid.h a crate, object 2, becomes 1,2,0 on floor, 3,2,0 on ice and 1,2,1 on a
    // target tile.
    Cell onFloor{code::Floor, 0, 0};
    Cell onIce{code::Ice, 0, 0};
    if (entry.layer == layer::Ground) {
      onFloor.ground = entry.code;
    } else if (entry.layer == layer::Object) {
      onFloor.object = onIce.object = entry.code;
    } else {
      onFloor.marker = onIce.marker = entry.code;
    }
    Cell onTarget = onFloor;
    onTarget.marker = code::TargetTile;
    // A 0 in the table means that the combination has no character of its own; when written, it
    // takes one from the legend pool.
    if (entry.onFloor != 0) symbols.push_back({entry.onFloor, onFloor});
    if (entry.onIce != 0) symbols.push_back({entry.onIce, onIce});
    if (entry.onTarget != 0) symbols.push_back({entry.onTarget, onTarget});
  }
  return symbols;
}

const std::vector<Symbol>& Symbols() {
  // Built once and not changed afterwards, so the pointers that SymbolOf and SymbolFor return into
  // it stay valid.
  static const std::vector<Symbol> symbols = MakeSymbols();
  return symbols;
}

// Characters no legend may take: ';' starts a comment, '=' and tab are
// separators, ')' would end a raw string literal in a test.
constexpr char32_t kReserved[] = {U';', U'=', U'\t', U'(', U')'};

const std::string kStartTextKey = "StartText=";
const std::string kLegendKey = "Legend ";

// Null when the character is no standard cell; ReadGridRow then looks in the legend.
const Symbol* SymbolOf(char32_t ch) {
  for (const Symbol& symbol : Symbols())
    if (symbol.ch == ch) return &symbol;
  return nullptr;
}

// Null when the cell has no standard character, which is how FormatLevelText finds the cells that
// need a legend line.
const Symbol* SymbolFor(const Cell& cell) {
  for (const Symbol& symbol : Symbols())
    if (symbol.cell == cell) return &symbol;
  return nullptr;
}

bool Reserved(char32_t ch) {
  return std::find(std::begin(kReserved), std::end(kReserved), ch) != std::end(kReserved);
}

// The first byte holds the highest bits and shows how many bytes follow; each of those carries six
// bits. For example 0xC9 becomes 0xC3 (0xC0 with 3) and 0x89 (0x80 with 9).
void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

std::string Utf8(char32_t ch) {
  std::string out;
  AppendUtf8(out, ch);
  return out;
}

// Decodes UTF-8; nullopt on a malformed sequence.
std::optional<std::u32string> DecodeUtf8(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t ch = 0;
    // The top bits of the first byte tell how many bytes follow, and its remaining bits begin the
    // value.
    if (lead < 0x80) {
      ch = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      ch = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      ch = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      ch = lead & 0x07;
    } else {
      // A byte that can only continue a character, or one from 0xF8 up, cannot begin one.
      return std::nullopt;
    }
    // The last byte needed, text[i + extra], has to exist before the loop below reads it.
    if (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      ch = (ch << 6) | (next & 0x3F);
    }
    const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    // Refuses a longer form than needed (0xC0 0x80 gives 0, while two bytes begin at 0x80), values
    // beyond Unicode, and surrogates. So each character has just one accepted byte form.
    if (ch < minimum[extra] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
    out.push_back(ch);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// Characters the formatter gives to rare combinations, in order: spare ASCII
// first, then letters of the Latin, Greek and Cyrillic blocks (all single
// width, none combining), enough for every cell of a level to differ. A
// character a grid code takes as its own is left out.
const std::vector<char32_t>& LegendPool() {
  // The ranges below give 398 + 93 + 131 + 118 = 740 characters, and a level has 30 x 25 = 750
  // cells, so at least ten of the ASCII ones have to remain. None may be in kReserved, as
  // AddLegendLine would refuse the formatter's own output.
  static const std::vector<char32_t> pool = [] {
    std::vector<char32_t> chars;
    auto standard = [](char32_t ch) {
      for (const Symbol& symbol : Symbols())
        if (symbol.ch == ch) return true;
      return false;
    };
    for (const char c : std::string("0123456789aefghijlmnqrtuvwxyzAEFGHIJMNQRTUVWXYZ\"',-:<>?[]^_`{|}$/\\"))
      if (!standard(static_cast<unsigned char>(c))) chars.push_back(static_cast<unsigned char>(c));
    for (char32_t c = 0xC0; c <= 0x24F; ++c)
      if (c != 0xD7 && c != 0xF7) chars.push_back(c);
    for (char32_t c = 0x3A3; c <= 0x3FF; ++c) chars.push_back(c);
    for (char32_t c = 0x400; c <= 0x482; ++c) chars.push_back(c);
    for (char32_t c = 0x48A; c <= 0x4FF; ++c) chars.push_back(c);
    return chars;
  }();
  return pool;
}

// Returns nullopt, so that ParseLevelText can report a line and give up in one statement. A null
// error means the caller wants no reason.
std::nullopt_t Fail(LevelTextError* error, int line, std::string message) {
  if (error != nullptr) {
    error->line = line;
    error->message = std::move(message);
  }
  return std::nullopt;
}

// "1,6,1" (blanks allowed around the numbers) into a cell of codes 0..255.
std::optional<Cell> ParseCodes(const std::string& text) {
  int values[3] = {0, 0, 0};
  std::size_t at = 0;
  for (int n = 0; n < 3; ++n) {
    while (at < text.size() && text[at] == ' ') ++at;
    std::size_t digits = 0;
    int value = 0;
    // At most four digits are taken, which keeps value below 10000. 12345 stops at 1234 and is
    // refused as above 255; 00001 is refused because a digit stands where the comma or the end
    // belongs.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
      value = value * 10 + (text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0 || value > 255) return std::nullopt;
    values[n] = value;
    while (at < text.size() && text[at] == ' ') ++at;
    if (n < 2) {
      if (at >= text.size() || text[at] != ',') return std::nullopt;
      ++at;
    }
  }
  // Anything left after the third number, such as a fourth one, refuses the whole text.
  if (at != text.size()) return std::nullopt;
  return Cell{values[0], values[1], values[2]};
}

// Names a character for an error message; control characters would not show there, so they are
// given by number.
std::string Describe(char32_t ch) {
  if (ch == U'\t') return "a tab";
  if (ch < 0x20 || ch == 0x7F) return "control character " + std::to_string(static_cast<unsigned>(ch));
  return "'" + Utf8(ch) + "'";
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Whether the grid bytes, read as text lines the way the StartText lookup
// reads a file, hold a "StartText=" line with a value.
bool GridReadsAsStartText(const LevelData& level) {
  std::string line;
  // The added line end closes a last line that the grid bytes leave open, so that it is tested as
  // well.
  const std::string bytes = LevelFileBytes(level) + '\n';
  for (const char c : bytes) {
    if (c == '\n' || c == '\0') {
      if (StartsWith(line, kStartTextKey)) {
        std::string value = line;
        // The key is taken out wherever it stands, so "StartText=StartText=" counts as a line
        // without a value.
        for (std::size_t at; (at = value.find(kStartTextKey)) != std::string::npos;)
          value.erase(at, kStartTextKey.size());
        if (!value.empty()) return true;
      }
      line.clear();
    } else if (c != '\r') {
      line.push_back(c);
    }
  }
  return false;
}

}  // namespace

// Decides whether a start text can be written as one line and read back unchanged. ParseLevelText
// and WriteLevelFile both ask it, so the two agree on what is allowed. why may be null and is set
// only on a refusal.
bool StartTextStorable(const std::string& text, std::string* why) {
  auto refuse = [why](const char* reason) {
    if (why != nullptr) *why = reason;
    return false;
  };
  if (text.find('\n') != std::string::npos || text.find('\r') != std::string::npos)
    return refuse("the start text must be one line (use '|' to break lines in the info box)");
  if (text.find('\0') != std::string::npos) return refuse("the start text must not hold a NUL byte");
  if (text.find(kStartTextKey) != std::string::npos)
    return refuse("the start text must not contain \"StartText=\" (the game would drop it)");
  return true;
}

namespace {

// Lines end with LF; a CR before the LF is dropped.
std::vector<std::string> SplitTextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only an empty piece after the last line end is dropped. Blank lines in between stay, because
    // they count for line numbers and as void rows: "A", a blank line and "B" give three lines.
    if (!(last && line.empty())) lines.push_back(std::move(line));
    if (last) break;
    start = end + 1;
  }
  return lines;
}

using Legend = std::map<char32_t, Cell>;

// One "Legend X=ground,object,marker" line (without its key) into the
// legend; the reason when it is refused.
std::optional<std::string> AddLegendLine(const std::string& rest, Legend& legend) {
  // Decoded before it is split, so the character is at 0 and the '=' at 1 however many bytes the
  // character takes.
  const auto decoded = DecodeUtf8(rest);
  if (!decoded || decoded->size() < 2 || (*decoded)[1] != U'=')
    return "a legend line reads: Legend X=ground,object,marker";
  const char32_t ch = (*decoded)[0];
  // A standard character keeps its meaning in every level. ReadGridRow also looks there first, so
  // such a legend line would have no effect.
  if (SymbolOf(ch) != nullptr) return "the legend cannot redefine the standard cell " + Describe(ch);
  if (Reserved(ch) || ch < 0x20 || ch == 0x7F) return Describe(ch) + " cannot be a legend character";
  if (legend.count(ch) != 0) return "a second legend line for " + Describe(ch);
  std::string codes;
  // Back to bytes for ParseCodes, beginning behind the '='.
  for (std::size_t k = 2; k < decoded->size(); ++k) AppendUtf8(codes, (*decoded)[k]);
  const auto cell = ParseCodes(codes);
  if (!cell) return "legend codes must be three numbers 0..255: ground,object,marker";
  legend[ch] = *cell;
  return std::nullopt;
}

// One grid line as row `row` of the level; short rows are void to their end.
std::optional<std::string> ReadGridRow(const std::string& line, int row, const Legend& legend,
                                       LevelData& level) {
  const auto decoded = DecodeUtf8(line);
  if (!decoded) return "the line is not valid UTF-8";
  // Blanks at the end do not count towards the width, so a padded line is accepted, and a blank
  // line passes even below the last row.
  std::size_t used = decoded->size();
  while (used > 0 && (*decoded)[used - 1] == U' ') --used;
  if (used == 0) return std::nullopt;
  // Rows count from 0, so the first one refused is row 25, the 26th.
  if (row >= iMapHeight) return "the level has more than " + std::to_string(iMapHeight) + " rows";
  if (used > static_cast<std::size_t>(iMapWidth))
    return "row " + std::to_string(row) + " is wider than " + std::to_string(iMapWidth) + " cells";
  for (std::size_t column = 0; column < used; ++column) {
    const char32_t ch = (*decoded)[column];
    Cell cell;
    if (const Symbol* symbol = SymbolOf(ch)) {
      cell = symbol->cell;
    } else if (const auto found = legend.find(ch); found != legend.end()) {
      cell = found->second;
    } else {
      return "unknown cell " + Describe(ch) + " in column " + std::to_string(column) +
             (ch == U'\t' ? " (use spaces for void)" : " (define it with a Legend line)");
    }
    // ParseCodes has held legend codes to 0..255, so a byte takes them whole.
    level.cells[layer::Ground][column][row] = static_cast<std::uint8_t>(cell.ground);
    level.cells[layer::Object][column][row] = static_cast<std::uint8_t>(cell.object);
    level.cells[layer::Marker][column][row] = static_cast<std::uint8_t>(cell.marker);
  }
  return std::nullopt;
}

}  // namespace

// Stops at the first refused line and returns nullopt, with the line's number, counted from 1, and
// the reason in error. The legend has to be complete before the rows, since each row is resolved
// as it is read.
std::optional<LevelData> ParseLevelText(const std::string& text, LevelTextError* error) {
  const std::vector<std::string> lines = SplitTextLines(text);
  LevelData level;
  Legend legend;
  bool haveStartText = false;
  std::size_t index = 0;

  // Header: the StartText line, legend lines and comments, in any order.
  for (; index < lines.size(); ++index) {
    const std::string& line = lines[index];
    const int number = static_cast<int>(index) + 1;
    if (StartsWith(line, ";")) continue;
    if (StartsWith(line, kStartTextKey)) {
      if (haveStartText) return Fail(error, number, "a second StartText line");
      haveStartText = true;
      level.startText = line.substr(kStartTextKey.size());
      std::string why;
      if (!StartTextStorable(level.startText, &why)) return Fail(error, number, why);
      continue;
    }
    if (StartsWith(line, kLegendKey)) {
      if (auto refused = AddLegendLine(line.substr(kLegendKey.size()), legend))
        return Fail(error, number, std::move(*refused));
      continue;
    }
    // The first line of another sort ends the header, even a blank one, which is then row 0. From
    // here on a line beginning with ';' is read as a row, no longer as a comment.
    break;
  }

  // Grid: every remaining line is a row, from row 0; missing rows are void.
  for (int row = 0; index < lines.size(); ++index, ++row) {
    if (auto refused = ReadGridRow(lines[index], row, legend, level))
      return Fail(error, static_cast<int>(index) + 1, std::move(*refused));
  }
  return level;
}

// Goes over the cells twice: first to give out legend characters and find the last row in use,
// then to write the rows once the legend lines are out.
std::string FormatLevelText(const LevelData& level) {
  auto cellAt = [&level](int x, int y) {
    return Cell{level.cells[0][x][y], level.cells[1][x][y], level.cells[2][x][y]};
  };
  // Rare combinations get legend characters in reading order.
  std::map<Cell, char32_t> legend;
  // The map is sorted by cell, so this list keeps the order in which the characters were given
  // out.
  std::vector<std::pair<char32_t, Cell>> legendOrder;
  std::size_t nextPool = 0;
  // Stays -1 for a level with nothing but void, which then gets no rows.
  int lastRow = -1;
  for (int y = 0; y < iMapHeight; ++y)
    for (int x = 0; x < iMapWidth; ++x) {
      const Cell cell = cellAt(x, y);
      if (cell != Cell{}) lastRow = y;
      if (SymbolFor(cell) != nullptr || legend.count(cell) != 0) continue;
      // Taken one after the other, so no two cell combinations share a character and the same
      // level gives the same text each time.
      const char32_t ch = LegendPool()[nextPool++];
      legend[cell] = ch;
      legendOrder.emplace_back(ch, cell);
    }

  std::string out;
  if (!level.startText.empty()) out += kStartTextKey + level.startText + "\n";
  for (const auto& [ch, cell] : legendOrder) {
    out += kLegendKey;
    AppendUtf8(out, ch);
    out += "=" + std::to_string(cell.ground) + "," + std::to_string(cell.object) + "," +
           std::to_string(cell.marker) + "\n";
  }
  for (int y = 0; y <= lastRow; ++y) {
    std::string row;
    for (int x = 0; x < iMapWidth; ++x) {
      const Cell cell = cellAt(x, y);
      const Symbol* symbol = SymbolFor(cell);
      // at() finds each cell that has no symbol, as the first pass has entered them all.
      AppendUtf8(row, symbol != nullptr ? symbol->ch : legend.at(cell));
    }
    while (!row.empty() && row.back() == ' ') row.pop_back();
    out += row + "\n";
  }
  return out;
}

// Behind the start text line a cell's byte is at (layer * 30 + x) * 25 + y: layer 1, column 2, row
// 3 is at 803. ReadBinaryLevel depends on this order.
std::string LevelFileBytes(const LevelData& level) {
  std::string bytes;
  if (!level.startText.empty()) bytes = kStartTextKey + level.startText + "\n";
  for (int layer = 0; layer < iMapLayers; ++layer)
    for (int x = 0; x < iMapWidth; ++x)
      for (int y = 0; y < iMapHeight; ++y) bytes.push_back(static_cast<char>(level.cells[layer][x][y]));
  return bytes;
}

// Keeps the low byte of each code, the same byte SaveLevelGrid writes. The start text comes from
// the caller, because the grid holds none.
LevelData LevelDataFromGrid(const std::string& startText) {
  LevelData level;
  level.startText = startText;
  for (int layer = 0; layer < iMapLayers; ++layer)
    for (int x = 0; x < iMapWidth; ++x)
      for (int y = 0; y < iMapHeight; ++y)
        level.cells[layer][x][y] = static_cast<std::uint8_t>(iMapGrid[layer][x][y] & 0xFF);
  return level;
}

// Fills the cells only; the level's start text and strCurrentMap are left to the caller.
void LevelDataToGrid(const LevelData& level) {
  for (int layer = 0; layer < iMapLayers; ++layer)
    for (int x = 0; x < iMapWidth; ++x)
      for (int y = 0; y < iMapHeight; ++y) iMapGrid[layer][x][y] = level.cells[layer][x][y];
}

LevelFileKind LevelFileKindOf(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  // Compared exactly, so ".TXT" counts as binary like every other ending.
  return extension == ".txt" ? LevelFileKind::Text : LevelFileKind::Binary;
}

// The kinds differ in what else they change: a binary read sets strCurrentMap and, when it
// succeeds, iMapGrid, while a text read leaves both alone.
Outcome<LevelData> ReadLevelFile(const std::string& path, LevelFileKind kind) {
  if (kind == LevelFileKind::Binary) {
    // The grid and its start text from one read, left in iMapGrid as the game loads it.
    return LoadLevelGrid(path);
  }
  const auto text = ReadWholeFile(path, kMaxLevelTextBytes);
  if (!text) return Failure{text.reason(), "cannot read the level file '" + path + "'"};
  LevelTextError parseError;
  // A refused text is reported as path, line number and reason, such as "a.txt:3: a second
  // StartText line".
  auto level = ParseLevelText(*text, &parseError);
  if (!level)
    return Failure{FailReason::Malformed,
                   path + (parseError.line > 0 ? ":" + std::to_string(parseError.line) : "") + ": " +
                       parseError.message};
  return std::move(*level);
}

Outcome<void> WriteLevelFile(const std::string& path, const LevelData& level, LevelFileKind kind) {
  std::string why;
  // Both refusals come before the write, so they leave a file already at path as it was.
  if (!StartTextStorable(level.startText, &why)) return Failure{FailReason::Malformed, why};
  // A level with a start text has the key on its first line anyway, so only a bare grid needs this
  // test.
  if (kind == LevelFileKind::Binary && level.startText.empty() && GridReadsAsStartText(level)) {
    // Only codes far outside the game's own can spell this; the game would
    // then skip the first grid line.
    return Failure{FailReason::Malformed,
                   "the grid codes spell a \"StartText=\" line; the game would misread the file"};
  }
  const std::string bytes = kind == LevelFileKind::Text ? FormatLevelText(level) : LevelFileBytes(level);
  if (const auto written = WriteFileAtomically(path, bytes); !written)
    return Failure{written.reason(), "cannot write the level file '" + path + "'"};
  return {};
}
