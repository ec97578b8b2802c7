// Files of key=value lines: Settings.ini, a level's StartText, a pack's
// INFO.txt and the hiscore files all go through these four functions.
#pragma once

#include <string>

int ReadSettingInt(const std::string& file, const std::string& key);
std::string ReadSettingString(const std::string& file, const std::string& key);
// Always returns 0. The new content goes to a temporary file in the same
// folder that is renamed over the old one, so a failed write loses nothing.
int WriteSetting(const std::string& file, const std::string& key, const std::string& value);
int CountRows(const std::string& file);
// WriteSetting for the player's own files: the folder is made on the first
// write (an installed game's settings folder starts missing).
int StoreSetting(const std::string& file, const std::string& key, const std::string& value);

// The integer conversion the readers use: leading blanks, optional sign, then
// decimal digits, "$" hexadecimal or "%" binary; stops at the first misfit.
int SettingTextToInt(const std::string& text);
