// The learnt bounds a file holds, read back on any bytes: the read either
// refuses them and adds nothing, or adds bounds that write out and read back
// the same. The bytes are read for one fixed level with two words a key (most
// levels pack a key into one), so both the keys' order and their words are met.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "levels/level_text.h"
#include "solver/solver.h"
#include "tool/solve_command.h"

namespace {

// Many blocks and cells: a key takes more than one packed word.
constexpr const char* kLevel =
    "##############\n"
    "#P.C.C.C.C.C.#\n"
    "#.~~~~~~~~~~.#\n"
    "#C.S.S.S.S.C.#\n"
    "#.B.._...B.o.#\n"
    "#C.C.C.C.C.DK#\n"
    "##############\n";

struct Layout {
  solver::Grid grid;
  solver::Level level;
  solver::Sim sim;
  Layout() : grid(Grid()), level(grid), sim(level) {}
  static solver::Grid Grid() {
    LevelTextError error;
    const auto parsed = ParseLevelText(kLevel, &error);
    if (!parsed) fuzz::Fail("the fuzz target's own level does not read: " + error.message);
    return SolverGridOf(*parsed);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Backend();
  static const Layout layout;
  solver::LearntBounds read;
  read.UseLayout(layout.level, layout.sim);
  const std::uint8_t* at = data;
  if (!read.ReadFrom(at, data + size)) {
    if (read.size() != 0) fuzz::Fail("refused bytes added bounds");
    if (at != data) fuzz::Fail("refused bytes moved the reading on");
    return 0;
  }
  if (at < data || at > data + size) fuzz::Fail("the reading ended outside the bytes");
  std::string written;
  read.AppendTo(written);
  solver::LearntBounds again;
  again.UseLayout(layout.level, layout.sim);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(written.data());
  if (!again.ReadFrom(bytes, bytes + written.size())) fuzz::Fail("bounds written out do not read back");
  if (bytes != reinterpret_cast<const std::uint8_t*>(written.data()) + written.size())
    fuzz::Fail("bounds written out read back short");
  if (again.Entries() != read.Entries()) fuzz::Fail("bounds written out read back otherwise");
  return 0;
}
