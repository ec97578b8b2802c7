// The key=value files on any content, key and value. The first byte splits
// the rest into key, value and file content. Properties: the readers agree
// with the lookup in memory; a write stores the value where the readers find
// it, in both matching rules, and keeps every line of other keys in order.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/settings.h"
#include "fuzz_support.h"

namespace {

std::vector<std::string> Lines(const std::string& content) {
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

bool Clean(const std::string& text) {
  return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Backend();
  if (size < 2) return 0;
  const std::size_t keyLength = data[0] % 12;
  const std::size_t valueLength = (data[0] / 12) % 8;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string key = rest.substr(0, keyLength);
  const std::string value = rest.substr(std::min(rest.size(), keyLength), valueLength);
  const std::string content = rest.substr(std::min(rest.size(), keyLength + valueLength));
  const std::string path = fuzz::ScratchFile("keys.ini");

  for (const KeyMatch match : {KeyMatch::Prefix, KeyMatch::Exact}) {
    fuzz::WriteBytes(path, content);
    const auto found = FindSettingLine(content, key, match);
    if (ReadSettingString(path, key, match) != (found ? found->value : ""))
      fuzz::Fail("the file reader and the lookup in memory disagree");
    if (CountRows(path) != static_cast<int>(Lines(content).size())) fuzz::Fail("CountRows miscounts");

    if (key.empty() || !Clean(key) || !Clean(value)) continue;
    if (match == KeyMatch::Exact &&
        (key.find('=') != std::string::npos || value.find('=') != std::string::npos))
      continue;
    // The readers remove every key + "=" from a line, so such a value cannot read back as it is.
    if (value.find(key + "=") != std::string::npos ||
        (key + "=" + value).find(key + "=", 1) != std::string::npos)
      continue;
    // Lines that hold the key go; the rest stay in order, then maybe the new line.
    std::vector<std::string> others;
    for (const auto& line : Lines(content)) {
      const std::string single = line + "\n";
      if (!FindSettingLine(single, key, match)) others.push_back(line);
    }
    if (!StoreSetting(path, key, value, match)) fuzz::Fail("a store in a writable folder failed");
    if (ReadSettingString(path, key, match) != value) fuzz::Fail("the stored value does not read back");
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> kept;
    for (const auto& line : Lines(written))
      if (line != key + "=" + value) kept.push_back(line);
    if (kept != others) fuzz::Fail("a write changed or lost the lines of other keys");
  }
  return 0;
}
