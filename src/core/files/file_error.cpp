#include "core/files/file_error.h"

#include <cstring>
#include <string_view>

namespace dm {

// The base is built first, while the strings are still whole; only then are they moved into the
// members.
FileError::FileError(std::string path, std::string operation, std::string reason)
    : std::runtime_error("cannot " + operation + " " + path + ": " + reason),
      path_(std::move(path)),
      operation_(std::move(operation)),
      reason_(std::move(reason)),
      heading_(what()) {}

FileError::FileError(Worded, const std::string& message, std::string path, std::string operation,
                     std::string reason)
    : std::runtime_error(message),
      path_(std::move(path)),
      operation_(std::move(operation)),
      reason_(std::move(reason)),
      heading_(message) {}

FileError FileError::withList(std::string path, std::string operation, const std::string& heading,
                              std::vector<std::string> items) {
  std::string message = heading;
  for (const std::string& item : items) message.append("\n  ").append(item);
  FileError error(Worded{}, message, std::move(path), std::move(operation), heading);
  // The constructor put the whole message here, list included; heading() must give the first line
  // alone.
  error.heading_ = heading;
  error.items_ = std::move(items);
  return error;
}

FileError FileError::withMessage(std::string path, std::string operation,
                                 const std::string& message) {
  return FileError(Worded{}, message, std::move(path), std::move(operation), message);
}

FileError systemFileError(const std::string& path, const std::string& operation, int errno_value) {
  return FileError(path, operation, std::strerror(errno_value));
}

std::string nothingWritten(const std::string& reason) {
  constexpr std::string_view kNothingWritten = "; nothing was written";
  return reason.ends_with(kNothingWritten) ? reason : reason + std::string(kNothingWritten);
}

}  // namespace dm
