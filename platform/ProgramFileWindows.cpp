#include <windows.h>

#include <vector>

#include "platform/ProgramFile.h"

std::filesystem::path ProgramFile() {
  // The buffer grows until the whole name fits (a path may exceed MAX_PATH).
  for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
    std::vector<wchar_t> name(size);
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), size);
    if (length == 0) return {};
    if (length < size) return std::filesystem::path(std::wstring(name.data(), length));
  }
  return {};
}
