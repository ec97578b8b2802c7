// Keyboard text entry for the level editor's name prompts: upper-case
// letters, digits, blanks and Backspace, applied one per call (one per frame)
// in the order they were typed, so fast typing loses no key.
#pragma once

#include <string>

// The text after this frame's typing, never longer than maxLength by typing.
std::string GetTypedText(const std::string& text, int maxLength);
// Whether a typed key still waits to be applied.
bool TypedKeysPending();
