// The standard streams under Node (the WebAssembly build). Emscripten's isatty
// says every standard stream is a terminal, so Node, which knows, is asked.
// Emscripten carries standard output as lines of UTF-8 text, which drops the
// zero bytes of a binary file, so a file never goes there.
#include <emscripten/emscripten.h>

#include "tools/StandardStreams.h"

namespace {

// JavaScript, which clang-format would break.
// clang-format off
EM_JS(int, NodeIsTerminal, (int fd), {
  if (typeof process === 'undefined' || typeof require !== 'function') return 0;
  return require('tty').isatty(fd) ? 1 : 0;
});
// clang-format on

}  // namespace

void PrepareStandardStreams() {}

bool IsTerminal(int fd) {
  return NodeIsTerminal(fd) != 0;
}

bool ProgressBarsOnStandardError() {
  return IsTerminal(2);
}

std::string StandardOutputRefusal() {
  return "under Node it carries text only, which would corrupt the file; name a file instead";
}
