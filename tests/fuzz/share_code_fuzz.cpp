// Share codes on any text: a decode either fails with a message or gives a
// level that encodes to a code decoding to the same level, and encoding that
// again gives the same code.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "levels/share_code.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto shared = DecodeShareCode(text);
  if (!shared) {
    if (shared.message().empty()) fuzz::Fail("a refused code without a message");
    return 0;
  }
  if (const auto why = RefusedForSharing(*shared)) fuzz::Fail("a decoded level cannot be shared: " + *why);
  const std::string code = EncodeShareCode(*shared);
  const auto decoded = DecodeShareCode(code);
  if (!decoded) fuzz::Fail("a fresh code is refused: " + decoded.message() + "\n" + code);
  if (!(*decoded == *shared)) fuzz::Fail("a fresh code decodes to another level:\n" + code);
  if (EncodeShareCode(*decoded) != code) fuzz::Fail("encoding is not stable:\n" + code);
  return 0;
}
