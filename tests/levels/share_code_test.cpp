// Share codes: levels with and without text and solution come back whole; a
// code with any one character changed, cut anywhere, with another prefix or
// claiming more than a level holds is refused with a message; names and
// texts a level file or the User Levels folder cannot take are never coded.
#include "levels/share_code.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "levels/level_name.h"
#include "support/level_fixture.h"

namespace {

// Uses ground, object and marker codes together, so that all three layers hold something to lose.
const char* const kSmallLevel = R"(
#######
#P.C.o#
#*.~~K#
#######
)";

// Builds the valid level that the tests start from. Without an argument it carries no solution at
// all, which is not the same as carrying an empty one.
SharedLevel Small(std::optional<std::string> solution = std::nullopt) {
  LevelData level = ParseTestLevel(kSmallLevel);
  level.startText = "A First Try|Push the crate.|";
  return SharedLevel{"My first level (v2)", level, std::move(solution)};
}

// A record as the decoder reads it, signed with a correct checksum, so that
// what is refused is the content and not the checksum.
std::string SignedCode(std::string record) {
  // The checksum covers the record only, not the "TG2-" prefix, and is appended with its highest
  // byte first: 0x12345678 would follow as 12 34 56 78.
  const uLong crc =
      crc32(0L, reinterpret_cast<const Bytef*>(record.data()), static_cast<uInt>(record.size()));
  for (int shift = 24; shift >= 0; shift -= 8) record.push_back(static_cast<char>((crc >> shift) & 0xFF));
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out = "TG2-";
  // Regroups bytes into 6-bit characters. The low 'bits' bits of the buffer are those still to be
  // written; older ones above them are masked off by 0x3F or shifted out. A lone byte 0x01 gives
  // 'A' for its upper six bits and leaves the two bits 01.
  unsigned buffer = 0;
  int bits = 0;
  for (const char c : record) {
    buffer = (buffer << 8) | static_cast<unsigned char>(c);
    bits += 8;
    while (bits >= 6) out.push_back(alphabet[(buffer >> (bits -= 6)) & 0x3F]);
  }
  // Left-over bits are moved to the top of a last character and filled up with zeros, with no '='
  // after it. The 01 left from a byte 0x01 becomes 010000 = 16, which is 'Q'.
  if (bits > 0) out.push_back(alphabet[(buffer << (6 - bits)) & 0x3F]);
  return out;
}

// Compresses the body with zlib. The buffer starts at the largest size the result can have;
// compress() then stores the real size in 'size', and the string is cut to it. The unpacked length
// is not included, so callers must write it in front themselves.
std::string Packed(const std::string& body) {
  uLongf size = compressBound(static_cast<uLong>(body.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(body.data()),
           static_cast<uLong>(body.size()));
  out.resize(size);
  return out;
}

TEST(ShareCodeTest, LevelsComeBackWhole) {
  LevelData full;
  // Fills each layer with a pattern that depends on column, row and layer, so that swapped axes or
  // layers would show. The largest sum is 29 * 7 + 24 * 13 + 2 = 517, which the mask turns into 5.
  for (int layer = 0; layer < iMapLayers; ++layer)
    for (int x = 0; x < iMapWidth; ++x)
      for (int y = 0; y < iMapHeight; ++y)
        full.cells[layer][x][y] = static_cast<std::uint8_t>((x * 7 + y * 13 + layer) & 0xFF);
  const std::vector<SharedLevel> cases = {
      Small(),
      Small("RRLLDD"),
      Small(""),  // an empty solution is carried as one, not as none
      SharedLevel{"x", LevelData{}, std::nullopt},
      SharedLevel{"Every byte 0 to 255", full, std::string(5000, 'U')},
      SharedLevel{std::string(kMaxLevelNameLength, 'N'), Small().level, std::nullopt},
  };
  for (const SharedLevel& shared : cases) {
    SCOPED_TRACE(shared.name);
    // The check has to pass before encoding, as encoding is meant only for levels that
    // RefusedForSharing lets through.
    ASSERT_FALSE(RefusedForSharing(shared).has_value());
    const std::string code = EncodeShareCode(shared);
    EXPECT_EQ(code.rfind("TG2-", 0), 0u);
    // The search starts behind the four characters of the prefix. The alphabet ends in '-' and '_'
    // instead of the '+' and '/' of ordinary Base64.
    EXPECT_EQ(code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", 4),
              std::string::npos);
    const auto back = DecodeShareCode(code);
    ASSERT_TRUE(back.has_value()) << back.message();
    EXPECT_EQ(*back, shared);
    // Pasted with the line break and blanks a clipboard brings along.
    EXPECT_TRUE(DecodeShareCode("  " + code + "\r\n").has_value());
  }
}

TEST(ShareCodeTest, EveryDamagedOrCutCodeIsRefused) {
  const std::string code = EncodeShareCode(Small("RRLL"));
  // The loop also covers the prefix. One changed character alters at most six neighbouring bits of
  // the record, and a CRC-32 detects any error burst that short. A replacement equal to the
  // character in place is skipped, since that code is still good.
  for (std::size_t i = 0; i < code.size(); ++i) {
    for (const char other : {'A', 'z', '-', '0'}) {
      if (code[i] == other) continue;
      std::string damaged = code;
      damaged[i] = other;
      const auto decoded = DecodeShareCode(damaged);
      EXPECT_FALSE(decoded.has_value()) << "changed at " << i << " to " << other;
      EXPECT_EQ(decoded.reason(), FailReason::Malformed);
      EXPECT_FALSE(decoded.message().empty());
    }
  }
  for (std::size_t length = 0; length < code.size(); ++length) {
    const auto decoded = DecodeShareCode(code.substr(0, length));
    EXPECT_FALSE(decoded.has_value()) << "cut to " << length;
    EXPECT_FALSE(decoded.message().empty());
  }
}

TEST(ShareCodeTest, RefusalsSayWhy) {
  const std::string good = EncodeShareCode(Small());
  // The first byte of a record is the format version, here 1. The body length follows in groups of
  // seven bits, lowest first, with the high bit set on each byte but the last: FF FF FF FF 0F is
  // 0xFFFFFFFF.
  std::string tooLarge = "\x01";
  tooLarge += "\xFF\xFF\xFF\xFF\x0F";  // a body of four thousand million bytes
  tooLarge += Packed("x");
  std::string shortClaim = "\x01";
  shortClaim += '\x10';  // 16 bytes claimed, the body holds far more
  shortClaim += Packed(std::string(3000, '\0'));
  std::string badName = "\x01";
  // The length 9 must be given, because the literal holds zero bytes and would otherwise end at
  // the first one. The 5 is the length of the name "../xy", and the 2250 zeros are the grid.
  std::string body = std::string("\x00\x05../xy\x00\x00", 9) + std::string(2250, '\0');
  // The body is 9 + 2250 = 2259 bytes, which is 17 * 128 + 83. The length is thus written as 0xD3
  // (83 with the high bit set) and 0x11 (17).
  badName += static_cast<char>(0x80 | (body.size() & 0x7F));
  badName += static_cast<char>(body.size() >> 7);
  badName += Packed(body);
  struct Case {
    const char* what;
    std::string code;
    const char* message;  // a part of the message
  };
  // Positions in messages count from 1, so what follows the first ten characters is at position
  // 11. The cases built by SignedCode have a correct checksum; without it they would be refused
  // before their version, length or name mattered.
  const std::vector<Case> cases = {
      {"empty", "", "empty"},
      {"another prefix", "TG1-" + good.substr(4), "starts with"},
      {"lower-case prefix", "tg2-" + good.substr(4), "starts with"},
      {"a foreign character", good.substr(0, 10) + "+" + good.substr(11), "'+' at position 11"},
      {"a blank inside", good.substr(0, 10) + " " + good.substr(10), "position 11"},
      {"far too long", "TG2-" + std::string(kMaxShareCodeLength, 'A'), "too long"},
      {"a huge length claimed", SignedCode(tooLarge), "larger than any level"},
      {"a length that does not match", SignedCode(shortClaim), "cannot be unpacked"},
      {"a newer format", SignedCode("\x02\x01" + Packed("x")), "another version"},
      {"a name that leaves the folder", SignedCode(badName), "cannot be used"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto decoded = DecodeShareCode(c.code);
    EXPECT_FALSE(decoded.has_value());
    EXPECT_NE(decoded.message().find(c.message), std::string::npos) << decoded.message();
  }
}

TEST(ShareCodeTest, WhatCannotBeCarriedIsRefusedBeforeEncoding) {
  struct Case {
    SharedLevel shared;
    const char* message;
  };
  // Applies one change to an otherwise valid level, so that the refusal can only come from that
  // change.
  auto with = [](auto change) {
    SharedLevel shared = Small();
    change(shared);
    return shared;
  };
  const std::vector<Case> cases = {
      {with([](SharedLevel& s) { s.name = "../x"; }), "'/'"},
      {with([](SharedLevel& s) { s.name = ""; }), "empty"},
      {with([](SharedLevel& s) { s.name = std::string(kMaxLevelNameLength + 1, 'a'); }), "at most"},
      {with([](SharedLevel& s) { s.level.startText = "two\nlines"; }), "one line"},
      {with([](SharedLevel& s) { s.level.startText = std::string(kMaxSharedTextBytes + 1, 'a'); }), "longer"},
      {with([](SharedLevel& s) { s.solution = "RRZL"; }), "U, R, D and L"},
  };
  for (const Case& c : cases) {
    const auto why = RefusedForSharing(c.shared);
    ASSERT_TRUE(why.has_value()) << c.message;
    EXPECT_NE(why->find(c.message), std::string::npos) << *why;
  }
}

TEST(LevelNameTest, NamesThatStayInTheFolderAndFitAKey) {
  struct Case {
    std::string name;
    bool accepted;
  };
  // A dot is accepted within a name but not at its start, and a blank within it but not at either
  // end. INFO.txt, the file that holds a pack's author, is refused in both spellings. The bytes
  // \xC3\xA9 are one letter outside ASCII.
  const std::vector<Case> cases = {
      {"My First Level", true},
      {"lower and UPPER case", true},
      {"Level #3 (hard!), v1.2 - Ann's", true},
      {std::string(kMaxLevelNameLength, 'x'), true},
      {std::string(kMaxLevelNameLength + 1, 'x'), false},
      {"", false},
      {"../x", false},
      {"..", false},
      {".", false},
      {".hidden", false},
      {"a/b", false},
      {"a\\b", false},
      {"key=value", false},
      {"what?", false},
      {" leading blank", false},
      {"trailing blank ", false},
      {"tab\there", false},
      {"caf\xC3\xA9", false},
      {"INFO.txt", false},
      {"info.TXT", false},
  };
  // RefusedLevelName returns the reason for a refusal, so an accepted name is one for which it
  // returns nothing.
  for (const Case& c : cases) EXPECT_EQ(!RefusedLevelName(c.name).has_value(), c.accepted) << c.name;
  // Each refused character is named as it is typed.
  for (const char c : std::string("/\\:*?\"<>|="))
    EXPECT_NE(RefusedNameCharacter(c).value_or("").find(std::string("'") + c + "'"), std::string::npos) << c;
}

}  // namespace
