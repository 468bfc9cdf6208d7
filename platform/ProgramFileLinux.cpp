#include <system_error>

#include "platform/ProgramFile.h"

std::filesystem::path ProgramFile() {
  // Under Node (the WebAssembly build) this names Node itself.
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program;
}
