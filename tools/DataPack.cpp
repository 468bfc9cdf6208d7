#include "tools/DataPack.h"

#include <cstdio>
#include <system_error>

#include "blocks/DataFolder.h"
#include "blocks/LuaHandler.h"
#include "platform/ProgramFile.h"

namespace {

// Anything named Blocks.lua makes a pack, even a file that cannot be read: the
// user meant it, and gets the viewer's error for it rather than other data.
bool IsPack(const std::filesystem::path& folder) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(folder / TLuaHandler::BLOCK_FILE_PATH, error);
  return !error && status.type() != std::filesystem::file_type::not_found;
}

}  // namespace

std::filesystem::path TDataPack::Select(const std::filesystem::path& working,
                                        const std::filesystem::path& installed) {
  if (IsPack(working) || installed.empty()) return {};
  return installed;
}

std::filesystem::path TDataPack::InstalledFolder(const std::filesystem::path& program) {
  // The path from the installed bin/ to the installed data, set by the build.
  std::filesystem::path folder =
      (program.parent_path() / VX_INSTALLED_DATA_FROM_BIN).lexically_normal();
  // The program's own folder (Windows: "."): named without a separator after it.
  if (!folder.has_filename()) folder = folder.parent_path();
  return IsPack(folder) ? folder : std::filesystem::path();
}

void TDataPack::Use(const std::string& command) {
  const std::filesystem::path program = ProgramFile();
  const std::filesystem::path folder = Select(".", program.empty() ? "" : InstalledFolder(program));
  TDataFolder::Choose(folder.string());
  if (!folder.empty())
    std::fprintf(stderr, "%s: no %s in the working directory: reading the data installed in %s\n",
                 command.c_str(), TLuaHandler::BLOCK_FILE_PATH, folder.string().c_str());
}
