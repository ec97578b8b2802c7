#include "app/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "files/data_paths.h"
#include "files/file_io.h"
#include "platform/platform.h"

namespace {

// Settings, best scores and pack information are a few dozen lines; a file
// far larger than that is not one of them and is not taken into memory.
constexpr std::size_t kMaxKeyedFileBytes = 16u * 1024u * 1024u;

// Splits file content into lines: LF or NUL ends a line, CR is dropped
// wherever it stands, and a last line without an end still counts.
std::vector<std::string> SplitLines(const std::string& content) {
  std::vector<std::string> lines;
  std::string line;
  bool pending = false;
  for (const char c : content) {
    if (c == '\n' || c == '\0') {
      lines.push_back(line);
      line.clear();
      pending = false;
    } else {
      if (c != '\r') line.push_back(c);
      pending = true;
    }
  }
  if (pending) lines.push_back(line);
  return lines;
}

Outcome<std::vector<std::string>> ReadLines(const std::string& file) {
  const auto content = ReadWholeFile(file, kMaxKeyedFileBytes);
  if (!content) return content.failure();
  return SplitLines(*content);
}

bool StartsWith(const std::string& line, const std::string& pattern) {
  return line.size() >= pattern.size() && line.compare(0, pattern.size(), pattern) == 0;
}

// The line with every occurrence of pattern removed.
std::string RemoveAll(const std::string& line, const std::string& pattern) {
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t found = line.find(pattern, at);
    if (found == std::string::npos) break;
    out.append(line, at, found - at);
    at = found + pattern.size();
  }
  out.append(line, at, std::string::npos);
  return out;
}

bool LineHolds(const std::string& line, const std::string& pattern, KeyMatch match, std::string& value) {
  if (!StartsWith(line, pattern)) return false;
  value = RemoveAll(line, pattern);
  return match == KeyMatch::Prefix || value.find('=') == std::string::npos;
}

std::optional<std::string> FindValue(const std::string& file, const std::string& key, KeyMatch match) {
  const auto content = ReadWholeFile(file, kMaxKeyedFileBytes);
  if (!content) {
    DebugLog("Failed to open requested ini-file from: " + file);
    return std::nullopt;
  }
  if (auto found = FindSettingLine(*content, key, match)) return std::move(found->value);
  return std::nullopt;
}

// Whether there is nothing at path (or its folder is missing), as opposed to
// something that cannot be read.
bool NothingThere(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

}  // namespace

int SettingTextToInt(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r' ||
                              text[at] == '\v' || text[at] == '\f'))
    ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  int base = 10;
  if (at < text.size() && text[at] == '$') {
    base = 16;
    ++at;
  } else if (at < text.size() && text[at] == '%') {
    base = 2;
    ++at;
  }
  // Wraps like a 32-bit integer would instead of overflowing.
  std::uint32_t value = 0;
  for (; at < text.size(); ++at) {
    const int digit = DigitValue(text[at]);
    if (digit >= base) break;
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
  }
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

std::optional<SettingLine> FindSettingLine(const std::string& content, const std::string& key,
                                           KeyMatch match) {
  const std::string pattern = key + "=";
  const auto lines = SplitLines(content);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string value;
    if (LineHolds(lines[i], pattern, match, value)) return SettingLine{i, std::move(value)};
  }
  return std::nullopt;
}

std::unordered_map<std::string, std::string> ReadSettingsTable(const std::string& file, KeyMatch match) {
  std::unordered_map<std::string, std::string> table;
  const auto content = ReadWholeFile(file, kMaxKeyedFileBytes);
  if (!content) {
    DebugLog("Failed to open requested ini-file from: " + file);
    return table;
  }
  for (const auto& line : SplitLines(*content)) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    // A key without "=" can only be the text before the line's first "=".
    const std::string key = line.substr(0, equals);
    if (table.count(key) != 0) continue;
    std::string value;
    if (LineHolds(line, key + "=", match, value)) table.emplace(key, std::move(value));
  }
  return table;
}

int ReadSettingInt(const std::string& file, const std::string& key, KeyMatch match) {
  if (const auto value = FindValue(file, key, match)) return SettingTextToInt(*value);
  DebugLog("Returning NULL value from 'ReadSettingInt'-function, while searching for: " + key);
  return 0;
}

std::string ReadSettingString(const std::string& file, const std::string& key, KeyMatch match) {
  if (const auto value = FindValue(file, key, match)) return *value;
  DebugLog("Returning zero value from 'ReadSettingInt'-function, while searching for: " + key);
  return "";
}

int WriteSetting(const std::string& file, const std::string& key, const std::string& value) {
  (void)StoreSetting(file, key, value, KeyMatch::Prefix);
  return 0;
}

Outcome<void> StoreSetting(const std::string& file, const std::string& key, const std::string& value,
                           KeyMatch match) {
  // Held across the read, the change and the rename, so that a save of
  // another process in between is never lost.
  const FileUpdateLock lock(file);
  auto existing = ReadLines(file);
  std::vector<std::string> lines;
  if (existing) {
    lines = std::move(*existing);
  } else {
    DebugLog("Failed to open file from: " + file);
    if (!NothingThere(file)) {
      // Writing now would throw away whatever the file holds.
      DebugLog("Failed to write file: " + file + " (" + existing.message() + ")");
      return Failure{existing.reason(), file + " cannot be read: " + existing.message()};
    }
  }
  const std::string pattern = key + "=";
  const std::string newLine = key + "=" + value;
  bool replaced = false;
  for (auto& line : lines) {
    std::string old;
    if (LineHolds(line, pattern, match, old)) {
      line = newLine;
      replaced = true;
    }
  }
  if (!replaced) {
    if (existing) DebugLog("Requested data wasnt founded, so its added: " + key);
    lines.push_back(newLine);
  }
  std::string content;
  for (const auto& line : lines) {
    content += line;
    content += "\r\n";
  }
  auto written = WriteFileAtomically(file, content);
  if (!written) DebugLog("Failed to write file: " + file + " (" + written.message() + ")");
  return written;
}

int CountRows(const std::string& file) {
  // Opened for reading and writing, as the game always has: a file that
  // cannot be written to counts as not there.
  if (access(file.c_str(), R_OK | W_OK) != 0) return 0;
  const auto content = ReadWholeFile(file, kMaxKeyedFileBytes);
  if (!content) return 0;
  DebugLog("Counting Rows");
  return static_cast<int>(SplitLines(*content).size());
}

int StoreSetting(const std::string& file, const std::string& key, const std::string& value) {
  MakeFolderFor(file);
  return StoreSetting(file, key, value, KeyMatch::Prefix) ? 1 : 0;
}
