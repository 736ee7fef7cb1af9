#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/files/file_error.h"
#include "core/files/file_system.h"

namespace dm {
namespace {

class PosixFile : public OpenFile {
 public:
  PosixFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  std::int64_t size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw systemFileError(path_, "read the size of", errno);
    return st.st_size;
  }

  std::size_t readAt(std::int64_t pos, std::span<std::uint8_t> data) override {
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t got = ::pread(fd_, data.data() + done, data.size() - done,
                                  static_cast<off_t>(pos + static_cast<std::int64_t>(done)));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw systemFileError(path_, "read", errno);
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  void writeAt(std::int64_t pos, std::span<const std::uint8_t> data) override {
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t put = ::pwrite(fd_, data.data() + done, data.size() - done,
                                   static_cast<off_t>(pos + static_cast<std::int64_t>(done)));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) throw systemFileError(path_, "write", put < 0 ? errno : EIO);
      done += static_cast<std::size_t>(put);
    }
  }

  void sync() override {
    if (::fsync(fd_) != 0) throw systemFileError(path_, "flush", errno);
  }

  void close() override {
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0) throw systemFileError(path_, "close", errno);
  }

 private:
  std::string path_;
  int fd_;
};

class PosixFileSystem : public FileSystem {
 public:
  bool isRegularFile(const std::string& path) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  std::unique_ptr<OpenFile> open(const std::string& path, Access access) override {
    const int flags = (access == Access::kReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    int fd = -1;
    do {
      fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw systemFileError(path, "open", errno);
    return std::make_unique<PosixFile>(path, fd);
  }
};

}  // namespace

FileSystem& posixFileSystem() {
  static PosixFileSystem files;
  return files;
}

std::vector<std::uint8_t> readPadded(OpenFile& file, std::int64_t pos, std::size_t n) {
  std::vector<std::uint8_t> bytes(n, 0);
  if (pos >= 0) file.readAt(pos, bytes);
  return bytes;
}

void writeInside(OpenFile& file, std::int64_t pos, std::span<const std::uint8_t> data) {
  const std::int64_t size = file.size();
  if (pos < 0 || pos >= size) return;
  const auto room = static_cast<std::size_t>(size - pos);
  file.writeAt(pos, data.first(std::min(room, data.size())));
}

}  // namespace dm
