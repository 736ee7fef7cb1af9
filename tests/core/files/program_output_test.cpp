#include "core/files/program_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "support/fixtures.h"
#include "support/platform.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace dm {
namespace {

// The same bytes on every platform: no line end made CR LF on Windows.
TEST(ProgramOutputTest, WhatIsPrintedArrivesShownAndWhole) {
  test::ScratchDir dir;
  const int file = ::open("out.txt", O_WRONLY | O_CREAT | test::kTextDescriptor, 0600);
  ASSERT_GE(file, 0);
  {
    ProgramOutput buffer(file);
    std::ostream out(&buffer);
    out << "title: \x1b[2J" << '\n';
    // More than the buffer holds, with a character across every piece.
    for (int k = 0; k < 40000; ++k) out << "\xe2\x94\x82";
    out << '\n';
    EXPECT_EQ(writeFailure(out), "");
  }
  ::close(file);
  const test::Bytes bytes = test::readFile("out.txt");
  std::string expected = "title: \\u001b[2J\n";
  for (int k = 0; k < 40000; ++k) expected += "\xe2\x94\x82";
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected + "\n");
}

// Put a byte at a time, the buffer fills in the middle of a character of
// three bytes: the part it holds waits for the rest, and the character is
// written whole, not shown as two bytes that are no UTF-8.
TEST(ProgramOutputTest, ACharacterAcrossTheEdgeOfTheBufferStaysWhole) {
  test::ScratchDir dir;
  const int file = ::open("out.txt", O_WRONLY | O_CREAT | test::kPrivateDescriptor, 0600);
  ASSERT_GE(file, 0);
  // 17 bytes, then characters of 3: no multiple of 3 ends on 64 KiB.
  std::string text = "the heroes list:\n";
  for (int k = 0; k < 40000; ++k) text += "\xe2\x94\x82";
  {
    ProgramOutput buffer(file);
    std::ostream out(&buffer);
    for (const char c : text) out.put(c);
    EXPECT_EQ(writeFailure(out), "");
  }
  ::close(file);
  const test::Bytes bytes = test::readFile("out.txt");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
}

TEST(ProgramOutputTest, AWriteToAFullDiskIsToldWithItsReason) {
  const int full = ::open("/dev/full", O_WRONLY | test::kPrivateDescriptor);
  ASSERT_GE(full, 0);
  ProgramOutput buffer(full);
  std::ostream out(&buffer);
  out << "slots\n";
  EXPECT_EQ(writeFailure(out), "No space left on device");
  ::close(full);
}

// A pipe its reader closed, with SIGPIPE ignored where there is one (as
// some shells leave it): the reason is the pipe's.
TEST(ProgramOutputTest, AWriteToAClosedPipeIsToldWithItsReason) {
  int pipe[2];
#if defined(_WIN32)
  ASSERT_EQ(::_pipe(pipe, 4096, O_BINARY), 0);
#else
  ASSERT_EQ(::pipe(pipe), 0);
  const auto before = std::signal(SIGPIPE, SIG_IGN);
#endif
  ::close(pipe[0]);
  {
    ProgramOutput closed(pipe[1]);
    std::ostream toClosed(&closed);
    toClosed << "heroes\n";
    EXPECT_EQ(writeFailure(toClosed), "Broken pipe");
  }
#if !defined(_WIN32)
  std::signal(SIGPIPE, before);
#endif
  ::close(pipe[1]);
}

}  // namespace
}  // namespace dm
