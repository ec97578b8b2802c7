// The pars and best-solution files of a pack (Pars/<pack>.txt and
// Solutions/<pack>.txt) and the moves of its bests on any bytes, read the
// way the level list reads them (every key at once) and the way play reads
// them (one level at a time).
// Properties: both ways agree for every key the file holds (its par and
// whether a check found it cannot be finished); a par is a positive number;
// a known solution and the stored moves of a best are made only of the four
// commands.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/settings.h"
#include "files/data_paths.h"
#include "fuzz_support.h"
#include "levels/hiscore.h"
#include "levels/pars.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Backend();
  static const bool ready = [] {
    // A checkout-like data folder with one shipped pack.
    DataPaths paths;
    paths.shipped = paths.userData = fuzz::ScratchDir() + "/";
    paths.config = paths.shipped;
    OverrideDataPaths(paths);
    std::filesystem::create_directories(paths.shipped + "Levels/P");
    std::filesystem::create_directories(paths.shipped + "Pars");
    std::filesystem::create_directories(paths.shipped + "Solutions");
    std::filesystem::create_directories(paths.userData + "Hiscores");
    return true;
  }();
  (void)ready;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzz::WriteBytes(ParFile("P"), bytes);
  fuzz::WriteBytes(SolutionFile("P"), bytes);
  fuzz::WriteBytes(BestMovesFile("P"), bytes);

  const auto table = ReadSettingsTable(ParFile("P"));
  const PackPars read = ReadPackPars("P");
  const auto& pars = read.pars;
  const auto& unfinishable = read.unfinishable;
  for (const auto& [level, text] : table) {
    if (ReadSettingString(ParFile("P"), level) != text)
      fuzz::Fail("the table and the one-key reader disagree");
    const int par = ReadPar("P", level);
    const auto listed = pars.find(level);
    if ((listed == pars.end() ? 0 : listed->second) != par) fuzz::Fail("the list's par differs from play's");
    if (par < 0) fuzz::Fail("a negative par");
    if ((unfinishable.count(level) != 0) != KnownUnfinishable("P", level))
      fuzz::Fail("the list and play disagree on a level that cannot be finished");
    const std::string solution = ReadKnownSolution("P", level);
    if (solution.find_first_not_of("URDL") != std::string::npos) fuzz::Fail("a solution with other commands");
    const auto best = ReadBestMoves("P", level);
    if (best && (best->empty() || best->find_first_not_of("URDL") != std::string::npos))
      fuzz::Fail("the stored moves of a best are no line of moves");
  }
  for (const auto& [level, par] : pars) {
    if (par <= 0) fuzz::Fail("a par that is not positive was listed");
    if (table.count(level) == 0) fuzz::Fail("a listed par of no key");
  }
  return 0;
}
