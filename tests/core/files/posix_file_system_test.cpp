// The POSIX file system: what stands at a name is said as it is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/files/file_error.h"
#include "core/files/file_system.h"
#include "core/files/platform_checks.h"
#include "support/fixtures.h"

namespace dm {
namespace {

namespace fs = std::filesystem;
using test::openFailure;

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
  auto file = systemFileSystem().open("real.sav", Access::kReadWrite);
  std::uint8_t byte = 0;
  EXPECT_EQ(file->readAt(9, std::span(&byte, 1)), 1u);
}

}  // namespace
}  // namespace dm
