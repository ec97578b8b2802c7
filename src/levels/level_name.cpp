#include "levels/level_name.h"

#include <cctype>
#include <string_view>

namespace {

// Folder separators of every system a level may be shared with, the
// characters other file systems refuse, and '=', which would split the name
// as a key of the best-score file.
constexpr std::string_view kRefused = "/\\:*?\"<>|=";

std::string Quoted(char c) { return c == ' ' ? "a blank" : std::string("'") + c + "'"; }

}  // namespace

std::optional<std::string> RefusedNameCharacter(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u < 0x20 || u >= 0x7F) return "only plain letters, digits and simple signs can be in a name";
  if (kRefused.find(c) != std::string_view::npos) return Quoted(c) + " cannot be in a level's name";
  return std::nullopt;
}

std::optional<std::string> RefusedLevelName(const std::string& name) {
  if (name.empty()) return "the name is empty";
  if (name.size() > static_cast<std::size_t>(kMaxLevelNameLength))
    return "a name has at most " + std::to_string(kMaxLevelNameLength) + " characters";
  for (const char c : name)
    if (auto why = RefusedNameCharacter(c)) return why;
  // A leading dot hides the file (and "." and ".." are folders); blanks at
  // either end cannot be seen in the list.
  if (name.front() == '.') return "a name cannot start with '.'";
  if (name.front() == ' ' || name.back() == ' ') return "a name cannot start or end with a blank";
  std::string lower;
  for (const char c : name) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (lower == "info.txt") return "\"INFO.txt\" holds the pack's description, not a level";
  return std::nullopt;
}
