// A level's learnt bounds kept on disk between plays, so that a level whose
// learning takes seconds is learnt once, not on every play.
//
// The file: "TG2LEARN", the format's version (4 bytes), the CRC-32 of the
// body (4), the body's length (8), then the body compressed with zlib. The
// body: the level's grid (one byte a code), the cap the learning ran with
// (8 bytes, 0 when it learnt the level whole), then the bounds for a way with
// every crystal and those for any way (LearntBounds::AppendTo).
#include <zlib.h>

#include <cstdio>
#include <limits>
#include <new>

#include "files/data_paths.h"
#include "files/file_io.h"
#include "solver/hint.h"

namespace solver {

namespace {

constexpr char kMagic[8] = {'T', 'G', '2', 'L', 'E', 'A', 'R', 'N'};
// Raised whenever the rules' model, the bounds' meaning or the key layout
// changes: a file of another version is learnt again.
constexpr std::uint32_t kLearntVersion = 1;
constexpr std::size_t kHeaderBytes = 8 + 4 + 4 + 8;
// The largest file read back (the largest shipped level keeps about 30 MB).
constexpr std::size_t kMaxLearntFileBytes = 512u * 1024u * 1024u;
constexpr std::uint64_t kMaxBodyBytes = 2048ull * 1024u * 1024u;

void AppendWord(std::string& out, std::uint64_t value, int bytes) {
  for (int b = 0; b < bytes; ++b) out.push_back(static_cast<char>((value >> (8 * b)) & 0xFF));
}

std::uint64_t ReadWord(const std::uint8_t* at, int bytes) {
  std::uint64_t value = 0;
  for (int b = 0; b < bytes; ++b) value |= static_cast<std::uint64_t>(at[b]) << (8 * b);
  return value;
}

std::uint32_t Crc(const std::string& bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = std::min<std::size_t>(bytes.size() - at, std::numeric_limits<uInt>::max());
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(n));
    at += n;
  }
  return static_cast<std::uint32_t>(crc);
}

std::uint64_t GridFingerprint(const Grid& grid) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (const auto& layer : grid.code)
    for (const auto& column : layer)
      for (const int code : column) {
        h ^= static_cast<std::uint64_t>(static_cast<std::uint32_t>(code));
        h *= 1099511628211ull;
      }
  return h;
}

Failure Malformed(const std::string& why) { return {FailReason::Malformed, why}; }

}  // namespace

std::string LearntFileName(const Grid& grid) {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.learnt", static_cast<unsigned long long>(GridFingerprint(grid)));
  return name;
}

::Outcome<void> SaveHintMemory(const std::string& path, const HintMemory& memory, long cap) {
  std::string body;
  for (const auto& layer : memory.grid.code)
    for (const auto& column : layer)
      for (const int code : column) {
        if (code < 0 || code > 255) return Malformed("the level holds a code a file cannot");
        body.push_back(static_cast<char>(code));
      }
  AppendWord(body, static_cast<std::uint64_t>(std::max(0L, cap)), 8);
  memory.all.AppendTo(body);
  memory.any.AppendTo(body);

  uLongf packedSize = compressBound(static_cast<uLong>(body.size()));
  std::string file(kHeaderBytes + packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(file.data() + kHeaderBytes), &packedSize,
                reinterpret_cast<const Bytef*>(body.data()), static_cast<uLong>(body.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK) {
    return {FailReason::Unwritable, "the learning could not be packed"};
  }
  file.resize(kHeaderBytes + packedSize);
  std::string header(kMagic, sizeof kMagic);
  AppendWord(header, kLearntVersion, 4);
  AppendWord(header, Crc(body), 4);
  AppendWord(header, body.size(), 8);
  file.replace(0, kHeaderBytes, header);
  if (!MakeFolderFor(path)) return {FailReason::Unwritable, "its folder could not be made"};
  return WriteFileAtomically(path, file);
}

namespace {

::Outcome<std::unique_ptr<HintMemory>> Load(const std::string& path, const Grid& grid, long* cap) {
  ::Outcome<std::string> read = ReadWholeFile(path, kMaxLearntFileBytes);
  if (!read) return read.failure();
  const std::string& file = *read;
  const auto* head = reinterpret_cast<const std::uint8_t*>(file.data());
  if (file.size() < kHeaderBytes || file.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0)
    return Malformed("not a file of learnt bounds");
  if (ReadWord(head + 8, 4) != kLearntVersion) return Malformed("learnt by another version of the game");
  const std::uint32_t crc = static_cast<std::uint32_t>(ReadWord(head + 12, 4));
  const std::uint64_t bodySize = ReadWord(head + 16, 8);
  // zlib packs at most about a thousand to one.
  if (bodySize > kMaxBodyBytes || bodySize / 1100 > file.size()) return Malformed("damaged (too large)");
  std::string body(static_cast<std::size_t>(bodySize), '\0');
  uLongf unpacked = static_cast<uLongf>(bodySize);
  if (uncompress(reinterpret_cast<Bytef*>(body.data()), &unpacked,
                 reinterpret_cast<const Bytef*>(file.data() + kHeaderBytes),
                 static_cast<uLong>(file.size() - kHeaderBytes)) != Z_OK ||
      unpacked != bodySize || Crc(body) != crc) {
    return Malformed("damaged");
  }

  const auto* at = reinterpret_cast<const std::uint8_t*>(body.data());
  const std::uint8_t* end = at + body.size();
  constexpr std::size_t kGridBytes = kGridLayers * kGridWidth * kGridHeight;
  if (body.size() < kGridBytes + 8) return Malformed("damaged (cut short)");
  for (const auto& layer : grid.code)
    for (const auto& column : layer)
      for (const int code : column)
        if (*at++ != code) return Malformed("learnt for another level");
  const std::uint64_t learntCap = ReadWord(at, 8);
  at += 8;
  if (learntCap > static_cast<std::uint64_t>(std::numeric_limits<long>::max())) return Malformed("damaged");

  auto memory = std::make_unique<HintMemory>();
  memory->grid = grid;
  const Level level(grid);
  const Sim sim(level);
  memory->all.UseLayout(level, sim);
  memory->any.UseLayout(level, sim);
  if (!memory->all.ReadFrom(at, end) || !memory->any.ReadFrom(at, end) || at != end)
    return Malformed("damaged (its bounds do not fit the level)");
  memory->prepared = true;
  if (cap != nullptr) *cap = static_cast<long>(learntCap);
  return memory;
}

}  // namespace

::Outcome<std::unique_ptr<HintMemory>> LoadHintMemory(const std::string& path, const Grid& grid, long* cap) {
  try {
    return Load(path, grid, cap);
  } catch (const std::bad_alloc&) {
    return Failure{FailReason::TooLarge, "too large to read here"};
  }
}

}  // namespace solver
