#pragma once

// A thread of its own for the program, off the page's thread, in the build
// with threads: it owns the page's canvas "#canvas" (handed over as an
// OffscreenCanvas) and runs `program`, which never returns. False where the
// build has no threads or the thread cannot be made; the caller then runs the
// program itself.
bool StartProgramThread(void (*program)());
