// What the tests of the held save share: a save of 64 bytes in a folder of
// the test's own, one change, and the report a call gives.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/files/file_error.h"
#include "core/savefile/held_save.h"
#include "support/fixtures.h"

namespace dm::test {

inline const std::string kSave = "save0.sav";

inline ChangeList oneChange(std::int64_t at, Bytes before, Bytes after) {
  return {{at, "life", std::move(before), std::move(after)}};
}

// The message a FileError of the call gives; empty when it throws none.
inline std::string failureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const FileError& error) {
    return error.what();
  }
  return {};
}

class HeldSaveTest : public ::testing::Test {
 protected:
  void SetUp() override { writeFile(kSave, Bytes(64, 0x11)); }
  ScratchDir dir_;
};

}  // namespace dm::test
