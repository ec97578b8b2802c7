// What the two list screens (level selection, pack selection) share: the
// folder scan into a list of names in listing order, the end of the
// program when the level folder cannot be read, the page count, and the
// screen itself (rows eight to a page, the info panel, page turning by
// buttons, keys and wheel, Exit and Esc back to the main menu).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"

// A list holds every entry found, and at least this many (the ones past the
// last entry ""), so an index below it always names an entry or "". Nothing
// is cut: a pack of 10,000 levels lists all of them.
inline constexpr int kListEntries = 999;
inline constexpr int kListRowsPerPage = 8;
using NameList = std::vector<std::string>;

// Sets every entry of the list to "" and makes it kListEntries long.
void ClearNameList(NameList& names);
// Entry k of a list, "" for an index outside it.
const std::string& ListEntry(const NameList& names, int k);

// Fills names with the entries of folder as ListFolder gives them (the rest
// ""), and when the names are keys of a key=value file (level names in the
// hiscore file) leaves out names holding a "="; prints every name taken.
// Returns the count, or -1 when the folder cannot be listed.
int ScanFolderNames(const std::string& folder, NameList& names, bool namesAreKeys = false);
// The same for a list already read (nullopt: it could not be); where names
// the list in the debug log. printNames false lists quietly (counting a pack).
int FillNameList(const std::optional<std::vector<std::string>>& entries, const std::string& where,
                 NameList& names, bool namesAreKeys = false, bool printNames = true);

// A name from a folder listing (any bytes) as the game's 8-bit font can draw
// it: UTF-8 decoded, each character the font has drawn as itself, "?" for
// the others, for bytes that are not UTF-8 and for control characters; then
// cut with "..." to at most maxWidth pixels. Only for drawing: the name
// itself stays the key and the file name.
std::string DrawableName(const std::string& name, int maxWidth);
// The widest a row's label and the panel's texts are drawn.
inline constexpr int kRowLabelWidth = 300;
inline constexpr int kPanelTextWidth = 310;

// Pages of eight entries for count entries; an empty list has one page.
int ListPageCount(int count);

// Tells the player "Failed to read level directory!" and ends the program
// with status 1.
[[noreturn]] void FailedToReadLevelDirectory();

// Left edge of the value beside a panel label drawn at x 445: x 545, or just
// after the label when the font makes the label wider than 100 pixels.
float PanelValueX(const std::string& label);

// The globals of one list screen, owned by that screen.
struct ListGlobals {
  NameList& names;
  int& count;
  int& pages;
  int& page;
  int& hover;  // the entry the panel shows, -1 none
  float& cloudX;
  float& logoAlpha;
  int& logoRising;
};

// A list screen: rows of names, a panel about the hovered or focused entry,
// page buttons, Exit. The screens differ in their list, what choosing an
// entry does, which rows are dimmed and the panel's second line.
class TLISTSCREEN : public TAPPSTATE {
 public:
  int OnUpdate() override;
  int OnRender() override;
  ButtonFrame Buttons() override;

 protected:
  virtual ListGlobals List() const = 0;
  // Entry k was chosen; false ends this frame's update at once.
  virtual bool Choose(int k) = 0;
  virtual bool Dimmed(int /*k*/) const { return false; }
  // The panel's line under the name for entry hover (-1 none).
  virtual void RenderPanelLine(int hover) const = 0;
  // Marks beside the row of entry k (centred at height y), right of its button.
  virtual void RenderRowMarks(int /*k*/, float /*y*/) const {}
  // The slot a player on the keyboard finds the focus on when the page
  // comes up; -1 the first row.
  virtual int FirstFocusSlot() const { return -1; }
  // The page shown changed (by button, key or wheel).
  virtual void PageTurned() const {}
  // More of a screen's own: updated before the frame's clicks are dropped,
  // drawn before the screen transition.
  virtual void UpdateExtras() {}
  virtual void RenderExtras() const {}
  // The line above the rows (the current pack's name); "" none.
  virtual std::string Title() const { return ""; }

 private:
  void TurnPage(int by) const;
};
