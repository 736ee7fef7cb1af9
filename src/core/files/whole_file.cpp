/*
 * Reads a file or standard input into memory to its end, and writes a whole buffer to a file.
 * Opening, reading and writing are tried again when a signal cuts them short; other failures are
 * thrown under the path or input name. A Descriptor owns each opened file, so it is closed on
 * return and on an exception alike.
 */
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
    // Cleared before the close, so that the destructor does not close the same number again, when
    // it may already stand for another file.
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

// Everything the descriptor gives, to its end.
std::vector<std::uint8_t> readToEnd(int fd, const std::string& name, std::size_t limit,
                                    const std::function<void()>& beforeRetry) {
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 64 * 1024> chunk{};
  for (;;) {
    const ssize_t got =
        retryingAfterSignals(beforeRetry, [&] { return ::read(fd, chunk.data(), chunk.size()); });
    if (got < 0) throw systemFileError(name, "read", errno);
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    // Checked after each chunk is added, so the buffer passes limit by one chunk at most. With a
    // limit of 10, 10 bytes are accepted and 11 are refused.
    if (bytes.size() > limit) {
      throw FileError(name, "read", "it holds more than " + std::to_string(limit) + " bytes");
    }
  }
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
  Descriptor file(openRetrying(path, O_RDONLY | O_CLOEXEC));
  return readToEnd(file.get(), path, static_cast<std::size_t>(-1), {});
}

std::vector<std::uint8_t> readInput(const std::string& path, std::size_t limit,
                                    const std::function<void()>& beforeRetry) {
  // Standard input gets no Descriptor, so it stays open for the rest of the program.
  if (path == "-") return readToEnd(STDIN_FILENO, "standard input", limit, beforeRetry);
  Descriptor file(openRetrying(path, O_RDONLY | O_CLOEXEC));
  return readToEnd(file.get(), path, limit, beforeRetry);
}

void writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  // O_TRUNC empties an existing file at once, so a write that fails later leaves it short, with
  // its old content gone.
  Descriptor file(openRetrying(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = retryingAfterSignals(
        {}, [&] { return ::write(file.get(), bytes.data() + done, bytes.size() - done); });
    if (put <= 0) throw systemFileError(path, "write", put < 0 ? errno : EIO);
    done += static_cast<std::size_t>(put);
  }
  // Some systems report a failed write only on close, so the result counts here; the destructor
  // would ignore it.
  if (!file.close()) throw systemFileError(path, "write", errno);
}

}  // namespace dm
