// The file system of the POSIX systems (Linux, the BSDs, macOS): the
// platform's file behind FileSystem and OpenFile.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "core/files/file_error.h"
#include "core/files/file_paths.h"
#include "core/files/file_system.h"
#include "core/files/system_calls.h"

namespace dm {
namespace {

using Retry = std::function<void()>;

// When a file was last written and last changed: macOS keeps them under
// names of its own.
#if defined(__APPLE__)
const timespec& modifiedTime(const struct stat& st) { return st.st_mtimespec; }
const timespec& changedTime(const struct stat& st) { return st.st_ctimespec; }
#else
const timespec& modifiedTime(const struct stat& st) { return st.st_mtim; }
const timespec& changedTime(const struct stat& st) { return st.st_ctim; }
#endif

// The largest size the process may give a file.
std::int64_t fileSizeLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > static_cast<rlim_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::numeric_limits<std::int64_t>::max();
  }
  return static_cast<std::int64_t>(limit.rlim_cur);
}

// Why something that is there is no regular file, as the report says it.
FileError notRegular(const std::string& path, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return FileError::withMessage(path, "open", path + " is a directory");
  return FileError::withMessage(path, "open", path + " is not a regular file");
}

// How far below the stretch a backward scan reads the kernel is asked to
// have the file: its own readahead only ever goes forwards.
constexpr std::int64_t kReadAhead = std::int64_t{16} << 20;

// A scan through pread, with the kernel asked to read ahead of a backward
// one where the system has posix_fadvise (macOS has none).
class ReadAheadScanReader final : public ScanReader {
 public:
  ReadAheadScanReader(OpenFile& file, int fd, std::int64_t size, ScanDirection direction)
      : copying_(file, size),
        fd_(fd),
        backward_(direction == ScanDirection::kBackward),
        advised_(size) {}

  std::span<const std::uint8_t> bytes(std::int64_t pos, std::size_t count) override {
    if (backward_ && !inPageCache(pos)) adviseBelow(pos);
    return copying_.bytes(pos, count);
  }

 private:
  // Whether the page of pos is in the page cache, where the system can
  // tell without reading it from the disk. A file read a moment ago needs
  // no readahead, and asking for it costs the kernel a walk through every
  // page it holds.
  bool inPageCache(std::int64_t pos) const {
#if defined(RWF_NOWAIT)
    std::uint8_t byte = 0;
    iovec one{&byte, 1};
    return ::preadv2(fd_, &one, 1, static_cast<off_t>(pos), RWF_NOWAIT) == 1;
#else
    static_cast<void>(pos);
    return false;
#endif
  }

  // Each byte once, from the stretch asked for down to kReadAhead below it.
  void adviseBelow(std::int64_t pos) {
    const std::int64_t from = std::max<std::int64_t>(0, pos - kReadAhead);
    if (from >= advised_) return;
#if defined(POSIX_FADV_WILLNEED)
    ::posix_fadvise(fd_, static_cast<off_t>(from), static_cast<off_t>(advised_ - from),
                    POSIX_FADV_WILLNEED);
#endif
    advised_ = from;
  }

  CopyingScanReader copying_;
  int fd_;
  bool backward_;
  std::int64_t advised_;  // the kernel was asked for the file from here up
};

class PosixFile final : public OpenFile {
 public:
  PosixFile(std::string path, int fd, Retry beforeRetry)
      : path_(std::move(path)), fd_(fd), beforeRetry_(std::move(beforeRetry)) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  // Two copies would close the same descriptor number twice, the second time perhaps when it
  // already belongs to another file.
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  std::int64_t size() override { return identity().size; }

  FileIdentity identity() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw systemFileError(path_, "read the size of", errno);
    return {static_cast<std::uint64_t>(st.st_dev),
            static_cast<std::uint64_t>(st.st_ino),
            st.st_size,
            modifiedTime(st).tv_sec,
            modifiedTime(st).tv_nsec,
            changedTime(st).tv_sec,
            changedTime(st).tv_nsec};
  }

  // pread may return less than asked, so the loop goes on until data is full or the file ends.
  // Asking for 10 bytes at 95 of a 100-byte file returns 5 and leaves the rest of data untouched.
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
      // A write of 0 bytes sets no errno; counting it as EIO also keeps the loop from going round
      // forever.
      if (put <= 0) throw systemFileError(path_, "write", put < 0 ? errno : EIO);
      done += static_cast<std::size_t>(put);
    }
  }

  std::unique_ptr<ScanReader> scanReader(std::int64_t size, ScanDirection direction) override {
    return std::make_unique<ReadAheadScanReader>(*this, fd_, size, direction);
  }

  void reserve(std::int64_t pos, std::int64_t length) override {
    if (length <= 0) return;
    // Past the process's limit of a file's size (ulimit -f) a write stops
    // part way; fallocate reserves the room all the same.
    if (pos > fileSizeLimit() - length) throw noRoom(EFBIG);
    if (allocated(pos, length)) return;
    // A file system without fallocate.
    reserveByRewriting(*this, path_, pos, length);
  }

  // LOCK_NB makes a lock held elsewhere an immediate false instead of a wait. flock ties the lock
  // to this opening of the file, so a second opening in the same process conflicts as well.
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
    // The mask drops the file type and the set-user-ID, set-group-ID and sticky bits, which
    // st_mode holds too.
    return {st.st_uid, st.st_gid, st.st_mode & kPermissionBits};
  }

  void setOwnership(const FileOwnership& wanted) override {
    std::uint32_t permissions = wanted.permissions & kPermissionBits;
    // Tries owner and group together, then the group alone (an owner of -1 means unchanged). Only
    // when both are refused do the group's bits go: 0664 becomes 0604.
    if (!changeOwner(wanted.owner, wanted.group) &&
        !changeOwner(static_cast<uid_t>(-1), wanted.group)) {
      permissions &= ~static_cast<std::uint32_t>(S_IRWXG);
    }
    // Comes after the change of group, so that the group bits are not granted while the file still
    // has its former group. fchmod does not apply the umask.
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
    // Cleared before closing, so that the destructor does not close the number again when this
    // throws.
    fd_ = -1;
    // A close that a signal cuts short has closed the descriptor all the same.
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) throw systemFileError(path_, "close", errno);
  }

 private:
  static constexpr std::uint32_t kPermissionBits = 0777;

  // Whether the system took the room without changing the file's size;
  // false where it cannot (no fallocate, or not on this file system).
  bool allocated(std::int64_t pos, std::int64_t length) {
#if defined(FALLOC_FL_KEEP_SIZE)
    const int result = retryingAfterSignals(beforeRetry_, [&] {
      return ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(pos),
                         static_cast<off_t>(length));
    });
    if (result == 0) return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS) throw noRoom(errno);
#else
    static_cast<void>(pos);
    static_cast<void>(length);
#endif
    return false;
  }

  // False when the process may not give the file that owner (EPERM).
  bool changeOwner(uid_t owner, gid_t group) {
    if (::fchown(fd_, owner, group) == 0) return true;
    if (errno == EPERM) return false;
    throw systemFileError(path_, "set the owner of", errno);
  }

  FileError noRoom(int errno_value) const {
    return FileError(path_, "write", nothingWritten(std::strerror(errno_value)));
  }

  std::string path_;
  int fd_;
  // A copy: an open file may outlive the file system that opened it.
  Retry beforeRetry_;
};

// Closes the descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes it now and says whether that worked.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// A file opened to be read to its end, or standard input, which stays open.
class PosixInput final : public InputStream {
 public:
  PosixInput(std::string name, int fd, bool owned, Retry beforeRetry)
      : name_(std::move(name)),
        fd_(owned ? fd : -1),
        read_(fd),
        beforeRetry_(std::move(beforeRetry)) {}

  const std::string& name() const override { return name_; }
  std::size_t readSome(std::span<std::uint8_t> data) override {
    const ssize_t got =
        retryingAfterSignals(beforeRetry_, [&] { return ::read(read_, data.data(), data.size()); });
    if (got < 0) throw systemFileError(name_, "read", errno);
    return static_cast<std::size_t>(got);
  }

 private:
  std::string name_;
  Descriptor fd_;  // closed at the end unless it is standard input
  int read_;
  Retry beforeRetry_;
};

class PosixFileSystem final : public FileSystem {
 public:
  explicit PosixFileSystem(Retry beforeRetry) : beforeRetry_(std::move(beforeRetry)) {}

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

 private:
  int openRetrying(const std::string& path, int flags, int mode = 0) const {
    const int fd =
        retryingAfterSignals(beforeRetry_, [&] { return ::open(path.c_str(), flags, mode); });
    if (fd < 0) throw systemFileError(path, "open", errno);
    return fd;
  }
  void writeAll(int fd, const std::string& name, std::span<const std::uint8_t> bytes) const;

  Retry beforeRetry_;
};

void PosixFileSystem::requireFolder(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    throw FileError::withMessage(folder, "open", folder + ": " + std::strerror(errno));
  }
  if (!S_ISDIR(st.st_mode)) {
    throw FileError::withMessage(folder, "open", folder + " is not a folder");
  }
}

bool PosixFileSystem::isRegularFile(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a regular file counts; a failure of any kind reads as false.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PosixFileSystem::exists(const std::string& path) {
  struct stat st {};
  // lstat looks at the link itself, which is why one that leads nowhere still exists here.
  return ::lstat(path.c_str(), &st) == 0;
}

std::unique_ptr<OpenFile> PosixFileSystem::open(const std::string& path, Access access) {
  // Without O_NONBLOCK, opening a named pipe would wait for a writer forever.
  const int flags = (access == Access::kReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY;
  const int fd =
      retryingAfterSignals(beforeRetry_, [&] { return ::open(path.c_str(), flags | O_NONBLOCK); });
  if (fd < 0) {
    // Saved because exists() below makes a system call that may overwrite errno.
    const int error = errno;
    // Only opening for writing gives EISDIR; a directory opened for reading succeeds and is caught
    // by the S_ISREG test below.
    if (error == EISDIR) throw FileError::withMessage(path, "open", path + " is a directory");
    if (error == ENOENT && exists(path)) {
      throw FileError(path, "open",
                      std::string(std::strerror(error)) + " (a link to a file that is not there)");
    }
    throw systemFileError(path, "open", error);
  }
  // The PosixFile owns the descriptor before the checks, so each throw below closes it.
  auto file = std::make_unique<PosixFile>(path, fd, beforeRetry_);
  struct stat st {};
  // Asks the open descriptor, not the path, so the file checked is the one opened even if the name
  // is moved meanwhile.
  if (::fstat(fd, &st) != 0) throw systemFileError(path, "open", errno);
  if (!S_ISREG(st.st_mode)) throw notRegular(path, st);
  // O_NONBLOCK was needed only for the opening; the other flags are kept.
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    throw systemFileError(path, "open", errno);
  }
  return file;
}

std::unique_ptr<OpenFile> PosixFileSystem::createBeside(const std::string& path,
                                                        std::string& created) {
  // For saves/save0.sav the pattern is saves/.save0.sav.XXXXXX, and mkostemp writes its choice
  // over the X's. Being in the same folder lets a later rename replace path in one step, which
  // does not work across file systems.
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
  // readdir returns null both at the end and on failure; only errno tells them apart.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  // Read before closedir, which may change errno.
  const int error = errno;
  ::closedir(dir);
  if (error != 0) throw systemFileError(folder, "list", error);
  return names;
}

void PosixFileSystem::rename(const std::string& from, const std::string& to) {
  // The report names the target, the file the user knows, rather than the made name it is moved
  // from.
  if (::rename(from.c_str(), to.c_str()) != 0) throw systemFileError(to, "replace", errno);
}

void PosixFileSystem::remove(const std::string& path) {
  // A file that is already gone counts as removed, so removing twice is no error.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw systemFileError(path, "remove", errno);
}

// Syncing a file does not put its name on the disk; the folder entry that a rename changed needs
// an fsync of the folder itself.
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

std::unique_ptr<InputStream> PosixFileSystem::openToRead(const std::string& path) {
  if (path == "-")
    return std::make_unique<PosixInput>("standard input", STDIN_FILENO, false, beforeRetry_);
  return std::make_unique<PosixInput>(path, openRetrying(path, O_RDONLY | O_CLOEXEC), true,
                                      beforeRetry_);
}

void PosixFileSystem::writeAll(int fd, const std::string& name,
                               std::span<const std::uint8_t> bytes) const {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = retryingAfterSignals(
        beforeRetry_, [&] { return ::write(fd, bytes.data() + done, bytes.size() - done); });
    if (put <= 0) throw systemFileError(name, "write", put < 0 ? errno : EIO);
    done += static_cast<std::size_t>(put);
  }
}

void PosixFileSystem::writeWhole(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path == "-") {
    writeAll(STDOUT_FILENO, "standard output", bytes);
    return;
  }
  Descriptor file(openRetrying(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  writeAll(file.get(), path, bytes);
  if (!file.close()) throw systemFileError(path, "write", errno);
}

}  // namespace

std::unique_ptr<FileSystem> makeSystemFileSystem(std::function<void()> beforeRetry) {
  return std::make_unique<PosixFileSystem>(std::move(beforeRetry));
}

FileSystem& systemFileSystem() {
  static PosixFileSystem files{Retry{}};
  return files;
}

}  // namespace dm
