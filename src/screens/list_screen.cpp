/*
 * Runs a paged list screen and prepares the names it shows. The derived screen's List() hands out
 * references to its own globals, so a page or hover written here is changed there at once. Each
 * update lets the buttons set the hover or choose an entry, then handles page turns, the way back
 * to the menu and the screen's extras. Rendering reads the same globals and calls the screen's
 * hooks. Update and render repeat each button's slot and position, so change both together.
 */
#include "screens/list_screen.h"

#include <algorithm>

#include "app/app.h"
#include "files/file_io.h"
#include "media/stick_fade.h"
#include "platform/platform.h"
#include "screens/menu_button.h"
#include "screens/screen_names.h"
#include "screens/sky_backdrop.h"

namespace {

constexpr float kRowX = 200.0f;
constexpr float kExitY = 550.0f;
constexpr int kExitSlot = 0;
// Rows take slots 1 to 8 (i + 1), so the fixed buttons keep outside that range; the level
// selection's own buttons use 17 to 19.
constexpr int kPreviousSlot = 15;
constexpr int kNextSlot = 16;

float RowY(int row) { return 160.0f + 42.0f * static_cast<float>(row); }
float PageButtonX() { return static_cast<float>(GraphicsWidth() - 200); }

// Above the rows, under the logo: dark letters under light ones so the line
// reads on any sky.
void RenderTitle(const std::string& title) {
  if (title.empty()) return;
  constexpr float kScale = 0.9f;
  // The width is measured before the scale is set, hence the factor: a title 200 wide starts at
  // 200 - 90 = 110.
  const float x = kRowX - kScale * static_cast<float>(TextWidth(title)) / 2.0f;
  constexpr float y = 110.0f;
  SetScale(kScale, kScale);
  SetColor(20, 30, 60);
  DrawText(title, x + 2.0f, y + 2.0f);
  SetColor(255, 255, 190);
  DrawText(title, x, y);
  SetColor(255, 255, 255);
  SetScale(1.0f, 1.0f);
}

void BackToMenu() { FadeToState(screen::kMenu); }

}  // namespace

namespace {

// The character a UTF-8 sequence at text[at] stands for, and its length;
// -1 for a byte that begins no valid sequence (then the length is 1).
int DecodeUtf8(const std::string& text, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  length = 1;
  if (first < 0x80) return first;
  int need = 0;
  int code = 0;
  // The smallest code each length may carry. The bytes C0 80 decode to 0, below 0x80, and are
  // refused as an overlong form.
  int least = 0;
  if ((first & 0xE0) == 0xC0) {
    need = 1, code = first & 0x1F, least = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    need = 2, code = first & 0x0F, least = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    need = 3, code = first & 0x07, least = 0x10000;
  } else {
    return -1;
  }
  // at + need is the index of the last byte, so a sequence cut off by the end of the text fails
  // here before it is read. Length is still 1, and the caller resumes at the very next byte.
  if (at + static_cast<std::size_t>(need) >= text.size()) return -1;
  for (int i = 1; i <= need; ++i) {
    const unsigned char next = byte(at + static_cast<std::size_t>(i));
    if ((next & 0xC0) != 0x80) return -1;
    // Each following byte adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
    code = (code << 6) | (next & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
  length = static_cast<std::size_t>(need) + 1;
  return code;
}

// Enough bytes of a name for any width a list draws.
constexpr std::size_t kDrawnBytes = 1024;

}  // namespace

std::string DrawableName(const std::string& name, int maxWidth) {
  std::string drawable;
  std::size_t at = 0;
  while (at < name.size() && drawable.size() < kDrawnBytes) {
    std::size_t length = 1;
    const int code = DecodeUtf8(name, at, length);
    at += length;
    // 0x7F to 0x9F are control characters; codes above 0xFF do not fit the single byte pushed
    // below.
    const bool drawn = (code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF);
    drawable.push_back(drawn ? static_cast<char>(code) : '?');
  }
  // When the byte limit ended the loop, at is short of the end, so the name gets its dots even if
  // the part read would fit.
  if (at == name.size() && TextWidth(drawable) <= maxWidth) return drawable;
  const std::string ellipsis = "...";
  std::size_t keep = 0;
  while (keep < drawable.size() && TextWidth(drawable.substr(0, keep + 1) + ellipsis) <= maxWidth) ++keep;
  return drawable.substr(0, keep) + ellipsis;
}

void ClearNameList(NameList& names) { names.assign(kListEntries, std::string()); }

const std::string& ListEntry(const NameList& names, int k) {
  // Static, so the reference returned for an index outside the list stays valid after the call.
  static const std::string none;
  return k >= 0 && static_cast<std::size_t>(k) < names.size() ? names[static_cast<std::size_t>(k)] : none;
}

int ScanFolderNames(const std::string& folder, NameList& names, bool namesAreKeys) {
  return FillNameList(ListFolder(folder, ListedEntries::Levels), folder, names, namesAreKeys);
}

int FillNameList(const std::optional<std::vector<std::string>>& entries, const std::string& where,
                 NameList& names, bool namesAreKeys, bool printNames) {
  ClearNameList(names);
  if (!entries) return -1;
  // Only ever grows the list: a short listing leaves "" entries up to kListEntries.
  if (entries->size() > names.size()) names.resize(entries->size());
  int count = 0;
  for (const auto& name : *entries) {
    // "a=" begins the line of a level "a=b" as well; such a name cannot be a key.
    if (namesAreKeys && name.find('=') != std::string::npos) {
      DebugLog("Skipped a level whose name holds a \"=\": " + where + name);
      continue;
    }
    // Stored at count, not at the entry's own position, so skipped names leave no gaps and every
    // index below count is a taken name.
    names[static_cast<std::size_t>(count)] = name;
    if (printNames) Print(name);
    ++count;
  }
  return count;
}

void FailedToReadLevelDirectory() {
  Notify("Failed to read level directory!");
  // LoadLevelPack goes on to store the count it got, so this must not return with -1 still in
  // hand.
  throw ProgramExit{1};
}

float PanelValueX(const std::string& label) {
  const int labelEnd = 445 + TextWidth(label);
  return static_cast<float>(labelEnd > 545 ? labelEnd : 545);
}

// Rounds up: 8 entries give 1 page, 9 give 2, and 0 is raised to 1, which keeps the clamp in
// TurnPage valid.
int ListPageCount(int count) { return std::max(1, (count + kListRowsPerPage - 1) / kListRowsPerPage); }

void TLISTSCREEN::TurnPage(int by) const {
  const ListGlobals list = List();
  const int page = std::clamp(list.page + by, 1, list.pages);
  // At either end nothing changes, so the hover stays and PageTurned is not called.
  if (page == list.page) return;
  list.page = page;
  // The panel shows what is under the pointer or focus on the new page.
  list.hover = -1;
  PageTurned();
}

int TLISTSCREEN::OnUpdate() {
  const ListGlobals list = List();
  UpdateSkyBackdrop(list.cloudX, list.logoAlpha, list.logoRising);

  for (int i = 0; i < kListRowsPerPage; ++i) {
    const int k = (list.page - 1) * kListRowsPerPage + i;
    if (k < 0 || k >= list.count) continue;
    // Result 1 only moves the panel to entry k; 2 chooses it.
    const int result = MenuButton.Update(kRowX, RowY(i), i + 1);
    if (result == 1) list.hover = k;
    // A level that cannot be opened has told the player; the screen stays.
    if (result == 2 && !Choose(k)) return 1;
  }

  if (MenuButton.Update(kRowX, kExitY, kExitSlot) == 2) BackToMenu();
  if (list.page > 1 && MenuButton.Update(PageButtonX(), 414.0f, kPreviousSlot) == 2) TurnPage(-1);
  if (list.page < list.pages && MenuButton.Update(PageButtonX(), 456.0f, kNextSlot) == 2) TurnPage(1);

  // Pages by keys, shoulder buttons and wheel; Esc or B back to the menu.
  int turn = 0;
  // Opposite keys in one frame cancel out, and wheel steps add to the same sum, so several steps
  // make one turn that TurnPage clamps.
  if (KeyHit(vk::Left) != 0 || KeyHit(vk::PageUp) != 0) --turn;
  if (KeyHit(vk::Right) != 0 || KeyHit(vk::PageDown) != 0) ++turn;
  turn -= MouseWheel();
  if (turn != 0) TurnPage(turn);
  // A choice or button above may already have made another state active; then neither Esc nor the
  // extras act.
  if ((KeyHit(vk::Escape) != 0 || KeyHit(vk::PadB) != 0) && strActiveState == strID) BackToMenu();
  if (strActiveState == strID) UpdateExtras();
  // Comes after UpdateExtras, whose buttons still need this frame's clicks.
  FlushMouse();
  return 1;
}

int TLISTSCREEN::OnRender() {
  const ListGlobals list = List();
  RenderSkyBackdrop(list.cloudX, list.logoAlpha);

  SetColor(0, 0, 0);
  SetAlpha(0.3f);
  DrawRect(440.0f, 145.0f, 320.0f, 235.0f);
  SetAlpha(1.0f);
  SetColor(255, 255, 255);

  // With nothing under the pointer or focus the panel shows no entry.
  const bool hoverListed = list.hover >= 0 && list.hover < list.count;
  if (hoverListed) {
    const std::string name = DrawableName(ListEntry(list.names, list.hover), kPanelTextWidth);
    // x 600 is the middle of the panel, which spans 440 to 760.
    DrawText(name, static_cast<float>(600 - TextWidth(name) / 2), 150.0f);
    RenderPanelLine(list.hover);
  }
  const std::string page = "Page: " + std::to_string(list.page) + " of " + std::to_string(list.pages);
  DrawText(page, static_cast<float>(600 - TextWidth(page) / 2), 340.0f);

  RenderTitle(Title());
  for (int i = 0; i < kListRowsPerPage; ++i) {
    const int k = (list.page - 1) * kListRowsPerPage + i;
    if (k < 0 || k >= list.count) continue;
    if (Dimmed(k)) SetColor(100, 100, 100);
    MenuButton.Render(DrawableName(ListEntry(list.names, k), kRowLabelWidth), kRowX, RowY(i), i + 1);
    // Undoes the dimming before the marks, which would otherwise start out grey, as would the next
    // row.
    SetColor(255, 255, 255);
    RenderRowMarks(k, RowY(i));
  }

  if (list.page > 1) MenuButton.Render("Previous Page", PageButtonX(), 414.0f, kPreviousSlot);
  if (list.page < list.pages) MenuButton.Render("Next Page", PageButtonX(), 456.0f, kNextSlot);
  MenuButton.Render("Exit", kRowX, kExitY, kExitSlot);
  // Drawn last so that a screen's message box lies over the rows and title.
  RenderExtras();
  return 0;
}

ButtonFrame TLISTSCREEN::Buttons() {
  // The page number is part of the frame's name, so each page counts as a different frame with its
  // own first focus.
  return ButtonFrame{strID + " " + std::to_string(List().page), true, FirstFocusSlot()};
}
