// The standard streams on Windows. The C runtime opens them in text mode,
// which turns every LF written into CR LF and would corrupt a binary file
// sent to standard output; here they carry bytes as given, so what the tools
// print is byte for byte what they print on Linux (lines end in LF, which
// consoles, pipes and today's editors all take). A console is told from a
// file, a pipe or the NUL device by its console mode.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "tools/StandardStreams.h"

namespace {

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool IsConsole(HANDLE handle, DWORD* mode = nullptr) {
  DWORD ignored = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr &&
         GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, mode ? mode : &ignored);
}

// Whether standard error's console took escape sequences (Windows 10 and
// later do when asked).
bool ConsoleTakesEscapes = false;

}  // namespace

void PrepareStandardStreams() {
  for (std::FILE* stream : {stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
  DWORD mode = 0;
  const HANDLE error = HandleOf(_fileno(stderr));
  if (IsConsole(error, &mode)) {
    ConsoleTakesEscapes = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
                          SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  }
}

bool IsTerminal(int fd) {
  return IsConsole(HandleOf(fd));
}

bool ProgressBarsOnStandardError() {
  return ConsoleTakesEscapes && IsTerminal(_fileno(stderr));
}

std::string StandardOutputRefusal() {
  // A picture's bytes would garble the console.
  return IsTerminal(_fileno(stdout)) ? "it is a terminal; send it into a pipe or a file" : "";
}
