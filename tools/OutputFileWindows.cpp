// TOutputFile on Windows. Where it differs from Linux (OutputFilePosix.cpp):
// - a file is replaced as on Linux (a temporary file in the same folder,
//   flushed to the disk, then moved over the path), keeping the old file's
//   hidden and system attributes; a read-only file is refused, as Windows'
//   own programs refuse to overwrite one;
// - a link (symbolic link or junction) to a file: the file it leads to is
//   replaced and the link stays; a link that leads nowhere is refused;
// - devices (NUL, CON, COM1) and named pipes are written in place;
// - Ctrl-C, Ctrl-Break and closing the console remove the temporary file
//   before the process ends; only a forced end (Task Manager, taskkill /F) or
//   a crash leaves it;
// - a file that is written with seeks (a GLB) goes to standard output through
//   a temporary copy always, since a redirection may append whatever the
//   position says; the copy lies in the folder of TMP or TEMP and is deleted
//   when closed, however the process ends.
// Messages use the C library's texts where Windows' error has a counterpart
// there (so they read as on Linux), and Windows' own text otherwise.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tools/OutputFile.h"
#include "tools/StandardStreams.h"

namespace {

// Appended piece by piece: GCC 12 warns (-Wrestrict) about "'" + string.
std::string Quoted(const std::filesystem::path& path) {
  std::string quoted = "'";
  quoted += path.string();
  quoted += '\'';
  return quoted;
}

std::string Reason(int error) {
  return error != 0 ? std::strerror(error) : "a write failed";
}

// The C library's errno for a Windows error, or 0 where it has none.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    default:
      return 0;
  }
}

std::string WindowsReason(DWORD error) {
  if (const int mapped = ErrnoOf(error)) return std::strerror(mapped);
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = length > 0 && text ? std::string(text, length) : "";
  LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == '.' || reason.back() == ' '))
    reason.pop_back();
  return reason.empty() ? "Windows error " + std::to_string(error) : reason;
}

// What the console handler reads: the temporary file's name, written before
// Armed is set.
wchar_t PendingPath[32768];
std::atomic<bool> Armed{false};

// Ctrl-C, Ctrl-Break, the console's closing, log-off and shut-down: the
// temporary file goes (it is open with FILE_SHARE_DELETE, so it is removed
// once the process's handle closes), and the default handler then ends the
// process as it otherwise would.
BOOL WINAPI RemovePendingFile(DWORD) {
  if (Armed) DeleteFileW(PendingPath);
  return FALSE;
}

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// A C file descriptor over a Windows handle, which it then owns; -1 (and the
// handle closed) if that fails.
int DescriptorOf(HANDLE handle) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

// A C stream over a descriptor, which it then owns; null (and the descriptor
// closed) if that fails.
std::FILE* StreamOver(int fd) {
  std::FILE* stream = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
  if (!stream && fd >= 0) _close(fd);
  return stream;
}

// The folder of TMP or TEMP, as Windows chooses it.
std::wstring TemporaryFolderW() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  return length > 0 && length <= MAX_PATH ? std::wstring(folder, length) : L".";
}

std::string TemporaryFolder() {
  return std::filesystem::path(TemporaryFolderW()).string();
}

// A file that Windows deletes when its last handle closes, so that it is gone
// however the process ends; INVALID_HANDLE_VALUE if it cannot be made.
HANDLE UnnamedTemporaryFile() {
  const std::wstring folder = TemporaryFolderW();
  wchar_t name[MAX_PATH + 1];
  if (GetTempFileNameW(folder.c_str(), L"vxt", 0, name) == 0) return INVALID_HANDLE_VALUE;
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// 0, or the Windows error of what failed.
DWORD CopyAll(HANDLE from, HANDLE to) {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(from, start, nullptr, FILE_BEGIN)) return GetLastError();
  std::vector<char> buffer(1 << 16);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
      return GetLastError();
    if (got == 0) return 0;
    for (DWORD done = 0; done < got;) {
      DWORD put = 0;
      if (!WriteFile(to, buffer.data() + done, got - done, &put, nullptr)) return GetLastError();
      done += put;
    }
  }
}

// The attributes a replaced file keeps.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

struct TOutputFile::TOldFile {
  DWORD Attributes;
};

void TOutputFile::PrepareProcess() {}

void TOutputFile::CheckPath(const std::filesystem::path& path) {
  if (path == "-") {
    const std::string refusal = StandardOutputRefusal();
    if (!refusal.empty()) throw std::runtime_error("cannot write to standard output: " + refusal);
    return;
  }
  std::error_code error;
  if (std::filesystem::is_directory(path, error))
    throw std::runtime_error("cannot write " + Quoted(path) + ": it is a folder");
  if (!path.has_filename())
    throw std::runtime_error("cannot write " + Quoted(path) + ": no file name");
}

TOutputFile::TOutputFile(const std::filesystem::path& path, TOrder order)
    : Name_(path == "-" ? "to standard output" : Quoted(path)), StandardOutput_(path == "-") {
  CheckPath(path);
  if (StandardOutput_) {
    std::fflush(stdout);
    const int fd = _dup(_fileno(stdout));
    if (fd < 0) Fail(errno);
    _setmode(fd, _O_BINARY);
    OpenInPlace(fd, order);
    return;
  }
  // Opened for nothing but a look, which any file allows: what it is, and
  // where it lies when links lead to it.
  const HANDLE probe =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) throw Failure(WindowsReason(error));
    // A link that leads nowhere is still there; making a file in its place
    // would destroy it.
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
      throw Failure("it is a link that leads nowhere");
    OpenReplacement(path, nullptr);
    return;
  }
  if (GetFileType(probe) != FILE_TYPE_DISK) {
    CloseHandle(probe);
    const HANDLE target =
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    if (target == INVALID_HANDLE_VALUE) throw Failure(WindowsReason(GetLastError()));
    const int fd = DescriptorOf(target);
    if (fd < 0) Fail(errno);
    OpenInPlace(fd, order);
    return;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  std::vector<wchar_t> real(32768);
  const bool known = GetFileInformationByHandle(probe, &information) != 0;
  const DWORD length = known ? GetFinalPathNameByHandleW(probe, real.data(),
                                                         static_cast<DWORD>(real.size()), 0)
                             : 0;
  const DWORD error = GetLastError();
  CloseHandle(probe);
  if (!known || length == 0 || length >= real.size()) throw Failure(WindowsReason(error));
  if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
    throw Failure(std::string(std::strerror(EACCES)) + " (the file is read-only)");
  const TOldFile old{information.dwFileAttributes};
  OpenReplacement(std::filesystem::path(std::wstring(real.data(), length)), &old);
}

void TOutputFile::OpenReplacement(const std::filesystem::path& target, const TOldFile* old) {
  Mode_ = TMode::Replace;
  Final_ = target;
  const DWORD kept = old ? old->Attributes & kKeptAttributes : 0;
  const std::filesystem::path folder = target.parent_path();
  const std::wstring name = target.filename().wstring();
  // Unique to this process, and with the attributes the file keeps;
  // CREATE_NEW never takes over another's file. FILE_SHARE_DELETE lets the
  // console handler remove it.
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
    Temporary_ = folder / (L"." + name + L"." + std::to_wstring(GetCurrentProcessId()) + L"." +
                           std::to_wstring(attempt) + L".part");
    handle = CreateFileW(Temporary_.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                         kept ? kept : FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = GetLastError();
    if (handle == INVALID_HANDLE_VALUE && (error != ERROR_FILE_EXISTS || attempt == 100))
      throw Failure(WindowsReason(error));
  }
  Stream_ = StreamOver(DescriptorOf(handle));
  if (!Stream_) {
    const int error = errno;
    DeleteFileW(Temporary_.c_str());
    Fail(error);
  }
  const std::wstring pending = Temporary_.wstring();
  if (pending.size() < std::size(PendingPath)) {
    std::memcpy(PendingPath, pending.c_str(), (pending.size() + 1) * sizeof(wchar_t));
    SetConsoleCtrlHandler(RemovePendingFile, TRUE);
    Armed = true;
  }
}

// In place: a device or a pipe (never a file on a disk, which is replaced),
// or standard output, whatever it leads to.
void TOutputFile::OpenInPlace(int fd, TOrder order) {
  Mode_ = TMode::InPlace;
  if (order == TOrder::Seeking) {
    const HANDLE spool = UnnamedTemporaryFile();
    const int spoolFd = spool != INVALID_HANDLE_VALUE ? DescriptorOf(spool) : -1;
    if (spoolFd < 0) {
      const DWORD error = GetLastError();
      _close(fd);
      throw std::runtime_error("cannot write " + Name_ + ": " + WindowsReason(error) +
                               " (making a copy in " + TemporaryFolder() +
                               " to keep until it is complete)");
    }
    Mode_ = TMode::Spooled;
    Target_ = fd;
    fd = spoolFd;
  }
  Stream_ = StreamOver(fd);
  if (!Stream_) {
    const int error = errno;
    if (Target_ >= 0) _close(Target_);
    Target_ = -1;
    Fail(error);
  }
}

TOutputFile::~TOutputFile() {
  if (Stream_) Discard();
}

std::runtime_error TOutputFile::Failure(const std::string& reason) const {
  std::string message = "cannot write " + Name_ + ": " + reason;
  if (Mode_ == TMode::Spooled)
    message += " (in its copy in " + TemporaryFolder() + ", kept until it is complete)";
  return std::runtime_error(message);
}

void TOutputFile::Fail(int error) const {
  throw Failure(Reason(error));
}

void TOutputFile::Commit() {
  // A failed write leaves the error flag; its errno may since have changed,
  // and the writer reports it where it can.
  std::string problem = std::ferror(Stream_) ? Reason(0) : "";
  const auto note = [&problem](const std::string& reason) {
    if (problem.empty()) problem = reason;
  };
  const auto fail = [this, &problem] {
    const std::runtime_error failure = Failure(problem);
    Discard();
    throw failure;
  };
  if (std::fflush(Stream_) != 0) note(Reason(errno));
  // On the disk before the name moves, so that a crash leaves the old file or
  // the new one.
  if (Mode_ == TMode::Replace && !FlushFileBuffers(HandleOf(_fileno(Stream_))))
    note(WindowsReason(GetLastError()));
  if (Mode_ == TMode::Spooled) {
    if (!problem.empty()) fail();
    const DWORD error = CopyAll(HandleOf(_fileno(Stream_)), HandleOf(Target_));
    _close(Target_);
    Target_ = -1;
    Discard();
    if (error != 0) throw std::runtime_error("cannot write " + Name_ + ": " + WindowsReason(error));
    return;
  }
  if (std::fclose(Stream_) != 0) note(Reason(errno));
  Stream_ = nullptr;
  if (Mode_ == TMode::Replace && problem.empty() &&
      !MoveFileExW(Temporary_.c_str(), Final_.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    note(WindowsReason(GetLastError()));
  if (!problem.empty()) fail();
  if (Mode_ == TMode::Replace && Armed) {
    // Disarmed only now: a Ctrl-C before the move must still remove the file.
    Armed = false;
    SetConsoleCtrlHandler(RemovePendingFile, FALSE);
  }
}

void TOutputFile::Discard() {
  if (Stream_) std::fclose(Stream_);
  Stream_ = nullptr;
  if (Target_ >= 0) _close(Target_);
  Target_ = -1;
  if (Mode_ != TMode::Replace) return;
  DeleteFileW(Temporary_.c_str());
  if (Armed) {
    Armed = false;
    SetConsoleCtrlHandler(RemovePendingFile, FALSE);
  }
}
