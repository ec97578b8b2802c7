/*
 * Moves whole snapshots between two stacks: undo and redo each take the newest from one and put
 * the present level on the other, so either step can be taken back by its opposite.
 */
#include "screens/editor_history.h"

void EditorHistory::Record(const EditorSnapshot& before) {
  undo_.push_back(before);
  redo_.clear();
}

std::optional<EditorSnapshot> EditorHistory::Undo(const EditorSnapshot& now) {
  if (undo_.empty()) return std::nullopt;
  EditorSnapshot back = std::move(undo_.back());
  undo_.pop_back();
  redo_.push_back(now);
  return back;
}

std::optional<EditorSnapshot> EditorHistory::Redo(const EditorSnapshot& now) {
  if (redo_.empty()) return std::nullopt;
  EditorSnapshot forward = std::move(redo_.back());
  redo_.pop_back();
  undo_.push_back(now);
  return forward;
}

void EditorHistory::Clear() {
  undo_.clear();
  redo_.clear();
}
