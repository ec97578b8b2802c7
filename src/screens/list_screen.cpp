#include "screens/list_screen.h"

#include "app/app.h"
#include "platform/platform.h"

namespace {

// A name with a line break would split its line in a key=value file (the
// hiscore file uses level names as keys), and a NUL ends a line there.
bool UnsafeName(const std::string& name) {
  return name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

}  // namespace

int ScanFolderNames(const std::string& folder, NameList& names) {
  names.fill("");
  const auto entries = ReadDir(folder);
  if (!entries) return -1;
  int count = 0;
  for (const auto& name : *entries) {
    if (name == "." || name == ".." || name == "INFO.txt") continue;
    if (UnsafeName(name)) {
      DebugLog("Skipped a folder entry whose name holds a line break or NUL in: " + folder);
      continue;
    }
    if (count == kListEntries) {
      DebugLog("More than 999 entries, the rest are not listed: " + folder);
      break;
    }
    names[count] = name;
    Print(name);
    ++count;
  }
  return count;
}

void FailedToReadLevelDirectory() {
  Notify("Failed to read level directory!");
  throw ProgramExit{1};
}

float PanelValueX(const std::string& label) {
  const int labelEnd = 445 + TextWidth(label);
  return static_cast<float>(labelEnd > 545 ? labelEnd : 545);
}
