#pragma once

#include <string_view>

// Ends the program on an error that nothing handles: writes `message` to
// standard error exactly as given (no line break is added) and exits with
// status -1 (255) at once. Worker threads may be running, so no static
// destructors run and nothing is joined. Each system has a source of its own
// (FatalErrorPosix.cpp, FatalErrorWindows.cpp, which also shows the message
// to a user who started the program with no standard error to read).
[[noreturn]] void FatalError(std::string_view message);

// FatalError for a thread that ends the program while another thread may be
// stopped anywhere, holding the lock of a standard stream or of the allocator:
// it takes no lock that could wait. Standard output is flushed only if nobody
// holds it, and the message is written with the system call alone.
[[noreturn]] void FatalErrorFromAnyThread(std::string_view message);
