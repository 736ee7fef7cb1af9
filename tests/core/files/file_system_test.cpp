#include "core/files/file_system.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "core/files/file_error.h"
#include "core/files/system_calls.h"
#include "support/checked_file_system.h"
#include "support/fixtures.h"

namespace dm {
namespace {

namespace fs = std::filesystem;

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

// The recording file layer finds by itself what would break a write that
// must be whole and durable: a byte written outside the room reserved in
// the same opening, a file closed unflushed, a file renamed into place
// before its data was flushed, and a write before the folder of a rename
// was flushed.
TEST(CheckedFileSystem, FindsWhatBreaksAWholeDurableWrite) {
  test::ScratchDir dir;
  test::writeFile("save0.sav", test::Bytes(64, 0x11));
  const test::Bytes four(4, 0x22);
  test::CheckedFileSystem files;
  {
    auto file = files.open("save0.sav", Access::kReadWrite);
    file->reserve(10, 4);
    file->writeAt(10, four);
    EXPECT_NONFATAL_FAILURE(file->writeAt(12, four), "reaches byte 14");
    // Another opening's room does not count.
    auto other = files.open("save0.sav", Access::kReadWrite);
    EXPECT_NONFATAL_FAILURE(other->writeAt(10, four), "reaches byte 10");
    other->sync();
    other->close();
    EXPECT_NONFATAL_FAILURE(file->close(), "save0.sav closed without a flush");
  }
  std::string temporary;
  auto copy = files.createBeside("save0.sav.bak", temporary);
  copy->reserve(0, 4);
  copy->writeAt(0, four);
  EXPECT_NONFATAL_FAILURE(files.rename(temporary, "save0.sav.bak"), "before its data was flushed");
  auto save = files.open("save0.sav", Access::kReadWrite);
  save->reserve(0, 4);
  EXPECT_NONFATAL_FAILURE(save->writeAt(0, four),
                          "written before the folder of save0.sav.bak was flushed");
  files.syncFolderOf("save0.sav.bak");
  save->writeAt(0, four);
  save->sync();
  save->close();
}

}  // namespace
}  // namespace dm
