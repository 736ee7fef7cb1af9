// The one error a file operation raises: which file, what was being done,
// and why it failed. The driver turns it into the error report.
#pragma once

#include <stdexcept>
#include <string>

namespace dm {

class FileError : public std::runtime_error {
 public:
  FileError(std::string path, std::string operation, std::string reason);

  const std::string& path() const { return path_; }
  const std::string& operation() const { return operation_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string path_;
  std::string operation_;
  std::string reason_;
};

// A FileError whose reason is the system's text for errno_value.
FileError systemFileError(const std::string& path, const std::string& operation, int errno_value);

}  // namespace dm
