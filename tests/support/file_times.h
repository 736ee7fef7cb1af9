// A file's times changed behind a program's back, the platform's way: the
// time it was last written set as touch sets it, and a rewrite that puts
// that time back, which only the time it last changed gives away.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/fixtures.h"

#if defined(_WIN32)
#include <windows.h>

#include "core/files/windows_system.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dm::test {

#if defined(_WIN32)
namespace detail {

// The times the file system keeps of the file; false when it cannot be read.
inline bool basicInfoOf(const std::string& path, FILE_BASIC_INFO& info) {
  OwnedHandle file(CreateFileW(widePath(path, "open").c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
  // The handle is checked first, so info is filled only for a file that could be opened.
  return file.valid() &&
         GetFileInformationByHandleEx(file.get(), FileBasicInfo, &info, sizeof info) != 0;
}

inline void setWriteTime(const std::string& path, const LARGE_INTEGER& time) {
  OwnedHandle file(CreateFileW(widePath(path, "open").c_str(), FILE_WRITE_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
  // FILETIME holds the 64-bit time as two halves, low one first: 0x100000002 becomes low 2, high
  // 1.
  FILETIME written{static_cast<DWORD>(time.QuadPart & 0xFFFFFFFF),
                   static_cast<DWORD>(time.QuadPart >> 32)};
  // The two null pointers leave the creation and last access times as they are.
  if (!file.valid() || !SetFileTime(file.get(), nullptr, nullptr, &written)) {
    ADD_FAILURE() << "cannot set the time of " << path;
  }
}

}  // namespace detail

inline void setModifiedTime(const std::string& path, std::int64_t secondsSince1970) {
  LARGE_INTEGER time{};
  // FILETIME counts ticks of 100 ns from 1601, so seconds are scaled by ten million and shifted to
  // the 1970 epoch: 0 gives 116444736000000000, 1 gives 116444736010000000.
  time.QuadPart = secondsSince1970 * 10'000'000 + 116'444'736'000'000'000;
  detail::setWriteTime(path, time);
}

inline void rewriteKeepingTimes(const std::string& path, const Bytes& bytes) {
  FILE_BASIC_INFO before{};
  if (!detail::basicInfoOf(path, before)) ADD_FAILURE() << "cannot read the times of " << path;
  // File system clocks advance in steps, so a rewrite soon after the first reading can get the
  // same change time. The rewrite is repeated, a millisecond or more apart, until the change time
  // differs.
  for (int tries = 0; tries < 1000; ++tries) {
    writeFile(path, bytes);
    // Must follow the write, which moves the last write time itself.
    detail::setWriteTime(path, before.LastWriteTime);
    FILE_BASIC_INFO after{};
    if (detail::basicInfoOf(path, after) &&
        after.ChangeTime.QuadPart != before.ChangeTime.QuadPart) {
      return;
    }
    Sleep(1);
  }
  ADD_FAILURE() << "the change time never moved";
}
#else
inline void setModifiedTime(const std::string& path, std::int64_t secondsSince1970) {
  // The access time comes first and is left alone by UTIME_OMIT; the modification time gets whole
  // seconds, with 0 nanoseconds.
  const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(secondsSince1970), 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

inline void rewriteKeepingTimes(const std::string& path, const Bytes& bytes) {
  struct stat before {};
  if (::stat(path.c_str(), &before) != 0) ADD_FAILURE() << "cannot stat " << path;
  // Taken once, before the first rewrite, with their nanoseconds. utimensat can put back these two
  // but not the change time, which the system sets itself.
  const timespec times[2] = {before.st_atim, before.st_mtim};
  for (int tries = 0; tries < 1000; ++tries) {
    writeFile(path, bytes);
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    struct stat after {};
    // Both parts count: a move from 5 s 100 ns to 5 s 200 ns shows only in the nanoseconds.
    if (::stat(path.c_str(), &after) == 0 && (after.st_ctim.tv_sec != before.st_ctim.tv_sec ||
                                              after.st_ctim.tv_nsec != before.st_ctim.tv_nsec)) {
      return;
    }
    ::usleep(1000);
  }
  ADD_FAILURE() << "the change time never moved";
}
#endif

}  // namespace dm::test
