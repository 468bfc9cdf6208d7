/*
 * On POSIX, streams need no setup; isatty alone tells a terminal, and a terminal standard error is
 * enough for a progress bar.
 */
#include <unistd.h>

#include "tools/StandardStreams.h"

void PrepareStandardStreams() {}

bool IsTerminal(int fd) {
  return isatty(fd) != 0;
}

bool ProgressBarsOnStandardError() {
  return IsTerminal(STDERR_FILENO);
}

std::string StandardOutputRefusal() {
  // A picture's bytes would garble the terminal.
  return IsTerminal(STDOUT_FILENO) ? "it is a terminal; send it into a pipe or a file" : "";
}
