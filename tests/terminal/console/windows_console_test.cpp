// The Windows console backend where the tests can reach it: without a
// console it refuses to start. Its screens and keys are compared with the
// Linux editor's under wine in tmux (e2e/windows_programs_test.cpp).
#include "terminal/console/windows_console.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>

#include "support/fixtures.h"

namespace dm {
namespace {

TEST(WindowsConsole, NeedsAConsole) {
  test::ScratchDir dir;
  test::writeFile("input.txt", {});
  const HANDLE file =
      CreateFileW(L"input.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const HANDLE before = GetStdHandle(STD_INPUT_HANDLE);
  SetStdHandle(STD_INPUT_HANDLE, file);
  try {
    WindowsConsole con;
    ADD_FAILURE() << "a console without a console";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "the editor needs a terminal");
  }
  SetStdHandle(STD_INPUT_HANDLE, before);
  CloseHandle(file);
}

}  // namespace
}  // namespace dm
