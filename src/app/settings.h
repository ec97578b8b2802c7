// Files of key=value lines: Settings.ini, a level's StartText, a pack's
// INFO.txt and the hiscore files all go through these four functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/common/outcome.h"

// How a key finds its line. Prefix: the first line that begins with the key
// and "=". Exact: the same, but a line whose value (every key + "=" removed)
// still holds a "=" belongs to a longer key with a "=" in it: the line
// "a=b=12" is the key "a=b" with 12, never the key "a". The best scores use
// Exact, as their keys are level names and their values plain numbers.
enum class KeyMatch { Prefix, Exact };

int ReadSettingInt(const std::string& file, const std::string& key, KeyMatch match = KeyMatch::Prefix);
std::string ReadSettingString(const std::string& file, const std::string& key,
                              KeyMatch match = KeyMatch::Prefix);
// Always returns 0. The new content goes to a temporary file in the same
// folder that is renamed over the old one, so a failed write loses nothing.
int WriteSetting(const std::string& file, const std::string& key, const std::string& value);
// WriteSetting that tells: a failure with the reason ("Permission denied",
// "No space left on device") when nothing was stored. A file that is there
// but cannot be read (not a regular file, too large, no permission) is never
// replaced, since its lines could not be kept.
Outcome<void> StoreSetting(const std::string& file, const std::string& key, const std::string& value,
                           KeyMatch match);
int CountRows(const std::string& file);
// WriteSetting for the player's own files: the folder is made on the first
// write (an installed game's settings folder starts missing).
int StoreSetting(const std::string& file, const std::string& key, const std::string& value);

// Every key of a file at once, for lists that need the values of thousands
// of keys (the bests of a pack): key -> value as the readers above would
// give it, for keys without a "=". Empty when the file cannot be read.
std::unordered_map<std::string, std::string> ReadSettingsTable(const std::string& file,
                                                               KeyMatch match = KeyMatch::Prefix);

// The key's line in content already read, as the readers find it: its
// index among the lines and its value.
struct SettingLine {
  std::size_t index = 0;
  std::string value;
};
std::optional<SettingLine> FindSettingLine(const std::string& content, const std::string& key,
                                           KeyMatch match = KeyMatch::Prefix);

// The integer conversion the readers use: leading blanks, optional sign, then
// decimal digits, "$" hexadecimal or "%" binary; stops at the first misfit.
int SettingTextToInt(const std::string& text);
