/*
 * Ends the program with a message on standard error and status 255 through _Exit, which skips
 * destructors; the any-thread form waits on no stream lock.
 */
#include "platform/FatalError.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

[[noreturn]] void FatalError(std::string_view message) {
  std::fflush(stdout);
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fflush(stderr);
  std::_Exit(-1);
}

[[noreturn]] void FatalErrorFromAnyThread(std::string_view message) {
  // If another thread holds stdout, its buffered output is dropped unflushed.
  if (ftrylockfile(stdout) == 0) {
    std::fflush(stdout);
    funlockfile(stdout);
  }
  std::size_t written = 0;
  while (written < message.size()) {
    const ssize_t n = ::write(STDERR_FILENO, message.data() + written, message.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  std::_Exit(-1);
}
