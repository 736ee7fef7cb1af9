#include "core/files/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "core/files/file_error.h"
#include "core/files/system_calls.h"
#include "support/fixtures.h"

namespace dm {
namespace {

namespace fs = std::filesystem;

// The report for opening path; empty when it opens.
std::string openFailure(const std::string& path, Access access = Access::kReadOnly) {
  try {
    posixFileSystem().open(path, access);
  } catch (const FileError& error) {
    return error.what();
  }
  return {};
}

// What stands at the name is said as it is, and nothing waits for a writer.
TEST(PosixFileSystem, OpenSaysWhyANameIsNoRegularFile) {
  test::ScratchDir dir;
  test::writeFile("real.sav", test::Bytes(10, 1));
  fs::create_directory("folder");
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  fs::create_symlink("/dev/null", "device");
  fs::create_symlink("gone.sav", "dangling");
  fs::create_symlink("real.sav", "link.sav");
  const struct {
    const char* name;
    std::string report;
  } cases[] = {
      {"real.sav", ""},
      {"link.sav", ""},
      {"folder", "folder is a directory"},
      {"pipe", "pipe is not a regular file"},
      {"device", "device is not a regular file"},
      {"dangling",
       "cannot open dangling: No such file or directory (a link to a file that is not there)"},
      {"missing", "cannot open missing: No such file or directory"},
  };
  for (const auto& c : cases) {
    for (const Access access : {Access::kReadOnly, Access::kReadWrite}) {
      EXPECT_EQ(openFailure(c.name, access), c.report) << c.name;
    }
  }
  // A file that is there opens as a blocking one again.
  auto file = posixFileSystem().open("real.sav", Access::kReadWrite);
  std::uint8_t byte = 0;
  EXPECT_EQ(file->readAt(9, std::span(&byte, 1)), 1u);
}

TEST(SystemCalls, ACallCutShortAsksBeforeItIsTriedAgain) {
  int calls = 0;
  int asked = 0;
  const auto cutTwice = [&] {
    errno = ++calls <= 2 ? EINTR : 0;
    return calls <= 2 ? -1 : 7;
  };
  EXPECT_EQ(retryingAfterSignals([&] { ++asked; }, cutTwice), 7);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(asked, 2);
  // An ending signal stops the retries at once.
  calls = 0;
  EXPECT_THROW(
      retryingAfterSignals([] { throw std::runtime_error("ended by a signal"); }, cutTwice),
      std::runtime_error);
  EXPECT_EQ(calls, 1);
  // Another error is no reason to try again.
  const auto fails = [] {
    errno = EIO;
    return -1;
  };
  EXPECT_EQ(retryingAfterSignals([&] { ++asked; }, fails), -1);
}

}  // namespace
}  // namespace dm
