// TOutputFile's cases on Windows, in process (the Linux cases run voxeltool
// under POSIX helpers, tools_output_test). A full disk and a read-only volume
// need a drive of their own, which scripts/windows-check.sh makes for
// voxeltool.exe itself.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#include "tests/support/TempDir.h"
#include "tools/OutputFile.h"

namespace {

namespace fs = std::filesystem;

// Bytes that text mode would change: LF becomes CR LF, and Ctrl-Z ends a read.
const std::string kBinary = std::string("PNG\r\n\x1a\n", 8) + std::string(1, '\0') + "end\n";
const std::string kOld = "the previous file";

// Writes `bytes` through a TOutputFile at `path`; the message it threw, or "".
std::string WriteThrough(const fs::path& path, const std::string& bytes,
                         TOutputFile::TOrder order = TOutputFile::TOrder::Sequential,
                         bool commit = true) {
  try {
    TOutputFile output(path, order);
    std::fwrite(bytes.data(), 1, bytes.size(), output.Stream());
    if (commit) output.Commit();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

DWORD Attributes(const fs::path& path) {
  return GetFileAttributesW(path.c_str());
}

class OutputFileWindowsTest : public testing::Test {
 protected:
  TTempDir Dir;
  fs::path Target = Dir.Path() / "out.png";
};

TEST_F(OutputFileWindowsTest, MakesANewFileWhole) {
  for (const auto order : {TOutputFile::TOrder::Sequential, TOutputFile::TOrder::Seeking}) {
    fs::remove(Target);
    EXPECT_EQ(WriteThrough(Target, kBinary, order), "");
    EXPECT_EQ(ReadFileBytes(Target), kBinary);
    EXPECT_EQ(Names(Dir.Path()), std::set<std::string>{"out.png"});
  }
}

TEST_F(OutputFileWindowsTest, ReplacesAFileAndKeepsItsHiddenAttribute) {
  Dir.Write("out.png", kOld);
  ASSERT_TRUE(SetFileAttributesW(Target.c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(WriteThrough(Target, kBinary), "");
  EXPECT_EQ(ReadFileBytes(Target), kBinary);
  EXPECT_TRUE(Attributes(Target) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(Names(Dir.Path()), std::set<std::string>{"out.png"});
}

TEST_F(OutputFileWindowsTest, AFailureLeavesTheOldFileAndNoTemporaryFile) {
  Dir.Write("out.png", kOld);
  EXPECT_EQ(WriteThrough(Target, kBinary, TOutputFile::TOrder::Sequential, false), "");
  EXPECT_EQ(ReadFileBytes(Target), kOld);
  EXPECT_EQ(Names(Dir.Path()), std::set<std::string>{"out.png"});
}

// What cannot be written is refused with one line, and what stood at the path
// stays as it was.
TEST_F(OutputFileWindowsTest, RefusesWhatItCannotWrite) {
  Dir.Write("read-only.png", kOld);
  ASSERT_TRUE(SetFileAttributesW((Dir.Path() / "read-only.png").c_str(), FILE_ATTRIBUTE_READONLY));
  fs::create_directory(Dir.Path() / "folder.png");
  const struct {
    fs::path Path;
    std::string Reason;
  } cases[] = {
      {Dir.Path() / "read-only.png", "Permission denied (the file is read-only)"},
      {Dir.Path() / "missing" / "out.png", "No such file or directory"},
      {Dir.Path() / "folder.png", "it is a folder"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WriteThrough(c.Path, kBinary), "cannot write '" + c.Path.string() + "': " + c.Reason);
  }
  EXPECT_EQ(ReadFileBytes(Dir.Path() / "read-only.png"), kOld);
  EXPECT_EQ(Names(Dir.Path()), (std::set<std::string>{"folder.png", "read-only.png"}));
  SetFileAttributesW((Dir.Path() / "read-only.png").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(OutputFileWindowsTest, WritesTheNulDeviceInPlace) {
  for (const auto order : {TOutputFile::TOrder::Sequential, TOutputFile::TOrder::Seeking}) {
    EXPECT_EQ(WriteThrough("NUL", kBinary, order), "");
  }
}

// Standard output into a pipe gets the bytes as written, in either order (a
// seeking writer's through a temporary copy).
TEST_F(OutputFileWindowsTest, SendsBinaryBytesToStandardOutputIntoAPipe) {
  for (const auto order : {TOutputFile::TOrder::Sequential, TOutputFile::TOrder::Seeking}) {
    int pipe[2];
    ASSERT_EQ(_pipe(pipe, 1 << 16, _O_BINARY), 0);
    std::fflush(stdout);
    const int saved = _dup(1);
    ASSERT_EQ(_dup2(pipe[1], 1), 0);
    _close(pipe[1]);
    const std::string message = WriteThrough("-", kBinary, order);
    std::fflush(stdout);
    _dup2(saved, 1);
    _close(saved);
    EXPECT_EQ(message, "");
    std::string bytes(256, '\0');
    const int got = _read(pipe[0], bytes.data(), static_cast<unsigned>(bytes.size()));
    _close(pipe[0]);
    EXPECT_EQ(bytes.substr(0, got > 0 ? got : 0), kBinary);
  }
}

}  // namespace
