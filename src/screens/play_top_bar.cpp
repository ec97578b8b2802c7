/*
 * Builds the bar's three texts from the level selection's lists and draws them on a translucent
 * strip. When the current level is not in those lists only the pack name is filled in, so the
 * drawing needs no check of its own. The texts are built anew on each draw, so a changed level or
 * best shows at once.
 */
#include "screens/play_top_bar.h"

#include <cctype>

#include "app/settings.h"
#include "platform/platform.h"
#include "screens/level_selection.h"

namespace {

constexpr float kBarHeight = 30.0f;
constexpr float kTextScale = 0.75f;
constexpr float kMargin = 10.0f;

// The pars are indexed directly, so their own size is checked besides the level count.
bool CurrentLevelListed() {
  return iCurrentLevel >= 0 && iCurrentLevel < iLevelCount &&
         static_cast<std::size_t>(iCurrentLevel) < iLevelPars.size();
}

}  // namespace

std::string LevelDisplayName(const std::string& fileName) {
  std::size_t start = 0;
  while (start < fileName.size() && std::isdigit(static_cast<unsigned char>(fileName[start])) != 0) ++start;
  // Only a number followed by a separator is a prefix ("10 Crates", "3-Ice").
  if (start == 0 || start == fileName.size()) return fileName;
  std::size_t name = start;
  while (name < fileName.size() &&
         (fileName[name] == ' ' || fileName[name] == '_' || fileName[name] == '-' || fileName[name] == '.'))
    ++name;
  // "10 Crates" becomes "Crates"; "10Crates" has no separator and "10 - " has no name after it, so
  // both are returned whole.
  if (name == start || name == fileName.size()) return fileName;
  return fileName.substr(name);
}

TopBarTexts CurrentTopBarTexts() {
  TopBarTexts texts;
  texts.pack = strCurrentPack;
  if (!CurrentLevelListed()) return texts;
  const std::string& file = ListEntry(strLevelFiles, iCurrentLevel);
  texts.level = "Level " + std::to_string(iCurrentLevel + 1) + " of " + std::to_string(iLevelCount) + ": " +
                LevelDisplayName(file);
  const int par = iLevelPars[static_cast<std::size_t>(iCurrentLevel)];
  const std::string best = LevelFinished(iCurrentLevel) ? ListEntry(strLevelHiscores, iCurrentLevel) : "none";
  // A par of 0 or less is left out, giving "Best 14" alone.
  texts.scores = (par > 0 ? "Par " + std::to_string(par) + "   " : std::string()) + "Best " + best;
  return texts;
}

void RenderTopBar() {
  const TopBarTexts texts = CurrentTopBarTexts();
  const float width = static_cast<float>(GraphicsWidth());
  SetColor(12, 16, 32);
  SetAlpha(0.8f);
  DrawRect(0.0f, 0.0f, width, kBarHeight);
  SetAlpha(1.0f);
  SetScale(kTextScale, kTextScale);
  // Measured widths and heights are unscaled, so they are multiplied by kTextScale: a text height
  // of 20 gives (30 - 15) / 2 = 7.5.
  const float y = (kBarHeight - kTextScale * static_cast<float>(TextHeight("Ag"))) / 2.0f;
  SetColor(190, 210, 255);
  DrawText(texts.pack, kMargin, y);
  SetColor(255, 255, 160);
  DrawText(texts.level, width / 2.0f - kTextScale * static_cast<float>(TextWidth(texts.level)) / 2.0f, y);
  SetColor(255, 255, 255);
  DrawText(texts.scores, width - kMargin - kTextScale * static_cast<float>(TextWidth(texts.scores)), y);
  // The colour is already white here; resetting the scale keeps later drawing at full size.
  SetScale(1.0f, 1.0f);
}
