// The viewer in a browser page: the desktop program's start-up and frame loop
// over the browser's platform. The page (browser/program.js) puts the data
// files in the working directory before this runs, asks for index.html?shot
// by setting Module.shot, and for the program to run on a thread of its own
// by setting Module.programThread.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>

#include "app/CameraControl.h"
#include "app/Program.h"
#include "platform/BrowserPlatform.h"
#include "browser/ProgramThread.h"
#include "browser/ShotPlatform.h"

// Read on the page's side, before the program may move to a thread of its own.
EM_JS(int, ShotRequested, (), { return Module["shot"] ? 1 : 0; });
EM_JS(int, ProgramThreadRequested, (), { return Module["programThread"] ? 1 : 0; });
static bool ShotWanted = false;

// What the page's tests and measurements read of the running program.
extern "C" {
EMSCRIPTEN_KEEPALIVE int voxelview_camera_yaw() {
  return CameraYaw;
}
EMSCRIPTEN_KEEPALIVE int voxelview_camera_pitch() {
  return CameraPitch;
}
EMSCRIPTEN_KEEPALIVE int voxelview_pending_chunks() {
  return PendingChunks;
}
EMSCRIPTEN_KEEPALIVE double voxelview_frames_drawn() {
  return static_cast<double>(TProgram::FramesDrawn);
}
}

// The program itself, which never returns: where the page runs it on a thread
// of its own, this is the whole of that thread.
[[noreturn]] static void RunProgram() {
  TBrowserPlatform browser;
  int status = 0;
  if (ShotWanted) {
    TShotPlatform shot(browser);
    status = TProgram::Run(shot);
  } else {
    status = TProgram::Run(browser);
  }
  // As on the desktop: the workers are neither stopped nor joined; the page
  // learns the status from the runtime's exit.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

int main() {
  static bool entered = false;
  if (entered) return 0;
  entered = true;
  // The page shows a line as soon as it is written, as a terminal does, even
  // if the program never gets to flush it (a block script the page has to end).
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  ShotWanted = ShotRequested() != 0;
  // Off the page's thread the page keeps answering whatever the program does;
  // the runtime stays on it, serving the program's files and output.
  if (ProgramThreadRequested() && StartProgramThread(RunProgram)) emscripten_exit_with_live_runtime();
  RunProgram();
}
