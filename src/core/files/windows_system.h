// What the Windows files of the platform share: text in UTF-8 inside the
// programs and in UTF-16 at the system's calls, and the system's errors
// said as the POSIX systems say them, so that a report reads the same on
// every platform.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/file_error.h"

namespace dm {

// The UTF-16 of UTF-8 text; empty for bytes that are no UTF-8.
std::optional<std::wstring> wideOf(std::string_view text);
// A path for a system call; throws FileError ("cannot OPERATION PATH:
// Invalid or incomplete multibyte or wide character") for one that is no
// UTF-8, which can name no file on Windows.
std::wstring widePath(const std::string& path, const std::string& operation);
// UTF-8 of UTF-16 text; a lone surrogate becomes U+FFFD.
std::string utf8Of(std::wstring_view text);

// The reason for the system's error code as the POSIX systems word it
// ("No such file or directory"); the system's own words for the others.
std::string systemErrorText(DWORD error);
// A FileError whose reason is systemErrorText(error).
FileError windowsFileError(const std::string& path, const std::string& operation, DWORD error);
// Whether the error says that nothing is at the name.
bool isNotFound(DWORD error);

// The POSIX signal a console event stands for (windows_ending_signals.cpp):
// SIGINT for Ctrl+C and Ctrl+Break, SIGHUP for the console closed, the
// user logging off, the system shutting down; 0 for any other.
int signalOfConsoleEvent(DWORD event);
// Whether the system ends the process once the handler of that event
// returns (the console closed, log-off, shutdown), so that the handler must
// not return before the program has finished what it must finish.
bool endsAfterTheHandler(DWORD event);

// An access list that lets the user who runs the program, and nobody else,
// at a file made with it: the backup's temporary file.
class OwnerOnlyAccess {
 public:
  OwnerOnlyAccess();
  OwnerOnlyAccess(const OwnerOnlyAccess&) = delete;
  OwnerOnlyAccess& operator=(const OwnerOnlyAccess&) = delete;

  // For CreateFileW; empty when the system would not say who the user is.
  SECURITY_ATTRIBUTES* attributes() { return ready_ ? &attributes_ : nullptr; }

 private:
  std::vector<std::uint8_t> user_;
  std::vector<std::uint8_t> acl_;  // DWORD-aligned, as vector's storage is
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool ready_ = false;
};

// A handle closed on every way out.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  // Closes it now, and holds next instead; false (GetLastError says why)
  // when closing failed.
  bool reset(HANDLE next = INVALID_HANDLE_VALUE) {
    const HANDLE handle = handle_;
    handle_ = next;
    return handle == INVALID_HANDLE_VALUE || handle == nullptr || CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace dm
