/*
 * Keeps running totals of play in a small key=value file. AddStatistics reads the stored totals,
 * adds the new amounts and rewrites the whole file under a lock, while unreadable entries are
 * logged and skipped.
 */
#include "levels/statistics.h"

#include <algorithm>

#include "app/settings.h"
#include "files/data_paths.h"
#include "files/file_io.h"
#include "platform/platform.h"

namespace {

// Ties a key to its member, so reading, adding and writing all follow the one table below.
struct Field {
  const char* key;
  long long PlayStatistics::*value;
};
constexpr Field kFields[] = {
    {"MOVES", &PlayStatistics::moves},
    {"UNDOS", &PlayStatistics::undos},
    {"HINTS", &PlayStatistics::hints},
    {"SECONDS", &PlayStatistics::seconds},
};

// A count as stored: decimal digits only, below a bound that adding never overflows.
bool ParseCount(const std::string& text, long long& value) {
  // Fifteen digits is also the width of the cap in Sum, so a total that has reached the cap can
  // still be read back.
  if (text.empty() || text.size() > 15) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

PlayStatistics ParseStatistics(const std::string& content) {
  PlayStatistics figures;
  for (const auto& field : kFields) {
    const auto line = FindSettingLine(content, field.key);
    if (!line) continue;
    // Trailing carriage returns and spaces are cut from a copy; the log line shows the value as
    // found.
    std::string text = line->value;
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
    long long value = 0;
    if (ParseCount(text, value)) {
      figures.*field.value = value;
    } else {
      DebugLog(std::string("Ignoring ") + field.key + "=" + line->value + " in " + StatisticsFile() +
               ": not a count");
    }
  }
  return figures;
}

// Stops at the cap, comparing before it adds: 999'999'999'999'990 plus 20 gives kMost.
long long Sum(long long a, long long b) {
  constexpr long long kMost = 999'999'999'999'999LL;
  return a > kMost - b ? kMost : a + b;
}

}  // namespace

std::string StatisticsFile() { return HiscoreFolder() + kStatisticsFileName; }

PlayStatistics ReadStatistics() {
  const std::string file = StatisticsFile();
  if (FileType(file) == 0) return {};
  const auto content = ReadWholeFile(file, 64u * 1024u);
  if (!content) {
    DebugLog("Could not read the statistics file: " + file);
    return {};
  }
  return ParseStatistics(*content);
}

Outcome<void> AddStatistics(const PlayStatistics& added) {
  const std::string file = StatisticsFile();
  if (!MakeFolderFor(file))
    return Failure{FailReason::Unwritable, "cannot make the folder " + HiscoreFolder()};
  // Held until the function returns, so that no other holder of the lock can write between the
  // read and the write and lose an addition.
  const FileUpdateLock lock(file);
  PlayStatistics figures = ReadStatistics();
  std::string text;
  for (const auto& field : kFields) {
    // A negative amount counts as 0, so adding never lowers a total.
    figures.*field.value = Sum(figures.*field.value, std::max(0LL, added.*field.value));
    text += std::string(field.key) + "=" + std::to_string(figures.*field.value) + "\n";
  }
  return WriteFileAtomically(file, text);
}
