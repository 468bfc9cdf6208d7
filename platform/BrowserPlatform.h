#pragma once

#include <string>

#include "platform/Platform.h"

// The platform in a browser page (WebAssembly): a 1024 x 768 canvas with a
// WebGL 2 context, the page's input, and a 60 Hz timer whose wait hands the
// program's thread back to the browser, which presents the frame and delivers
// events meanwhile. One per program.
//
// Where the browser lets a worker draw WebGL 2, the program runs off the
// page's thread (on a thread of its own in the build with threads, in a worker
// of the page's without them), drawing on the canvas handed over as an
// OffscreenCanvas; elsewhere on the page's thread. The canvas is
// `Module.canvas`. The page hands over what the user does through the exported
// voxelview_input_* functions (Escape hits, pointer motion from a captured
// mouse or a finger dragged on the view, close requests), which any thread may
// call; the program tells the page of each frame it shows through
// `Module.link`, on the thread that runs the page's side (browser/program.js).
class TBrowserPlatform : public TPlatform {
 public:
  TBrowserPlatform() = default;
  TBrowserPlatform(const TBrowserPlatform&) = delete;
  TBrowserPlatform& operator=(const TBrowserPlatform&) = delete;

  bool OpenWindow(int width, int height, std::string& error) override;
  int KeyHits(int key) override;
  bool CloseRequested() override;
  int MouseXMotion() override;
  int MouseYMotion() override;
  void MoveMouse(int x, int y) override;
  void CreateTimer(double ticksPerSecond) override;
  void WaitTimer() override;
  void Flip() override;

 private:
  double Motion_[2] = {0.0, 0.0};  // taken from the page, not yet read: pixels
  double TimerStart_ = 0.0;        // ms on the page's clock
  double TickMs_ = 0.0;            // 0 until CreateTimer
  long long TicksSeen_ = 0;        // ticks already consumed by WaitTimer
};
