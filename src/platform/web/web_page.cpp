#include "platform/web/web_page.h"

#include <emscripten.h>
#include <emscripten/fiber.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

namespace {

// clang-format off
EM_JS(void, JsSaveFiles, (), {
  if (Module.savingFiles) { Module.filesDirty = true; return; }
  Module.savingFiles = true;
  Module.filesDirty = false;
  FS.syncfs(false, function(error) {
    Module.savingFiles = false;
    if (error) console.warn('Could not keep the files in the browser:', error);
    else Module.filesSaved = (Module.filesSaved || 0) + 1;
    if (Module.filesDirty) _web_save_files_again();
  });
});
EM_JS(int, JsFullScreen, (), { return document.fullscreenElement ? 1 : 0; });
EM_JS(void, JsSetFullScreen, (int on), {
  if (Module.setFullScreen) Module.setFullScreen(!!on);
});
EM_JS(int, JsCrossOriginIsolated, (), { return self.crossOriginIsolated ? 1 : 0; });
EM_JS(void, JsFramePresented, (), {
  Module.framesPresented = (Module.framesPresented || 0) + 1;
  if (Module.onFramePresented) Module.onFramePresented();
});
// Frames of the game's own loop, and when the first one was shown (in ms
// since the page began to load).
EM_JS(void, JsLoopFrame, (), {
  if (!Module.loopFrames) Module.firstLoopFrameAt = performance.now();
  Module.loopFrames = (Module.loopFrames || 0) + 1;
});
EM_JS(void, JsGameEnded, (), { if (Module.onGameEnded) Module.onGameEnded(); });
// Hands the page's thread back to the browser until its next animation frame
// (a hidden page has none, so the game rests there meanwhile).
EM_ASYNC_JS(void, JsNextFrame, (), {
  await new Promise(function(resolve) { requestAnimationFrame(function() { resolve(); }); });
});
// The clipboard's text, or null where the browser gives none. A question of
// the browser's left unanswered counts as none after a while.
EM_ASYNC_JS(char*, JsReadClipboard, (), {
  var text = null;
  try {
    if (navigator.clipboard && navigator.clipboard.readText) {
      text = await Promise.race([navigator.clipboard.readText(), new Promise(function(resolve) {
        setTimeout(function() { resolve(null); }, 8000);
      })]);
    }
  } catch (error) {
    console.warn('Could not read the clipboard:', error.message || error);
  }
  if (text === null || text === undefined) text = Module.pastedText;
  return (text === null || text === undefined) ? 0 : stringToNewUTF8(String(text));
});
EM_JS(void, JsWriteClipboard, (const char* text), {
  var value = UTF8ToString(text);
  Module.pastedText = value;
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(value).catch(function(error) {
      console.warn('Could not write the clipboard:', error.message || error);
    });
  }
});
// clang-format on

// Stacks of a slice: the search's own calls, and the record of them kept
// while it is paused.
constexpr std::size_t kSliceStackBytes = 1u << 20;
constexpr std::size_t kSliceRecordBytes = 256u << 10;

class FiberWork : public SlicedWork {
 public:
  explicit FiberWork(SlicedWorkBody work)
      : work_(std::move(work)),
        stack_(kSliceStackBytes),
        record_(kSliceRecordBytes),
        callerRecord_(kSliceRecordBytes) {
    emscripten_fiber_init(&fiber_, &FiberWork::Enter, this, stack_.data(), stack_.size(), record_.data(),
                          record_.size());
  }

  void Resume(int milliseconds) override {
    if (finished_) return;
    deadline_ = emscripten_get_now() + milliseconds;
    emscripten_fiber_init_from_current_context(&caller_, callerRecord_.data(), callerRecord_.size());
    emscripten_fiber_swap(&caller_, &fiber_);
  }
  bool Finished() const override { return finished_; }

 private:
  static void Enter(void* self) {
    auto* work = static_cast<FiberWork*>(self);
    work->work_([work] {
      if (emscripten_get_now() >= work->deadline_) emscripten_fiber_swap(&work->fiber_, &work->caller_);
    });
    work->finished_ = true;
    // A finished fiber is never entered again.
    emscripten_fiber_swap(&work->fiber_, &work->caller_);
  }

  SlicedWorkBody work_;
  std::vector<char> stack_;
  std::vector<char> record_;
  std::vector<char> callerRecord_;
  emscripten_fiber_t fiber_{};
  emscripten_fiber_t caller_{};
  double deadline_ = 0.0;
  bool finished_ = false;
};

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void web_save_files_again() { JsSaveFiles(); }

namespace web {

void StartUp() {
  // Emscripten's runtime starts with a umask that would make every saved
  // file unreadable to the next save.
  umask(022);
}

void RunFrames(const std::function<bool()>& frame, const std::function<void()>& beforeFrame) {
  // A loop of its own rather than the runtime's main loop: a frame may wait
  // midway (paced presents, hint slices), and the next must not start then.
  while (true) {
    beforeFrame();
    if (!frame()) break;
    JsLoopFrame();
    JsNextFrame();
  }
  JsGameEnded();
}

void SaveFiles() { JsSaveFiles(); }

bool FullScreen() { return JsFullScreen() != 0; }

void SetFullScreen(bool on) { JsSetFullScreen(on ? 1 : 0); }

bool ThreadsAllowed() {
#ifdef __EMSCRIPTEN_PTHREADS__
  return JsCrossOriginIsolated() != 0;
#else
  return false;
#endif
}

std::unique_ptr<SlicedWork> StartSlicedWork(SlicedWorkBody work) {
  return std::make_unique<FiberWork>(std::move(work));
}

std::optional<std::string> ReadClipboard() {
  char* text = JsReadClipboard();
  if (text == nullptr) return std::nullopt;
  std::string copy(text);
  std::free(text);
  return copy;
}

void WriteClipboard(const std::string& text) { JsWriteClipboard(text.c_str()); }

void FramePresented() { JsFramePresented(); }

}  // namespace web
