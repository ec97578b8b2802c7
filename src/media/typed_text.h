// Keyboard text entry for the level editor's name prompts: at most one
// upper-case letter, digit or blank per call, and Backspace.
#pragma once

#include <string>

// The text after this frame's typing, never longer than maxLength by typing.
std::string GetTypedText(const std::string& text, int maxLength);
