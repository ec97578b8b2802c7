// A downloaded pack's INFO.txt and the names a pack lists, on any bytes: the
// author as the pack panel reads it (the start of the file) and every text
// as the lists draw it. Properties: the author is the one the whole-file
// reader finds in that start; a drawn text holds only characters the font
// has, fits its room, and is the text itself whenever that is plain and fits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/settings.h"
#include "files/file_io.h"
#include "fuzz_support.h"
#include "screens/level_pack_selection.h"
#include "screens/list_screen.h"

namespace {

bool Drawable(unsigned char c) { return (c >= 0x20 && c < 0x7F) || c >= 0xA0; }

void CheckDrawn(const std::string& text, int room) {
  const std::string drawn = DrawableName(text, room);
  for (const char c : drawn)
    if (!Drawable(static_cast<unsigned char>(c))) fuzz::Fail("a drawn text holds a character the font lacks");
  if (TextWidth(drawn) > room && drawn != "...") fuzz::Fail("a drawn text is wider than its room");
  bool plain = true;
  for (const char c : text)
    plain = plain && Drawable(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80;
  if (plain && TextWidth(text) <= room && drawn != text) fuzz::Fail("a plain text that fits was changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Backend();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::ScratchFile("INFO.txt");
  fuzz::WriteBytes(path, bytes);

  constexpr std::size_t kStart = 4096;
  const auto start = ReadFileStart(path, kStart);
  if (!start) fuzz::Fail("a regular file's start could not be read: " + start.message());
  if (*start != bytes.substr(0, kStart)) fuzz::Fail("the start read is not the file's start");
  const auto found = FindSettingLine(*start, "AUTHOR");
  const std::string author = found ? found->value : "";
  const std::string cut = fuzz::ScratchFile("cut.txt");
  fuzz::WriteBytes(cut, *start);
  if (ReadSettingString(cut, "AUTHOR") != author)
    fuzz::Fail("the author differs from the whole-file reader's");

  CheckDrawn(author, 215);
  CheckDrawn(bytes.substr(0, 300), kRowLabelWidth);
  CheckDrawn(bytes, 20);
  return 0;
}
