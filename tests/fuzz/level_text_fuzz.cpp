// The level text form on any text: a parse either fails with a message or
// gives a level whose canonical text parses back to the same level, and
// formatting that text again gives the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "levels/level_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  LevelTextError error;
  const auto level = ParseLevelText(text, &error);
  if (!level) {
    if (error.message.empty()) fuzz::Fail("a refused text without a message");
    return 0;
  }
  const std::string formatted = FormatLevelText(*level);
  LevelTextError again;
  const auto reparsed = ParseLevelText(formatted, &again);
  if (!reparsed) fuzz::Fail("canonical text does not parse: " + again.message + "\n" + formatted);
  if (!(*reparsed == *level)) fuzz::Fail("canonical text parses to another level:\n" + formatted);
  if (FormatLevelText(*reparsed) != formatted) fuzz::Fail("formatting is not stable:\n" + formatted);
  return 0;
}
