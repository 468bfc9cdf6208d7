/*
 * Gives each test a new folder under the system temp directory, named voxeltest. plus eight hex
 * digits, which it writes or copies files into and removes with all its contents on destruction.
 */
#include "tests/support/TempDir.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>

#include "platform/ReadFile.h"

TTempDir::TTempDir() {
  // mkdtemp's way, which Windows lacks: a random name, made only if new.
  std::random_device random;
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "voxeltest.%08x", static_cast<unsigned>(random()));
    // create_directory returns false when the name already exists, so a clash tries another random
    // name; after 100 clashes the constructor throws.
    if (std::filesystem::create_directory(folder / name)) {
      Path_ = folder / name;
      return;
    }
  }
  throw std::runtime_error("no new folder could be made in " + folder.string());
}

TTempDir::~TTempDir() {
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(Path_, ignored);
}

void TTempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(Path_ / name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TTempDir::CopyData(const std::string& name) const {
  std::filesystem::copy_file(DataDir() / name, Path_ / name,
                             std::filesystem::copy_options::overwrite_existing);
}

void TTempDir::CopyAllData() const {
  for (const char* name : {"Blocks.lua", "Texture.png", "AO.png"}) CopyData(name);
}

std::filesystem::path DataDir() {
  return std::filesystem::path(VX_SOURCE_DIR) / "data";
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  // Only regular files: a device could be endless.
  std::error_code error;
  // A missing, non-regular or unreadable file reads as empty, the same as an empty file.
  if (!std::filesystem::is_regular_file(path, error)) return {};
  return ReadWholeFile(path.string()).value_or("");
}
