// What the tests do the platform's way: whether they run as a user every
// file is open to, the flags of a descriptor, the exit status of a program.
#pragma once

#include <fcntl.h>

#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace dm::test {

// Whether the tests run as a user whom permissions do not stop: root, who
// reads and writes every file; on Windows none, but wine run by root, which
// lets root write what the read-only attribute should keep unchanged.
inline bool runsAsRoot() {
#if defined(_WIN32)
  static const bool writesReadOnlyFiles = [] {
    const wchar_t* const probe = L"dm-read-only-probe";
    const HANDLE made = CreateFileW(probe, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_READONLY, nullptr);
    if (made == INVALID_HANDLE_VALUE) return false;
    CloseHandle(made);
    const HANDLE opened = CreateFileW(probe, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened != INVALID_HANDLE_VALUE) CloseHandle(opened);
    SetFileAttributesW(probe, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(probe);
    return opened != INVALID_HANDLE_VALUE;
  }();
  return writesReadOnlyFiles;
#else
  return ::geteuid() == 0;
#endif
}

// A descriptor no child inherits; and one that, on Windows, turns a line
// end into CR LF as the C library does for a file opened in text mode.
#if defined(_WIN32)
constexpr int kPrivateDescriptor = O_NOINHERIT | O_BINARY;
constexpr int kTextDescriptor = O_NOINHERIT | O_TEXT;
#else
constexpr int kPrivateDescriptor = O_CLOEXEC;
constexpr int kTextDescriptor = O_CLOEXEC;
#endif

// Runs a line of the shell (cmd on Windows, whose redirections are written
// the same); its exit status, -1 when it did not exit.
inline int runShellLine(const std::string& line) {
#if defined(_WIN32)
  // cmd takes the quotes around the whole line off.
  return std::system(("\"" + line + "\"").c_str());
#else
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// Runs a program with the arguments (words the shell splits), its output
// thrown away; its exit status.
inline int exitStatusOf(const std::string& program, const std::string& arguments) {
#if defined(_WIN32)
  return runShellLine("\"" + program + "\" " + arguments + " >NUL 2>&1");
#else
  return runShellLine("'" + program + "' " + arguments + " >/dev/null 2>&1");
#endif
}

// A descriptor whose writes fail, and the reason the programs then give: a
// full disk on POSIX (/dev/full); on Windows, which has no such device, a
// pipe whose reader went away.
class UnwritableDescriptor {
 public:
  UnwritableDescriptor() {
#if defined(_WIN32)
    int ends[2] = {-1, -1};
    if (::_pipe(ends, 4096, O_BINARY) == 0) {
      ::close(ends[0]);
      fd_ = ends[1];
    }
#else
    fd_ = ::open("/dev/full", O_WRONLY | kPrivateDescriptor);
#endif
  }
  ~UnwritableDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  UnwritableDescriptor(const UnwritableDescriptor&) = delete;
  UnwritableDescriptor& operator=(const UnwritableDescriptor&) = delete;

  int fd() const { return fd_; }
  static const char* reason() {
#if defined(_WIN32)
    return "Broken pipe";
#else
    return "No space left on device";
#endif
  }

 private:
  int fd_ = -1;
};

}  // namespace dm::test
