#include "core/files/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "core/files/file_error.h"
#include "core/files/system_calls.h"

namespace dm {
namespace {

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

int openRetrying(const std::string& path, int flags) {
  const int fd = retryingAfterSignals({}, [&] { return ::open(path.c_str(), flags, 0644); });
  if (fd < 0) throw systemFileError(path, "open", errno);
  return fd;
}

}  // namespace

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
  Descriptor file(openRetrying(path, O_RDONLY | O_CLOEXEC));
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 64 * 1024> chunk{};
  for (;;) {
    const ssize_t got =
        retryingAfterSignals({}, [&] { return ::read(file.get(), chunk.data(), chunk.size()); });
    if (got < 0) throw systemFileError(path, "read", errno);
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  }
  return bytes;
}

void writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  Descriptor file(openRetrying(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = retryingAfterSignals(
        {}, [&] { return ::write(file.get(), bytes.data() + done, bytes.size() - done); });
    if (put <= 0) throw systemFileError(path, "write", put < 0 ? errno : EIO);
    done += static_cast<std::size_t>(put);
  }
  if (!file.close()) throw systemFileError(path, "write", errno);
}

}  // namespace dm
