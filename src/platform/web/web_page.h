// The browser page around the game (built for the web only; the SDL backend
// is its one user). The page drives the frames, keeps the player's files in
// the browser's storage, owns full screen, and lends its single thread to
// long work in slices when the page may not start threads.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace web {

// Settings of the process the page needs before anything opens.
void StartUp();
// Calls frame at each of the page's frames until it returns false, the
// browser having the thread between them. beforeFrame runs first in each.
void RunFrames(const std::function<bool()>& frame, const std::function<void()>& beforeFrame);
// Writes the player's files through to the browser's storage (at once, or
// right after a write still under way).
void SaveFiles();
bool FullScreen();
// Asks the page for full screen or back; the browser grants it only close to
// a key press or click of the player's.
void SetFullScreen(bool on);
// Whether the page may run threads (cross-origin isolated, built with them).
bool ThreadsAllowed();
// Long work in slices on the page's thread: each slice runs on a stack of
// its own until a pause finds the slice's time used up.
std::unique_ptr<SlicedWork> StartSlicedWork(SlicedWorkBody work);
// The browser's clipboard as text (the page asks the player's leave once),
// or the text last pasted into the page (Ctrl+V) where it may not read it;
// nothing when neither is there.
std::optional<std::string> ReadClipboard();
// Puts text on the browser's clipboard as well (not waited for).
void WriteClipboard(const std::string& text);
// One presented frame, counted for the page.
void FramePresented();

}  // namespace web
