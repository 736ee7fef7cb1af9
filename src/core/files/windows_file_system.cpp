// The file system of Windows: the platform's file behind FileSystem and
// OpenFile, through the wide calls of the Win32 API. Paths are UTF-8 in the
// programs and UTF-16 at the calls; "\" and "/" both part them.
#define _CRT_RAND_S  // rand_s, the system's random numbers
#include <io.h>
#include <stdlib.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <vector>

#include "core/files/file_error.h"
#include "core/files/file_paths.h"
#include "core/files/file_system.h"
#include "core/files/windows_system.h"

namespace dm {
namespace {

// The most one ReadFile or WriteFile call is asked to move: its count is
// 32 bits wide.
constexpr std::size_t kMostPerCall = std::size_t{1} << 30;

// Where a lock is taken: one byte far past any data, because a lock on
// Windows keeps every other handle from the bytes it covers.
constexpr std::uint64_t kLockedByte = 0x7FFF'FFFF'FFFF'FFFEull;

// A FILETIME-like count of 100 ns since 1601, as seconds and nanoseconds
// since 1970.
struct Moment {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
};
Moment momentOf(const LARGE_INTEGER& time) {
  constexpr std::int64_t kUnixEpoch = 116'444'736'000'000'000;  // 1970 in 100 ns since 1601
  constexpr std::int64_t kPerSecond = 10'000'000;
  const std::int64_t since = time.QuadPart - kUnixEpoch;
  std::int64_t seconds = since / kPerSecond;
  std::int64_t rest = since % kPerSecond;
  if (rest < 0) {
    rest += kPerSecond;
    --seconds;
  }
  return {seconds, rest * 100};
}

// The offset of a lock.
OVERLAPPED at(std::int64_t pos) {
  OVERLAPPED where{};
  const auto offset = static_cast<std::uint64_t>(pos);
  where.Offset = static_cast<DWORD>(offset & 0xFFFF'FFFFu);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return where;
}

void writeAll(HANDLE file, const std::string& name, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD put = 0;
    const auto wanted = static_cast<DWORD>(std::min(bytes.size() - done, kMostPerCall));
    if (!WriteFile(file, bytes.data() + done, wanted, &put, nullptr)) {
      throw windowsFileError(name, "write", GetLastError());
    }
    if (put == 0) throw FileError(name, "write", "Input/output error");
    done += put;
  }
}

class WindowsFile final : public OpenFile {
 public:
  WindowsFile(std::string path, HANDLE handle) : path_(std::move(path)), handle_(handle) {}

  std::int64_t size() override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_.get(), &size)) fail("read the size of");
    return size.QuadPart;
  }

  FileIdentity identity() override {
    BY_HANDLE_FILE_INFORMATION file{};
    FILE_BASIC_INFO times{};
    if (!GetFileInformationByHandle(handle_.get(), &file) ||
        !GetFileInformationByHandleEx(handle_.get(), FileBasicInfo, &times, sizeof times)) {
      fail("read the size of");
    }
    const Moment modified = momentOf(times.LastWriteTime);
    const Moment changed = momentOf(times.ChangeTime);
    return {
        file.dwVolumeSerialNumber,
        (std::uint64_t{file.nFileIndexHigh} << 32) | file.nFileIndexLow,
        static_cast<std::int64_t>((std::uint64_t{file.nFileSizeHigh} << 32) | file.nFileSizeLow),
        modified.seconds,
        modified.nanoseconds,
        changed.seconds,
        changed.nanoseconds};
  }

  std::size_t readAt(std::int64_t pos, std::span<std::uint8_t> data) override {
    std::size_t done = 0;
    while (done < data.size()) {
      moveTo(pos + static_cast<std::int64_t>(done), "read");
      const auto wanted = static_cast<DWORD>(std::min(data.size() - done, kMostPerCall));
      DWORD got = 0;
      if (!ReadFile(handle_.get(), data.data() + done, wanted, &got, nullptr)) fail("read");
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  // The file pointer moves on with each write.
  void writeAt(std::int64_t pos, std::span<const std::uint8_t> data) override {
    moveTo(pos, "write");
    writeAll(handle_.get(), path_, data);
  }

  void reserve(std::int64_t pos, std::int64_t length) override {
    if (length <= 0) return;
    const std::int64_t end = pos + length;
    if (end > size()) {
      // Room past the end, the size left as it is. Wine refuses it; a
      // file system may too: the bytes then are written as they come.
      FILE_ALLOCATION_INFO room{};
      room.AllocationSize.QuadPart = end;
      if (SetFileInformationByHandle(handle_.get(), FileAllocationInfo, &room, sizeof room)) return;
      const DWORD error = GetLastError();
      if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
        throw FileError(path_, "write", nothingWritten(systemErrorText(error)));
      }
    } else if (!holdsHoles()) {
      // The bytes of a file that is neither sparse nor compressed have
      // their room on the disk already.
      return;
    }
    reserveByRewriting(*this, path_, pos, length);
  }

  bool tryLock(LockKind kind) override {
    OVERLAPPED where = at(static_cast<std::int64_t>(kLockedByte));
    const DWORD flags =
        LOCKFILE_FAIL_IMMEDIATELY | (kind == LockKind::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(handle_.get(), flags, 0, 1, 0, &where)) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
    throw windowsFileError(path_, "lock", error);
  }

  // Windows has no owner, group and mode bits as POSIX has them: what
  // stands for them is the read-only attribute, kept as the write bits.
  FileOwnership ownership() override {
    const bool readOnly = (attributes("read the owner of") & FILE_ATTRIBUTE_READONLY) != 0;
    return {0, 0, readOnly ? 0444u : 0666u};
  }

  void setOwnership(const FileOwnership& wanted) override {
    if ((wanted.permissions & 0222u) != 0) return;
    FILE_BASIC_INFO basic{};  // times of 0 stay as they are
    basic.FileAttributes = attributes("set the permissions of") | FILE_ATTRIBUTE_READONLY;
    if (!SetFileInformationByHandle(handle_.get(), FileBasicInfo, &basic, sizeof basic)) {
      fail("set the permissions of");
    }
  }

  void sync() override {
    if (!FlushFileBuffers(handle_.get())) fail("flush");
  }

  void close() override {
    if (!handle_.reset()) fail("close");
  }

 private:
  // Reads and writes at an offset go through the file pointer of the
  // handle, which no other thread uses: wine makes each call with an
  // OVERLAPPED offset a round trip to its server, some fifty times slower.
  void moveTo(std::int64_t pos, const std::string& operation) {
    LARGE_INTEGER where{};
    where.QuadPart = pos;
    if (!SetFilePointerEx(handle_.get(), where, nullptr, FILE_BEGIN)) fail(operation);
  }

  [[noreturn]] void fail(const std::string& operation) const {
    throw windowsFileError(path_, operation, GetLastError());
  }

  DWORD attributes(const std::string& operation) const {
    BY_HANDLE_FILE_INFORMATION file{};
    if (!GetFileInformationByHandle(handle_.get(), &file)) fail(operation);
    return file.dwFileAttributes;
  }

  // Whether bytes inside the file may lack room on the disk.
  bool holdsHoles() const {
    return (attributes("write") & (FILE_ATTRIBUTE_SPARSE_FILE | FILE_ATTRIBUTE_COMPRESSED)) != 0;
  }

  std::string path_;
  OwnedHandle handle_;
};

// A file opened to be read to its end, or standard input, which stays open.
class WindowsInput final : public InputStream {
 public:
  WindowsInput(std::string name, HANDLE handle, bool owned)
      : name_(std::move(name)), owned_(owned ? handle : INVALID_HANDLE_VALUE), read_(handle) {}

  const std::string& name() const override { return name_; }
  std::size_t readSome(std::span<std::uint8_t> data) override {
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(std::min(data.size(), kMostPerCall));
    if (!ReadFile(read_, data.data(), wanted, &got, nullptr)) {
      // The writing end of a pipe closed: the end of what it gave.
      if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
      throw windowsFileError(name_, "read", GetLastError());
    }
    return got;
  }

 private:
  std::string name_;
  OwnedHandle owned_;  // closed at the end unless it is standard input
  HANDLE read_;
};

// Six ASCII letters or digits, from the system's random numbers.
std::string chosenLetters() {
  static constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string letters;
  for (int k = 0; k < 6; ++k) {
    unsigned int number = 0;
    if (rand_s(&number) != 0) number = GetTickCount() + static_cast<unsigned int>(k);
    letters += kLetters[number % kLetters.size()];
  }
  return letters;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A standard stream as the C library has it (a test may have put another
// file in its place), else as the system gave it.
HANDLE standardStream(int fd, DWORD which) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return handle != INVALID_HANDLE_VALUE ? handle : GetStdHandle(which);
}

class WindowsFileSystem final : public FileSystem {
 public:
  void requireFolder(const std::string& folder) override;
  bool isRegularFile(const std::string& path) override;
  bool exists(const std::string& path) override;
  std::unique_ptr<OpenFile> open(const std::string& path, Access access) override;
  std::unique_ptr<OpenFile> createBeside(const std::string& path, std::string& created) override;
  std::vector<std::string> namesIn(const std::string& folder) override;
  void rename(const std::string& from, const std::string& to) override;
  void remove(const std::string& path) override;
  void syncFolderOf(const std::string& path) override;
  std::unique_ptr<InputStream> openToRead(const std::string& path) override;
  void writeWhole(const std::string& path, std::span<const std::uint8_t> bytes) override;
};

void WindowsFileSystem::requireFolder(const std::string& folder) {
  const DWORD attributes = GetFileAttributesW(widePath(folder, "open").c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    throw FileError::withMessage(folder, "open", folder + ": " + systemErrorText(GetLastError()));
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    throw FileError::withMessage(folder, "open", folder + " is not a folder");
  }
}

bool WindowsFileSystem::isRegularFile(const std::string& path) {
  const auto wide = wideOf(path);
  if (!wide) return false;
  // Opened for nothing but a look, through a link to what it leads to.
  OwnedHandle file(CreateFileW(wide->c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  return file.valid() && GetFileType(file.get()) == FILE_TYPE_DISK &&
         GetFileInformationByHandle(file.get(), &information) &&
         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool WindowsFileSystem::exists(const std::string& path) {
  const auto wide = wideOf(path);
  if (!wide) return false;
  // The attributes of a link itself, whether it leads anywhere or not; a
  // file another program holds without sharing is there all the same.
  return GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES ||
         GetLastError() == ERROR_SHARING_VIOLATION;
}

std::unique_ptr<OpenFile> WindowsFileSystem::open(const std::string& path, Access access) {
  const std::wstring wide = widePath(path, "open");
  const DWORD rights = GENERIC_READ | (access == Access::kReadWrite ? GENERIC_WRITE : 0);
  // Shared for every use, as a POSIX file is: another run may read the
  // save, and a save put in its place is caught as a change on disk.
  const HANDLE handle = CreateFileW(wide.c_str(), rights, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      throw FileError::withMessage(path, "open", path + " is a directory");
    }
    if (isNotFound(error) && attributes != INVALID_FILE_ATTRIBUTES) {
      throw FileError(path, "open",
                      systemErrorText(error) + " (a link to a file that is not there)");
    }
    throw windowsFileError(path, "open", error);
  }
  auto file = std::make_unique<WindowsFile>(path, handle);
  // A device (NUL, CON, COM1) or a pipe is no save.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    throw FileError::withMessage(path, "open", path + " is not a regular file");
  }
  return file;
}

std::unique_ptr<OpenFile> WindowsFileSystem::createBeside(const std::string& path,
                                                          std::string& created) {
  const std::string start = joinPath(folderOf(path), madeBesidePrefix(path));
  OwnerOnlyAccess access;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = start + chosenLetters();
    const HANDLE handle =
        CreateFileW(widePath(name, "create").c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                    access.attributes(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      created = name;
      return std::make_unique<WindowsFile>(created, handle);
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      throw windowsFileError(start + "XXXXXX", "create", error);
    }
  }
  throw windowsFileError(start + "XXXXXX", "create", ERROR_FILE_EXISTS);
}

std::vector<std::string> WindowsFileSystem::namesIn(const std::string& folder) {
  const std::wstring every = widePath(joinPath(folder, "*"), "list");
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      FindFirstFileExW(every.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  std::vector<std::string> names;
  if (search == INVALID_HANDLE_VALUE) {
    // The root of a drive holds no "." and "..": with nothing else in it,
    // nothing matches.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return names;
    throw windowsFileError(folder, "list", GetLastError());
  }
  do {
    const std::string name = utf8Of(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  const DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) throw windowsFileError(folder, "list", error);
  return names;
}

void WindowsFileSystem::rename(const std::string& from, const std::string& to) {
  // Write-through: the rename is on the disk when the call returns, which
  // is what flushing the folder does on POSIX.
  if (!MoveFileExW(widePath(from, "replace").c_str(), widePath(to, "replace").c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw windowsFileError(to, "replace", GetLastError());
  }
}

void WindowsFileSystem::remove(const std::string& path) {
  if (!DeleteFileW(widePath(path, "remove").c_str()) && !isNotFound(GetLastError())) {
    throw windowsFileError(path, "remove", GetLastError());
  }
}

// A folder cannot be flushed on Windows; the rename into it was written
// through (see rename).
void WindowsFileSystem::syncFolderOf(const std::string&) {}

std::unique_ptr<InputStream> WindowsFileSystem::openToRead(const std::string& path) {
  if (path == "-") {
    return std::make_unique<WindowsInput>("standard input",
                                          standardStream(STDIN_FILENO, STD_INPUT_HANDLE), false);
  }
  const HANDLE handle = CreateFileW(widePath(path, "open").c_str(), GENERIC_READ, kShareAll,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw windowsFileError(path, "open", GetLastError());
  return std::make_unique<WindowsInput>(path, handle, true);
}

void WindowsFileSystem::writeWhole(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path == "-") {
    writeAll(standardStream(STDOUT_FILENO, STD_OUTPUT_HANDLE), "standard output", bytes);
    return;
  }
  OwnedHandle file(CreateFileW(widePath(path, "open").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                               nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) throw windowsFileError(path, "open", GetLastError());
  writeAll(file.get(), path, bytes);
  if (!file.reset()) throw windowsFileError(path, "write", GetLastError());
}

}  // namespace

// No call is cut short on Windows: Ctrl+C comes on a thread of its own
// (windows_held_signals.cpp), so there is nothing to try again.
std::unique_ptr<FileSystem> makeSystemFileSystem(std::function<void()>) {
  return std::make_unique<WindowsFileSystem>();
}

FileSystem& systemFileSystem() {
  static WindowsFileSystem files;
  return files;
}

}  // namespace dm
