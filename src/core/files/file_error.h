// The one error a file operation raises: which file, what was being done,
// and why it failed. The programs turn it into their error report.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace dm {

class FileError : public std::runtime_error {
 public:
  // The report reads "cannot OPERATION PATH: REASON".
  FileError(std::string path, std::string operation, std::string reason);

  // A report worded whole, for failures that read better as a sentence of
  // their own ("save0.sav is open in another editor").
  static FileError withMessage(std::string path, std::string operation, const std::string& message);
  // A report of a line and a list below it, one item a line ("language.dat
  // is in none of these places:" and the places).
  static FileError withList(std::string path, std::string operation, const std::string& heading,
                            std::vector<std::string> items);

  const std::string& path() const { return path_; }
  // The report's first line and the items listed below it; what() holds
  // them together.
  const std::string& heading() const { return heading_; }
  const std::vector<std::string>& items() const { return items_; }
  const std::string& operation() const { return operation_; }
  const std::string& reason() const { return reason_; }

 protected:
  // For kinds of their own whose report is worded whole.
  struct Worded {};
  FileError(Worded, const std::string& message, std::string path, std::string operation,
            std::string reason);

 private:
  std::string path_;
  std::string operation_;
  std::string reason_;
  std::string heading_;
  std::vector<std::string> items_;
};

// A FileError whose reason is the system's text for errno_value.
FileError systemFileError(const std::string& path, const std::string& operation, int errno_value);

// The reason of a failure that stopped a write before its first byte:
// "No space left on device; nothing was written", said once however many
// layers add it.
std::string nothingWritten(const std::string& reason);

}  // namespace dm
