#include "screens/list_screen.h"

#include <algorithm>

#include "app/app.h"
#include "files/file_io.h"
#include "media/stick_fade.h"
#include "platform/platform.h"
#include "screens/menu_button.h"
#include "screens/sky_backdrop.h"

namespace {

constexpr float kRowX = 200.0f;
constexpr float kExitY = 550.0f;
constexpr int kExitSlot = 0;
constexpr int kPreviousSlot = 15;
constexpr int kNextSlot = 16;

float RowY(int row) { return 160.0f + 42.0f * static_cast<float>(row); }
float PageButtonX() { return static_cast<float>(GraphicsWidth() - 200); }

void BackToMenu() {
  strActiveState = "MENUSTATE";
  TSTICKFADE::Start();
}

}  // namespace

int ScanFolderNames(const std::string& folder, NameList& names, bool namesAreKeys) {
  return FillNameList(ListFolder(folder, ListedEntries::Any), folder, names, namesAreKeys);
}

int FillNameList(const std::optional<std::vector<std::string>>& entries, const std::string& where,
                 NameList& names, bool namesAreKeys) {
  names.fill("");
  if (!entries) return -1;
  int count = 0;
  for (const auto& name : *entries) {
    // "a=" begins the line of a level "a=b" as well; such a name cannot be a key.
    if (namesAreKeys && name.find('=') != std::string::npos) {
      DebugLog("Skipped a level whose name holds a \"=\": " + where + name);
      continue;
    }
    if (count == kListEntries) {
      DebugLog("More than 999 entries, the rest are not listed: " + where);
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

int ListPageCount(int count) { return std::max(1, (count + kListRowsPerPage - 1) / kListRowsPerPage); }

void TLISTSCREEN::TurnPage(int by) const {
  const ListGlobals list = List();
  const int page = std::clamp(list.page + by, 1, list.pages);
  if (page == list.page) return;
  list.page = page;
  // The panel shows what is under the pointer or focus on the new page.
  list.hover = -1;
  PageTurned();
}

int TLISTSCREEN::OnUpdate() {
  const ListGlobals list = List();
  MenuButton.BeginFrame(strID + " " + std::to_string(list.page), true, FirstFocusSlot());
  TSTICKFADE::Update();
  UpdateSkyBackdrop(list.cloudX, list.logoAlpha, list.logoRising);

  for (int i = 0; i < kListRowsPerPage; ++i) {
    const int k = (list.page - 1) * kListRowsPerPage + i;
    if (k < 0 || k >= list.count) continue;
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
  if (KeyHit(vk::Left) != 0 || KeyHit(vk::PageUp) != 0) --turn;
  if (KeyHit(vk::Right) != 0 || KeyHit(vk::PageDown) != 0) ++turn;
  turn -= MouseWheel();
  if (turn != 0) TurnPage(turn);
  if ((KeyHit(vk::Escape) != 0 || KeyHit(vk::PadB) != 0) && strActiveState == strID) BackToMenu();
  if (strActiveState == strID) UpdateExtras();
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

  const bool hoverListed = list.hover >= 0 && list.hover < kListEntries;
  const std::string name = hoverListed ? list.names[list.hover] : "";
  DrawText(name, static_cast<float>(600 - TextWidth(name) / 2), 150.0f);
  RenderPanelLine(hoverListed ? list.hover : -1);
  const std::string page = "Page: " + std::to_string(list.page) + " of " + std::to_string(list.pages);
  DrawText(page, static_cast<float>(600 - TextWidth(page) / 2), 340.0f);

  for (int i = 0; i < kListRowsPerPage; ++i) {
    const int k = (list.page - 1) * kListRowsPerPage + i;
    if (k < 0 || k >= list.count) continue;
    if (Dimmed(k)) SetColor(100, 100, 100);
    MenuButton.Render(list.names[k], kRowX, RowY(i), i + 1);
    SetColor(255, 255, 255);
    RenderRowMarks(k, RowY(i));
  }

  if (list.page > 1) MenuButton.Render("Previous Page", PageButtonX(), 414.0f, kPreviousSlot);
  if (list.page < list.pages) MenuButton.Render("Next Page", PageButtonX(), 456.0f, kNextSlot);
  MenuButton.Render("Exit", kRowX, kExitY, kExitSlot);
  RenderExtras();
  TSTICKFADE::Render();
  return 0;
}
