/*
 * Turns a level with its name, info text and optional solution into one line of text and back.
 * EncodeShareCode builds a plain body, compresses it, frames it with version, length and checksum,
 * and spells the bytes as characters. DecodeShareCode undoes these steps in reverse and stops at
 * the first check that fails, so the order of its checks matters. It applies RefusedForSharing
 * itself at the end, while EncodeShareCode leaves that call to its caller.
 */
#include "levels/share_code.h"

#include <array>
#include <cstdint>
#include <vector>

#include <zlib.h>

#include "levels/level_name.h"

namespace {

// Record: version, body length (varint), the body compressed with zlib, and
// a CRC-32 (big-endian) of everything before it. Body: flags, name, info text
// and solution (each a varint length and its bytes), then the 2250 grid bytes
// row by row within each layer.
constexpr std::uint8_t kVersion = 1;
constexpr std::uint8_t kHasSolution = 1;
constexpr std::size_t kGridBytes = static_cast<std::size_t>(iMapLayers) * iMapWidth * iMapHeight;
// Each 5 is the longest length prefix GetVarint accepts and the 1 is the flags byte.
// DecodeShareCode allocates no body above this bound, so a new body field has to be added here
// too.
constexpr std::size_t kMaxBody =
    1 + 5 + kMaxLevelNameLength + 5 + kMaxSharedTextBytes + 5 + kMaxSharedSolutionMoves + kGridBytes;

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes AC 02.
// Zero still takes one byte.
void PutVarint(std::string& out, std::size_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

// Reads a varint of at most 5 bytes; nullopt past the end or when longer.
std::optional<std::size_t> GetVarint(std::string_view bytes, std::size_t& at) {
  std::size_t value = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (at >= bytes.size()) return std::nullopt;
    const auto byte = static_cast<std::uint8_t>(bytes[at++]);
    // Widened before the shift, because seven bits moved up by 28 need not fit an int.
    value |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
  }
  return std::nullopt;
}

void PutString(std::string& out, std::string_view text) {
  PutVarint(out, text.size());
  out.append(text);
}

std::optional<std::string> GetString(std::string_view bytes, std::size_t& at, std::size_t maxSize) {
  const auto size = GetVarint(bytes, at);
  // GetVarint never leaves at beyond the end, so the subtraction cannot wrap; at + *size is not
  // compared, since that sum could.
  if (!size || *size > maxSize || *size > bytes.size() - at) return std::nullopt;
  std::string text(bytes.substr(at, *size));
  at += *size;
  return text;
}

std::uint32_t Crc32(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Writes no padding characters. The single byte 01 gives "AQ": its top six bits are 0, and the
// remaining 01 is filled up with four zero bits to 16. Old bits falling off the top of buffer do
// no harm, as only the lowest ones are still unread.
std::string Base64Url(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (const char c : bytes) {
    buffer = (buffer << 8) | static_cast<std::uint8_t>(c);
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kAlphabet[(buffer >> bits) & 0x3F]);
    }
  }
  if (bits > 0) out.push_back(kAlphabet[(buffer << (6 - bits)) & 0x3F]);
  return out;
}

// Only the canonical spelling is taken: the unused low bits of the last
// character must be zero, so every character of a code counts.
std::optional<std::string> FromBase64Url(std::string_view text, std::string* error) {
  // Whatever stays at -1 is refused, which includes "=" and any blank or line break inside the
  // code.
  std::array<int, 256> value{};
  value.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    value[static_cast<std::uint8_t>(kAlphabet[i])] = static_cast<int>(i);
  std::string out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int v = value[static_cast<std::uint8_t>(text[i])];
    if (v < 0) {
      const auto c = static_cast<unsigned char>(text[i]);
      // Control bytes, spaces and non-ASCII bytes are described instead of being copied into the
      // message. The position counts from 1 and includes the prefix, so the first character after
      // "TG2-" is number 5.
      const std::string shown = c >= 0x21 && c < 0x7F ? std::string("'") + text[i] + "'" : "a character";
      *error = shown + " at position " + std::to_string(kShareCodePrefix.size() + i + 1) +
               " is not part of a share code";
      return std::nullopt;
    }
    buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  // Six bits left over mean a lone last character that completes no byte. Otherwise the leftover
  // bits must be the zeros Base64Url filled in: "AQ" is taken, while "AR" would give the same byte
  // and is refused.
  if (bits >= 6 || (buffer & ((1u << bits) - 1)) != 0) {
    *error = "the code is damaged or incomplete (its last character is not one a code ends with)";
    return std::nullopt;
  }
  return out;
}

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

std::optional<std::string> RefusedForSharing(const SharedLevel& shared) {
  if (auto why = RefusedLevelName(shared.name)) return "the level's name: " + *why;
  if (shared.level.startText.size() > kMaxSharedTextBytes)
    return "the info text is longer than " + std::to_string(kMaxSharedTextBytes) + " bytes";
  std::string why;
  if (!StartTextStorable(shared.level.startText, &why)) return why;
  if (shared.solution) {
    if (shared.solution->size() > kMaxSharedSolutionMoves)
      return "the solution is longer than " + std::to_string(kMaxSharedSolutionMoves) + " moves";
    if (shared.solution->find_first_not_of("URDL") != std::string::npos)
      return "a solution holds only the moves U, R, D and L";
  }
  return std::nullopt;
}

std::string EncodeShareCode(const SharedLevel& shared) {
  std::string body;
  // The flag tells a solution of no moves from no solution at all, since both are written below as
  // an empty string.
  body.push_back(static_cast<char>(shared.solution ? kHasSolution : 0));
  PutString(body, shared.name);
  PutString(body, shared.level.startText);
  PutString(body, shared.solution.value_or(""));
  // This nesting is part of the format: DecodeShareCode reads with the same loops, although cells
  // is indexed column before row.
  for (int layer = 0; layer < iMapLayers; ++layer)
    for (int y = 0; y < iMapHeight; ++y)
      for (int x = 0; x < iMapWidth; ++x) body.push_back(static_cast<char>(shared.level.cells[layer][x][y]));

  // packedSize goes in as the room available and comes back as the bytes used, hence the resize
  // afterwards.
  uLongf packedSize = compressBound(static_cast<uLong>(body.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(body.data()),
            static_cast<uLong>(body.size()), Z_BEST_COMPRESSION);
  packed.resize(packedSize);

  std::string record;
  record.push_back(static_cast<char>(kVersion));
  PutVarint(record, body.size());
  record += packed;
  const std::uint32_t crc = Crc32(record);
  for (int shift = 24; shift >= 0; shift -= 8) record.push_back(static_cast<char>((crc >> shift) & 0xFF));
  return std::string(kShareCodePrefix) + Base64Url(record);
}

Outcome<SharedLevel> DecodeShareCode(std::string_view code) {
  std::string why;
  auto refuse = [&](std::string message) -> Outcome<SharedLevel> {
    return Failure{FailReason::Malformed, std::move(message)};
  };
  const std::string_view text = Trimmed(code);
  if (text.empty()) return refuse("there is no code (it is empty)");
  if (text.size() > kMaxShareCodeLength) return refuse("the text is far too long to be a share code");
  if (text.substr(0, kShareCodePrefix.size()) != kShareCodePrefix)
    return refuse("a share code starts with \"" + std::string(kShareCodePrefix) + "\"");
  const auto record = FromBase64Url(text.substr(kShareCodePrefix.size()), &why);
  if (!record) return refuse(why);
  const std::string_view bytes(*record);
  const std::string damaged = "the code is damaged or incomplete (its checksum does not match)";
  // One version byte, at least one length byte and four checksum bytes; anything shorter would
  // make the subtractions below wrap.
  if (bytes.size() < 1 + 1 + 4) return refuse(damaged);
  std::uint32_t stored = 0;
  for (std::size_t i = bytes.size() - 4; i < bytes.size(); ++i)
    stored = (stored << 8) | static_cast<std::uint8_t>(bytes[i]);
  const std::string_view signedPart = bytes.substr(0, bytes.size() - 4);
  // Checked before the version, so that a damaged version byte is reported as damage and not as
  // another format.
  if (Crc32(signedPart) != stored) return refuse(damaged);
  if (static_cast<std::uint8_t>(bytes[0]) != kVersion)
    return refuse("the code was made by another version of the game (format " +
                  std::to_string(static_cast<int>(static_cast<std::uint8_t>(bytes[0]))) + ")");
  std::size_t at = 1;
  const auto bodySize = GetVarint(signedPart, at);
  // The claimed length is bounded before it sizes the buffer below.
  if (!bodySize || *bodySize > kMaxBody)
    return refuse("the code claims a level larger than any level can be");

  std::string body(*bodySize, '\0');
  // uncompress gets the claimed size as its limit and returns the real one. A longer body fails
  // with an error status, a shorter one by the size comparison.
  uLongf unpackedSize = static_cast<uLongf>(body.size());
  const std::string_view packed = signedPart.substr(at);
  const int status =
      uncompress(reinterpret_cast<Bytef*>(body.data()), &unpackedSize,
                 reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size()));
  if (status != Z_OK || unpackedSize != body.size()) return refuse("the code's level cannot be unpacked");

  const std::string broken = "the code's level is not well formed";
  std::size_t pos = 0;
  SharedLevel shared;
  // With an empty body this reads the string's terminating zero, and the first GetString then
  // refuses because pos is already past the end.
  const auto flags = static_cast<std::uint8_t>(body[pos++]);
  if ((flags & ~kHasSolution) != 0) return refuse(broken);
  auto name = GetString(body, pos, kMaxLevelNameLength);
  auto startText = name ? GetString(body, pos, kMaxSharedTextBytes) : std::nullopt;
  auto solution = startText ? GetString(body, pos, kMaxSharedSolutionMoves) : std::nullopt;
  // A failed field leaves the later ones empty, so testing solution covers all three. Requiring
  // exactly the grid's size keeps the loops below in range and refuses trailing bytes.
  if (!solution || body.size() - pos != kGridBytes) return refuse(broken);
  if ((flags & kHasSolution) == 0 && !solution->empty()) return refuse(broken);
  shared.name = std::move(*name);
  shared.level.startText = std::move(*startText);
  if ((flags & kHasSolution) != 0) shared.solution = std::move(*solution);
  for (int layer = 0; layer < iMapLayers; ++layer)
    for (int y = 0; y < iMapHeight; ++y)
      for (int x = 0; x < iMapWidth; ++x)
        shared.level.cells[layer][x][y] = static_cast<std::uint8_t>(body[pos++]);
  // A matching checksum says only that the bytes arrived intact, so the name, text and moves still
  // have to meet the rules for sharing.
  if (auto refused = RefusedForSharing(shared)) return refuse("the code's level cannot be used: " + *refused);
  return shared;
}
