#include "platform/BrowserPlatform.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5_webgl.h>
#include <webgl/webgl1.h>
#include <webgl/webgl2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>

#include "platform/IdleTime.h"

namespace {

// What the page has handed over and the program not yet read. The page's side
// writes it on its own thread, the program reads it on its own.
struct TPageInput {
  std::atomic<int> EscapeHits{0};
  std::atomic<int> CloseRequests{0};
  std::atomic<double> Motion[2]{0.0, 0.0};  // pixels of the desktop's mouse
};
TPageInput PageInput;

// (This C++ library's atomic<double> has no fetch_add.)
void Add(std::atomic<double>& sum, double value) {
  double seen = sum.load();
  while (!sum.compare_exchange_weak(seen, seen + value)) {
  }
}

// The context is made in JavaScript because off the page's thread there is no
// document in which Emscripten could look the canvas up by name.
EM_JS(int, CreateCanvasContext, (int width, int height), {
  var canvas = Module.canvas;
  canvas.width = width;
  canvas.height = height;
  // The desktop window has neither: no smoothing of edges, no alpha to blend
  // with the page.
  return GL.createContext(canvas, {
    majorVersion: 2, minorVersion: 0, depth: true, stencil: false, antialias: false, alpha: false,
    premultipliedAlpha: true, preserveDrawingBuffer: false, enableExtensionsByDefault: true
  });
});

// A fence after each frame the program has shown that the GPU may not have
// drawn yet, oldest first.
std::deque<GLsync> FramesInFlight;

// The longest the program waits for the GPU to draw one frame. Software
// WebGL on a busy machine takes a few hundred milliseconds at worst.
constexpr double kMostFrameWaitMs = 1000.0;

// Whether the GPU has drawn the frame `fence` ends. A lost context draws
// nothing more, so its frames count as drawn. WebGL updates the answer only
// when the thread has gone back to the browser.
bool Drawn(GLsync fence) {
  if (emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context())) return true;
  GLint status = GL_UNSIGNALED;
  emscripten_glGetSynciv(fence, GL_SYNC_STATUS, 1, nullptr, &status);
  return status == GL_SIGNALED;
}

// Hands the work of a build without threads `ms` of the program's thread.
void RunIdleWork(double ms, bool atLeastOne) {
  const auto span = std::chrono::duration<double, std::milli>(std::max(0.0, ms));
  TIdleTime::RunUntil(TIdleTime::TClock::now() + std::chrono::duration_cast<TIdleTime::TClock::duration>(span),
                      atLeastOne);
}

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void voxelview_input_escape() {
  ++PageInput.EscapeHits;
}
EMSCRIPTEN_KEEPALIVE void voxelview_input_close() {
  ++PageInput.CloseRequests;
}
EMSCRIPTEN_KEEPALIVE void voxelview_input_motion(double x, double y) {
  Add(PageInput.Motion[0], x);
  Add(PageInput.Motion[1], y);
}
}

bool TBrowserPlatform::OpenWindow(int width, int height, std::string& error) {
  const int context = CreateCanvasContext(width, height);
  if (context <= 0) {
    error = "cannot open a " + std::to_string(width) + " x " + std::to_string(height) +
            " WebGL 2 canvas: this browser gives the page no WebGL 2";
    return false;
  }
  emscripten_webgl_make_context_current(context);
  return true;
}

int TBrowserPlatform::KeyHits(int key) {
  return key == KEY_ESCAPE ? PageInput.EscapeHits.exchange(0) : 0;
}

bool TBrowserPlatform::CloseRequested() {
  return PageInput.CloseRequests.exchange(0) != 0;
}

// Whole pixels; the rest of a finger's drag waits for the next read.
int TBrowserPlatform::MouseXMotion() {
  Motion_[0] += PageInput.Motion[0].exchange(0.0);
  const int whole = static_cast<int>(Motion_[0]);
  Motion_[0] -= whole;
  return whole;
}

int TBrowserPlatform::MouseYMotion() {
  Motion_[1] += PageInput.Motion[1].exchange(0.0);
  const int whole = static_cast<int>(Motion_[1]);
  Motion_[1] -= whole;
  return whole;
}

// A captured pointer stays in place, and a finger is where it is.
void TBrowserPlatform::MoveMouse(int, int) {}

void TBrowserPlatform::CreateTimer(double ticksPerSecond) {
  TickMs_ = 1000.0 / ticksPerSecond;
  TimerStart_ = emscripten_get_now();
  TicksSeen_ = 0;
}

void TBrowserPlatform::WaitTimer() {
  // Ticks lie on a fixed grid from CreateTimer; a frame that overran still
  // yields once, so the browser shows it and delivers events, and missed ticks
  // are not made up.
  const double next = TimerStart_ + static_cast<double>(TicksSeen_ + 1) * TickMs_;
  double now = emscripten_get_now();
  // Where there are no worker threads, their work takes the time until the
  // tick (and a piece of it at least, so the world still comes on a machine
  // too slow for 60 frames a second).
  RunIdleWork(next - now, true);
  now = emscripten_get_now();
  do {
    emscripten_sleep(static_cast<unsigned>(std::max(0.0, std::ceil(next - now))));
    now = emscripten_get_now();
  } while (TickMs_ > 0.0 && now < next);
  if (TickMs_ > 0.0) TicksSeen_ = static_cast<long long>(std::floor((now - TimerStart_) / TickMs_));
  // A frame the GPU has not drawn waits here, as a desktop driver's swap
  // waits, while a newer one is queued behind it: off the page's thread the
  // browser would take frames faster than a slow GPU (software WebGL) draws
  // them, and what the page shows, with the next program's first frames
  // behind it, would fall ever further behind the program. Meanwhile the
  // workers' work goes on where there are no worker threads.
  // The wait is bounded all the same: a browser that never answers for a
  // frame must not leave the program deaf to its close request.
  const double giveUp = emscripten_get_now() + kMostFrameWaitMs;
  while (FramesInFlight.size() > 1) {
    if (Drawn(FramesInFlight.front()) || emscripten_get_now() > giveUp) {
      emscripten_glDeleteSync(FramesInFlight.front());
      FramesInFlight.pop_front();
      continue;
    }
    RunIdleWork(TickMs_, false);
    emscripten_sleep(1);
  }
}

void TBrowserPlatform::Flip() {
  // The browser presents the canvas when WaitTimer hands it the thread; the
  // page learns of the frame now, without the program waiting for it.
  MAIN_THREAD_ASYNC_EM_ASM({ Module.link.frameShown(); });
  if (GLsync fence = emscripten_glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) {
    FramesInFlight.push_back(fence);
    // Sent now, not when the browser next takes the canvas's frame: one it
    // holds back would otherwise hold back the fence, which would never be
    // answered while the program waits on it and draws nothing new.
    emscripten_glFlush();
  }
}
