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

std::optional<std::vector<std::string>> ReadLines(const std::string& file) {
  const auto content = ReadWholeFile(file);
  if (!content) return std::nullopt;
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

std::optional<std::string> FindValue(const std::string& file, const std::string& key) {
  const std::string pattern = key + "=";
  const auto lines = ReadLines(file);
  if (!lines) {
    DebugLog("Failed to open requested ini-file from: " + file);
    return std::nullopt;
  }
  for (const auto& line : *lines) {
    if (StartsWith(line, pattern)) return RemoveAll(line, pattern);
  }
  return std::nullopt;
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

int ReadSettingInt(const std::string& file, const std::string& key) {
  if (const auto value = FindValue(file, key)) return SettingTextToInt(*value);
  DebugLog("Returning NULL value from 'ReadSettingInt'-function, while searching for: " + key);
  return 0;
}

std::string ReadSettingString(const std::string& file, const std::string& key) {
  if (const auto value = FindValue(file, key)) return *value;
  DebugLog("Returning zero value from 'ReadSettingInt'-function, while searching for: " + key);
  return "";
}

int WriteSetting(const std::string& file, const std::string& key, const std::string& value) {
  auto existing = ReadLines(file);
  std::vector<std::string> lines;
  if (existing) {
    lines = std::move(*existing);
  } else {
    DebugLog("Failed to open file from: " + file);
  }
  const std::string pattern = key + "=";
  const std::string newLine = key + "=" + value;
  bool replaced = false;
  for (auto& line : lines) {
    if (StartsWith(line, pattern)) {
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
  if (!WriteFileAtomically(file, content)) DebugLog("Failed to write file: " + file);
  return 0;
}

int CountRows(const std::string& file) {
  // Opened for reading and writing, as the game always has: a file that
  // cannot be written to counts as not there.
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) return 0;
  std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
  if (!stream) return 0;
  DebugLog("Counting Rows");
  const std::string content((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  return static_cast<int>(SplitLines(content).size());
}

int StoreSetting(const std::string& file, const std::string& key, const std::string& value) {
  MakeFolderFor(file);
  return WriteSetting(file, key, value);
}
