// What the programs print on standard output and standard error: every
// control character shown, never acted on (core/text/visible_text.h), and
// a write that fails remembered with the system's reason, so that output
// that scripts read fails loudly instead of ending short in silence.
#pragma once

#include <exception>
#include <ostream>
#include <streambuf>
#include <string>

namespace dm {

class ProgramOutput final : public std::streambuf {
 public:
  // Writes to the file descriptor, which stays open.
  explicit ProgramOutput(int fd);
  ~ProgramOutput() override;
  ProgramOutput(const ProgramOutput&) = delete;
  ProgramOutput& operator=(const ProgramOutput&) = delete;

  // The system's reason for the first write that failed ("No space left on
  // device"); empty while all went well. Nothing is written after it.
  const std::string& failure() const { return failure_; }

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override;

 private:
  void take(std::string_view bytes);
  void writeOut(bool final);

  int fd_;
  std::string pending_;  // bytes not yet shown
  std::string failure_;
#if defined(_WIN32)
  unsigned int consolePageBefore_ = 0;  // the console's code page to put back
#endif
};

// Flushes the stream; the reason its output could not be written, or empty
// when it all was.
std::string writeFailure(std::ostream& stream);

// An error as the programs report it, behind "PROGRAM: ": its one line, and
// for a FileError that lists places, each of them on a line of its own
// below; "out of memory" for an allocation that failed. Whatever the error
// quotes (a path, an argument, a text of a table) is shown so that it can
// neither act on the terminal nor break a line.
std::string errorReport(const std::exception& error);

}  // namespace dm
