// The viewer is a windowed program on Windows: started from Explorer it has no
// standard error at all, and a message written there would be lost. Then the
// console it was started from, if any, gets the message, and failing that a
// message box shows it. Wherever standard error leads somewhere (a console, a
// file, a pipe, even NUL), the message goes there alone, as on Linux, and
// nothing waits for a click.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/FatalError.h"
#include "platform/ProgramFile.h"

namespace {

bool HasStandardError() {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  return error != nullptr && error != INVALID_HANDLE_VALUE && _fileno(stderr) >= 0 &&
         _get_osfhandle(_fileno(stderr)) >= 0;
}

// UTF-16 of UTF-8 text, as Windows' wide functions take it.
std::wstring Wide(std::string_view text) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// Writes to the console of the process that started this one; false if there
// is none.
bool WriteToParentConsole(std::string_view message) {
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
  const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return false;
  const std::wstring wide = Wide(message);
  DWORD written = 0;
  const bool done =
      WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
  CloseHandle(console);
  return done;
}

}  // namespace

[[noreturn]] void FatalError(std::string_view message) {
  if (HasStandardError()) {
    std::fflush(stdout);
    // The message's bytes as Linux writes them: no LF becomes CR LF.
    _setmode(_fileno(stderr), _O_BINARY);
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fflush(stderr);
  } else if (!WriteToParentConsole(message)) {
    // Titled with the program's file name (voxelview.exe).
    std::wstring title = ProgramFile().filename().wstring();
    if (title.empty()) title = L"voxelview";
    MessageBoxW(nullptr, Wide(message).c_str(), title.c_str(), MB_OK | MB_ICONERROR);
  }
  std::_Exit(-1);
}

// The other thread may be stopped holding the lock of a stream or of the heap,
// so nothing here takes a lock of the C library or allocates: the message goes
// to standard error through the system call alone, or, with none, to a
// message box. Standard output is not flushed, since msvcrt cannot try its
// lock without waiting for it.
[[noreturn]] void FatalErrorFromAnyThread(std::string_view message) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error != nullptr && error != INVALID_HANDLE_VALUE) {
    std::size_t written = 0;
    while (written < message.size()) {
      DWORD n = 0;
      if (!WriteFile(error, message.data() + written, static_cast<DWORD>(message.size() - written), &n,
                     nullptr) ||
          n == 0)
        break;
      written += n;
    }
  } else {
    char text[2048];
    const std::size_t length = std::min(message.size(), sizeof text - 1);
    std::copy_n(message.data(), length, text);
    text[length] = '\0';
    MessageBoxA(nullptr, text, "voxelview", MB_OK | MB_ICONERROR);
  }
  std::_Exit(-1);
}
