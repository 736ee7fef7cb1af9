#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/files/file_error.h"
#include "core/files/file_paths.h"
#include "core/files/file_system.h"
#include "core/files/posix_read_ahead.h"
#include "core/files/system_calls.h"

namespace dm {
namespace {

using Retry = std::function<void()>;

// What createBeside puts before the six characters that mkostemp chooses.
std::string madeBesidePrefix(const std::string& path) { return "." + fileNameOf(path) + "."; }

// Why something that is there is no regular file, as the report says it.
FileError notRegular(const std::string& path, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return FileError::withMessage(path, "open", path + " is a directory");
  return FileError::withMessage(path, "open", path + " is not a regular file");
}

class PosixFile final : public OpenFile {
 public:
  PosixFile(std::string path, int fd, Retry beforeRetry)
      : path_(std::move(path)), fd_(fd), beforeRetry_(std::move(beforeRetry)) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  std::int64_t size() override { return identity().size; }

  FileIdentity identity() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw systemFileError(path_, "read the size of", errno);
    return {static_cast<std::uint64_t>(st.st_dev),
            static_cast<std::uint64_t>(st.st_ino),
            st.st_size,
            st.st_mtim.tv_sec,
            st.st_mtim.tv_nsec,
            st.st_ctim.tv_sec,
            st.st_ctim.tv_nsec};
  }

  std::size_t readAt(std::int64_t pos, std::span<std::uint8_t> data) override {
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t got = retryingAfterSignals(beforeRetry_, [&] {
        return ::pread(fd_, data.data() + done, data.size() - done,
                       static_cast<off_t>(pos + static_cast<std::int64_t>(done)));
      });
      if (got < 0) throw systemFileError(path_, "read", errno);
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  void writeAt(std::int64_t pos, std::span<const std::uint8_t> data) override {
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t put = retryingAfterSignals(beforeRetry_, [&] {
        return ::pwrite(fd_, data.data() + done, data.size() - done,
                        static_cast<off_t>(pos + static_cast<std::int64_t>(done)));
      });
      if (put <= 0) throw systemFileError(path_, "write", put < 0 ? errno : EIO);
      done += static_cast<std::size_t>(put);
    }
  }

  std::unique_ptr<ScanReader> scanReader(std::int64_t size, ScanDirection direction) override {
    return readAheadScanReader(*this, fd_, size, direction);
  }

  void reserve(std::int64_t pos, std::int64_t length) override {
    if (length <= 0) return;
    const int result = retryingAfterSignals(beforeRetry_, [&] {
      return ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(pos),
                         static_cast<off_t>(length));
    });
    if (result == 0) return;
    if (errno != EOPNOTSUPP && errno != ENOSYS) throw noRoom(errno);
    // A file system without fallocate: writing the bytes that are there
    // takes the room as well and changes nothing.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    bytes.resize(readAt(pos, bytes));
    try {
      writeAt(pos, bytes);
    } catch (const FileError& error) {
      // errno may no longer be the write's own (a short write has none).
      throw FileError(path_, "write", error.reason() + "; nothing was written");
    }
  }

  bool tryLock(LockKind kind) override {
    const int operation = (kind == LockKind::kShared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    if (retryingAfterSignals(beforeRetry_, [&] { return ::flock(fd_, operation); }) == 0)
      return true;
    if (errno == EWOULDBLOCK) return false;
    throw systemFileError(path_, "lock", errno);
  }

  FileOwnership ownership() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw systemFileError(path_, "read the owner of", errno);
    return {st.st_uid, st.st_gid, st.st_mode & kPermissionBits};
  }

  void setOwnership(const FileOwnership& wanted) override {
    std::uint32_t permissions = wanted.permissions & kPermissionBits;
    if (!changeOwner(wanted.owner, wanted.group) &&
        !changeOwner(static_cast<uid_t>(-1), wanted.group)) {
      permissions &= ~static_cast<std::uint32_t>(S_IRWXG);
    }
    if (::fchmod(fd_, permissions) != 0) {
      throw systemFileError(path_, "set the permissions of", errno);
    }
  }

  void sync() override {
    if (retryingAfterSignals(beforeRetry_, [&] { return ::fsync(fd_); }) != 0) {
      throw systemFileError(path_, "flush", errno);
    }
  }

  void close() override {
    const int fd = fd_;
    fd_ = -1;
    // A close that a signal cuts short has closed the descriptor all the same.
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) throw systemFileError(path_, "close", errno);
  }

 private:
  static constexpr std::uint32_t kPermissionBits = 0777;

  // False when the process may not give the file that owner (EPERM).
  bool changeOwner(uid_t owner, gid_t group) {
    if (::fchown(fd_, owner, group) == 0) return true;
    if (errno == EPERM) return false;
    throw systemFileError(path_, "set the owner of", errno);
  }

  FileError noRoom(int errno_value) const {
    return FileError(path_, "write",
                     std::string(std::strerror(errno_value)) + "; nothing was written");
  }

  std::string path_;
  int fd_;
  // A copy: an open file may outlive the file system that opened it.
  Retry beforeRetry_;
};

}  // namespace

bool PosixFileSystem::isRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PosixFileSystem::exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::unique_ptr<OpenFile> PosixFileSystem::open(const std::string& path, Access access) {
  // Without O_NONBLOCK, opening a named pipe would wait for a writer forever.
  const int flags = (access == Access::kReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY;
  const int fd =
      retryingAfterSignals(beforeRetry_, [&] { return ::open(path.c_str(), flags | O_NONBLOCK); });
  if (fd < 0) {
    const int error = errno;
    if (error == EISDIR) throw FileError::withMessage(path, "open", path + " is a directory");
    if (error == ENOENT && exists(path)) {
      throw FileError(path, "open",
                      std::string(std::strerror(error)) + " (a link to a file that is not there)");
    }
    throw systemFileError(path, "open", error);
  }
  auto file = std::make_unique<PosixFile>(path, fd, beforeRetry_);
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw systemFileError(path, "open", errno);
  if (!S_ISREG(st.st_mode)) throw notRegular(path, st);
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    throw systemFileError(path, "open", errno);
  }
  return file;
}

std::unique_ptr<OpenFile> PosixFileSystem::createBeside(const std::string& path,
                                                        std::string& created) {
  std::string pattern = joinPath(folderOf(path), madeBesidePrefix(path) + "XXXXXX");
  const int fd =
      retryingAfterSignals(beforeRetry_, [&] { return ::mkostemp(pattern.data(), O_CLOEXEC); });
  if (fd < 0) throw systemFileError(pattern, "create", errno);
  created = pattern;
  return std::make_unique<PosixFile>(created, fd, beforeRetry_);
}

std::vector<std::string> PosixFileSystem::namesIn(const std::string& folder) {
  DIR* const dir = ::opendir(folder.c_str());
  if (dir == nullptr) throw systemFileError(folder, "list", errno);
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const int error = errno;
  ::closedir(dir);
  if (error != 0) throw systemFileError(folder, "list", error);
  return names;
}

void PosixFileSystem::rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) throw systemFileError(to, "replace", errno);
}

void PosixFileSystem::remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw systemFileError(path, "remove", errno);
}

void PosixFileSystem::syncFolderOf(const std::string& path) {
  const std::string folder = folderOf(path);
  const int fd = retryingAfterSignals(
      beforeRetry_, [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) throw systemFileError(folder, "flush", errno);
  const int result = retryingAfterSignals(beforeRetry_, [&] { return ::fsync(fd); });
  const int error = errno;
  ::close(fd);
  if (result != 0) throw systemFileError(folder, "flush", error);
}

FileSystem& posixFileSystem() {
  static PosixFileSystem files;
  return files;
}

bool isMadeBeside(const std::string& name, const std::string& path) {
  const std::string prefix = madeBesidePrefix(path);
  constexpr std::size_t kChosen = 6;
  if (name.size() != prefix.size() + kChosen || !name.starts_with(prefix)) return false;
  // mkostemp chooses from the ASCII letters and digits.
  return std::all_of(
      name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      });
}

std::vector<std::uint8_t> readPadded(OpenFile& file, std::int64_t pos, std::size_t n) {
  std::vector<std::uint8_t> bytes(n, 0);
  if (pos >= 0) file.readAt(pos, bytes);
  return bytes;
}

}  // namespace dm
