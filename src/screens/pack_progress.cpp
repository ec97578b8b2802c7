#include "screens/pack_progress.h"

#include <memory>

#include "app/settings.h"
#include "files/data_paths.h"
#include "files/file_io.h"
#include "levels/hiscore.h"
#include "levels/pars.h"
#include "screens/list_screen.h"

bool BestMeansFinished(const std::string& storedBest) {
  return HiscoreDisplayText(storedBest) != "None" && SettingTextToInt(storedBest) > 0;
}

bool BestAtPar(const std::string& storedBest, int par) {
  return BestMeansFinished(storedBest) && par > 0 && SettingTextToInt(storedBest) <= par;
}

PackProgress CountPackProgress(const std::string& pack) {
  PackProgress progress;
  // The names of a pack's levels are as many as a list holds: kept off the stack.
  const auto names = std::make_unique<NameList>();
  const int count =
      FillNameList(ListFolder(PackFolder(pack), ListedEntries::Any), PackFolder(pack), *names, true, false);
  if (count <= 0) return progress;
  progress.levels = count;
  // Each file once, however many levels the pack lists.
  const auto bests = ReadHiscoreTexts(pack);
  const PackPars pars = ReadPackPars(pack);
  for (int k = 0; k < count; ++k) {
    const auto best = bests.find((*names)[k]);
    if (best == bests.end() || !BestMeansFinished(best->second)) continue;
    ++progress.finished;
    const auto par = pars.pars.find((*names)[k]);
    if (BestAtPar(best->second, par == pars.pars.end() ? 0 : par->second)) ++progress.starred;
  }
  return progress;
}
