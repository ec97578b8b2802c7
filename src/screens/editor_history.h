// The editor's undo and redo: the level (grid, info text and name) as it was
// before each paint stroke, erase stroke, clear, load or text edit, without
// limit while the game runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "levels/level_text.h"

struct EditorSnapshot {
  LevelData level;
  std::string name;
  bool operator==(const EditorSnapshot&) const = default;
};

class EditorHistory {
 public:
  // Keeps the level as it was before a change; a new change forgets what
  // could be redone.
  void Record(const EditorSnapshot& before);
  // The level to go back to, given the level now (which redo then brings
  // back); nullopt when there is nothing to undo.
  std::optional<EditorSnapshot> Undo(const EditorSnapshot& now);
  std::optional<EditorSnapshot> Redo(const EditorSnapshot& now);
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  void Clear();

 private:
  std::vector<EditorSnapshot> undo_;
  std::vector<EditorSnapshot> redo_;
};
