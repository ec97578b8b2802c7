// Share codes: a level (grid, name, info text) and optionally a solution as
// one line of printable text, "TG2-" and URL-safe base64 of a compressed,
// checksummed record (the format is in docs/levels.md). A code that is
// damaged, cut short or claims more than a level can hold is refused with a
// message; decoding never trusts a length it has not checked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "levels/level_text.h"

inline constexpr std::string_view kShareCodePrefix = "TG2-";
// The largest info text and solution a code may carry.
inline constexpr std::size_t kMaxSharedTextBytes = 4096;
inline constexpr std::size_t kMaxSharedSolutionMoves = 100000;
// No code is longer (a full grid of noise, the longest text and solution fit).
inline constexpr std::size_t kMaxShareCodeLength = 256u * 1024u;

struct SharedLevel {
  std::string name;
  LevelData level;
  std::optional<std::string> solution;  // commands U R D L; nullopt when none is carried

  bool operator==(const SharedLevel&) const = default;
};

// Why the level cannot be put in a code (a name or text it cannot carry,
// a solution with other letters than U R D L); nullopt when it can.
std::optional<std::string> RefusedForSharing(const SharedLevel& shared);
// The code; the level must pass RefusedForSharing.
std::string EncodeShareCode(const SharedLevel& shared);
// The level in a code (blanks and line breaks around it are ignored);
// a failure (Malformed) with a message when it is not a whole, undamaged code.
Outcome<SharedLevel> DecodeShareCode(std::string_view code);
