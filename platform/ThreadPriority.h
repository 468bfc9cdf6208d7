#pragma once

// Lowers the calling thread's scheduling priority, for background work that
// should yield the cores to the thread that draws and reads input.
// `niceness` is a POSIX nice increment (1..19); each system has a source of
// its own (ThreadPriorityPosix.cpp, ThreadPriorityWindows.cpp).
void LowerThreadPriority(int niceness);
