#include "tools/StandardStreams.h"

#include <unistd.h>

bool IsTerminal(int fd) {
  return isatty(fd) != 0;
}

std::string StandardOutputRefusal() {
  // A picture's bytes would garble the terminal.
  return IsTerminal(STDOUT_FILENO) ? "it is a terminal; send it into a pipe or a file" : "";
}
