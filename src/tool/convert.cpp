// `glenrow convert IN OUT` and `glenrow show FILE`: levels between their text
// form and the binary file the game reads.
#include <iostream>

#include "levels/level_text.h"
#include "tool/replay.h"

int RunConvertCommand(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::cerr
        << "usage: glenrow convert IN OUT   (OUT ending in .txt: binary to text; else text to binary)\n";
    return 2;
  }
  // OUT alone sets the direction, and IN is taken to be the other kind whatever it is called:
  // `convert a.txt b.txt` reads a.txt as a binary level.
  const LevelFileKind outKind = LevelFileKindOf(args[1]);
  const LevelFileKind inKind = outKind == LevelFileKind::Text ? LevelFileKind::Binary : LevelFileKind::Text;
  const auto level = ReadLevelFile(args[0], inKind);
  if (!level) {
    std::cerr << "glenrow convert: " << level.message() << "\n";
    return 2;
  }
  // A failed write gives 1, which tells it apart from the 2 for wrong arguments or an unreadable
  // IN.
  if (const auto written = WriteLevelFile(args[1], *level, outKind); !written) {
    std::cerr << "glenrow convert: " << written.message() << "\n";
    return 1;
  }
  return 0;
}

int RunShowCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::cerr << "usage: glenrow show FILE\n";
    return 2;
  }
  // Unlike convert, this goes by the name of the input file, so either kind can be shown.
  const auto level = ReadLevelFile(args[0], LevelFileKindOf(args[0]));
  if (!level) {
    std::cerr << "glenrow show: " << level.message() << "\n";
    return 2;
  }
  std::cout << FormatLevelText(*level);
  return 0;
}
