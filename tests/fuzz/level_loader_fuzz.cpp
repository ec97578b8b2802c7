// The binary level loader on any bytes a level file can hold, then the level
// built from them and played for a few commands by the real objects. The
// bytes after the grid, which the loader ignores, choose the commands.
// Properties: loading never fails for a file the loader accepts but to say so;
// the counters stay in range; a level the tool can write reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "levels/level_file.h"
#include "levels/level_text.h"
#include "tool/replay.h"
#include "world/game_object.h"

namespace {

constexpr std::size_t kMaxCommands = 24;
constexpr long kRestLimit = 4000;  // frames a command may take to settle

std::string CommandsFrom(const std::string& bytes) {
  constexpr std::size_t kGridBytes = 2250;
  std::string commands;
  const char letters[] = {'U', 'R', 'D', 'L', 'Z'};
  for (std::size_t i = kGridBytes; i < bytes.size() && commands.size() < kMaxCommands; ++i)
    commands.push_back(letters[static_cast<unsigned char>(bytes[i]) % 5]);
  return commands;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HeadlessBackend& backend = fuzz::Backend();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::ScratchFile("level");
  fuzz::WriteBytes(path, bytes);

  TGAMEOBJECT::RemoveAll();
  const auto level = LoadLevelGrid(path);
  if (!level) {
    const std::string& error = level.message();
    if (error.empty()) fuzz::Fail("a refused level file without a message");
    // The key reader drops CR bytes wherever they stand, so "S\rtartText="
    // spells the key too.
    std::string withoutCr = bytes;
    std::erase(withoutCr, '\r');
    if (size <= kMaxLevelFileBytes && withoutCr.find("StartText=") == std::string::npos)
      fuzz::Fail("a level file refused for no reason: " + error);
    return 0;
  }
  if (size > kMaxLevelFileBytes) fuzz::Fail("a level file over the size limit was read");

  // What the tool writes, the loader reads back the same.
  const std::string copy = fuzz::ScratchFile("copy");
  if (WriteLevelFile(copy, *level, LevelFileKind::Binary)) {
    const auto again = ReadBinaryLevel(copy);
    if (!again || !(*again == *level)) fuzz::Fail("a written level reads back differently");
  }

  BuildLevelObjects();
  const ReplayResult result = ReplayBuiltLevel(backend, CommandsFrom(bytes), kRestLimit);
  // Ice slides count a move per cell, so moves may exceed the commands.
  if (result.moves < 0 || result.keysCollected > result.keysTotal ||
      result.crystalsCollected > result.crystalsTotal)
    fuzz::Fail("counters out of range after play");
  TGAMEOBJECT::RemoveAll();
  return 0;
}
