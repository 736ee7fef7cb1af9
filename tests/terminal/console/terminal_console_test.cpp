// The console on a real pseudo-terminal: the program runs in a child whose
// terminal is the pty, the test plays the terminal.
#include "terminal/console/terminal_console.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/sanitizers.h"
#include "terminal/console/interrupted.h"

namespace dm {
namespace {

using namespace std::chrono_literals;

// Forks a child whose controlling terminal is a pseudo-terminal, while the test acts as the
// terminal on the master end: bytes it sends become keys, and what the child draws gathers in
// output_. A test waits for some drawn text, sends keys or a signal, then takes the exit status
// and searches the output. The output grows only while waitFor or exitStatus is reading. The
// parent keeps both ends open until destruction, so the modes can still be compared after the
// child has gone.
class PtyProgram {
 public:
  PtyProgram(const std::function<void()>& body, unsigned short rows = 25,
             unsigned short columns = 80) {
    winsize size{rows, columns, 0, 0};
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
      throw std::runtime_error("openpty");
    ::tcgetattr(slave_, &before_);
    pid_ = ::fork();
    // runChild never returns, so the child cannot run on into the test's own code.
    if (pid_ == 0) runChild(body);
  }
  ~PtyProgram() {
    // A failed ASSERT or a timed-out exitStatus leaves the child running. Once it has been reaped
    // its pid may belong to another process, so it must not be signalled.
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
    ::close(slave_);
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  void send(std::string_view bytes) const {
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("write to the pty");
    }
  }
  void resize(unsigned short rows, unsigned short columns) const {
    // Setting the size on the master makes the kernel send SIGWINCH to the terminal's foreground
    // process group.
    winsize size{rows, columns, 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
  }
  pid_t pid() const { return pid_; }

  // Reads what the program draws until it holds text after from.
  bool waitFor(std::string_view text, std::size_t from = 0) {
    const auto until = std::chrono::steady_clock::now() + 5s;
    // Output already gathered is searched first. The parent's own slave end keeps the pty open, so
    // if the child dies early this waits out the five seconds instead of seeing an end of file.
    while (output_.find(text, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > until || !readSome(50)) return false;
    }
    return true;
  }
  // The exit status, after reading all the program drew.
  int exitStatus() {
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      // Reading has to go on during the wait: a child that fills the pty's buffer would block in
      // its write and never exit.
      readSome(20);
      if (std::chrono::steady_clock::now() > until) return -1;
    }
    exited_ = true;
    // With a zero timeout readSome returns false as soon as nothing is waiting, which ends the
    // draining.
    while (readSome(0)) {
    }
    // An exit code comes back as it is and a fatal signal negated: exit(99) gives 99, death by
    // SIGABRT (6) gives -6.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  const std::string& output() const { return output_; }
  // Whether the terminal modes are those from before the program ran.
  bool modesRestored() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now.c_iflag == before_.c_iflag && now.c_oflag == before_.c_oflag &&
           now.c_lflag == before_.c_lflag && now.c_cflag == before_.c_cflag &&
           std::equal(std::begin(now.c_cc), std::end(now.c_cc), std::begin(before_.c_cc));
  }

 private:
  [[noreturn]] void runChild(const std::function<void()>& body) {
    ::close(master_);
    ::login_tty(slave_);
    ::setenv("TERM", "xterm-256color", 1);
    int status = 0;
    try {
      body();
    } catch (const Interrupted& e) {
      status = e.exitStatus();
    } catch (const std::exception& e) {
      // After login_tty stderr is the pty too, so this message lands in output_, which the tests
      // print on failure.
      std::fprintf(stderr, "error: %s\n", e.what());
      status = 99;
    }
    std::_Exit(status);  // no exit handlers: they belong to the test program
  }

  bool readSome(int timeoutMs) {
    pollfd in{master_, POLLIN, 0};
    // Silence within a positive timeout returns true, so callers keep polling until their own
    // deadline; with a zero timeout it means there is nothing left.
    if (::poll(&in, 1, timeoutMs) <= 0) return timeoutMs > 0;
    char buffer[4096];
    const ssize_t count = ::read(master_, buffer, sizeof buffer);
    if (count <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(count));
    return true;
  }

  int master_ = -1;
  int slave_ = -1;
  termios before_{};
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string output_;
};

// Returns xterm from the alternate screen. Whatever follows its last appearance is what stays on
// the user's normal screen.
constexpr std::string_view kLeaveFullScreen = "\x1b[?1049l";

// Reads keys up to an "x" and leaves showing their numbers.
void echoKeyNumbers() {
  TerminalConsole con;
  con.write("READY");
  con.endLine();
  for (std::uint8_t key = con.readKey(); key != 'x'; key = con.readKey()) {
    con.writeNumber(key);
    con.write(" ");
  }
  con.endLine();
  con.closeShowingText();
}

TEST(TerminalConsole, KeysReachTheProgramAndTheTextStaysAfterwards) {
  PtyProgram program(echoKeyNumbers);
  ASSERT_TRUE(program.waitFor("READY")) << testing::PrintToString(program.output());
  // Ctrl+S, A, D, F; F1; й; Ctrl+Right; Esc on its own.
  program.send("\x13\x01\x04\x06\x1bOP\xD0\xB9\x1b[1;5C\x1b");
  // The pause makes the last Esc a key of its own; with "x" right behind it, the two could be read
  // as one Alt key.
  std::this_thread::sleep_for(150ms);
  program.send("x");
  EXPECT_EQ(program.exitStatus(), 0) << program.output();
  const std::size_t left = program.output().rfind(kLeaveFullScreen);
  ASSERT_NE(left, std::string::npos);
  // The control keys arrive as their byte values. F1 gives 0 and 59, Ctrl+Right 0 and 77, and the
  // two UTF-8 bytes of й become the single CP866 byte 169.
  EXPECT_THAT(program.output().substr(left),
              testing::EndsWith("READY\r\n19 1 4 6 0 59 169 0 77 27\r\n"));
  EXPECT_TRUE(program.modesRestored());
}

TEST(TerminalConsole, TextBytesShowAsGlyphsNeverAsControls) {
  PtyProgram program([] {
    TerminalConsole con;
    con.setTextColour(Colour::kBlue);
    con.setBackground(Colour::kLightGrey);
    con.write("\x1b[31m\x01\xB0\x80");
    con.readKey();
  });
  ASSERT_TRUE(program.waitFor("\xE2\x86\x90[31m\xE2\x98\xBA\xE2\x96\x91\xD0\x90"));  // ←[31m☺░А
  // Blue text on light grey: curses colours 4 on 7.
  EXPECT_NE(program.output().find("\x1b[34m"), std::string::npos);
  EXPECT_NE(program.output().find("\x1b[47m"), std::string::npos);
  program.send("x");
  EXPECT_EQ(program.exitStatus(), 0);
  EXPECT_TRUE(program.modesRestored());
}

TEST(TerminalConsole, SignalsLeaveByTheNormalPathAndRestoreTheTerminal) {
  // Ctrl+C while waiting for a key.
  {
    PtyProgram program(echoKeyNumbers);
    ASSERT_TRUE(program.waitFor("READY")) << testing::PrintToString(program.output());
    program.send("\x03");
    // 128 plus SIGINT (2).
    EXPECT_EQ(program.exitStatus(), 130);
    EXPECT_NE(program.output().rfind(kLeaveFullScreen), std::string::npos);
    EXPECT_TRUE(program.modesRestored());
  }
  // SIGTERM and SIGHUP during long work.
  for (const int signal : {SIGTERM, SIGHUP}) {
    PtyProgram program([] {
      TerminalConsole con;
      con.write("BUSY");
      con.refresh();
      // No key is read here, so the signal has to surface from the refresh calls; an exception is
      // the only way out of the loop.
      for (;;) {
        if (con.refreshDue()) con.refresh();
      }
    });
    ASSERT_TRUE(program.waitFor("BUSY"));
    ::kill(program.pid(), signal);
    EXPECT_EQ(program.exitStatus(), 128 + signal);
    EXPECT_TRUE(program.modesRestored());
  }
}

// The file layer asks between its retries whether to stop.
TEST(TerminalConsole, AnEndingSignalIsThrownOnceToWhoeverAsks) {
  const struct {
    int signal;
    bool raisedAgain;
  } cases[] = {{SIGTERM, false}, {SIGQUIT, false}, {SIGUSR1, true}, {SIGRTMIN + 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    PtyProgram program([c] {
      TerminalConsole con;
      throwIfEndingSignal();  // nothing came yet
      ::raise(c.signal);
      // A failed check in the child would not reach the parent's test results, so each mismatch
      // leaves as an exception and shows as a nonzero exit status.
      try {
        throwIfEndingSignal();
        throw std::runtime_error("not thrown");
      } catch (const Interrupted& e) {
        if (e.signal() != c.signal || e.mustRaiseAgain() != c.raisedAgain) throw;
      }
      throwIfEndingSignal();  // acted on already
      ::raise(c.signal);
      con.close();
      throwIfEndingSignal();  // no session: nothing to act on
    });
    EXPECT_EQ(program.exitStatus(), 0) << program.output();
    EXPECT_TRUE(program.modesRestored());
  }
}

// A write to a page that may not be written: a real fault, which no
// sanitizer catches before it happens.
void writeToReadOnlyPage() {
  // The write goes through a volatile pointer so that the compiler cannot drop it.
  void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) throw std::runtime_error("mmap");
  *static_cast<volatile char*>(page) = 1;
}

TEST(TerminalConsole, ACrashPutsTheTerminalBackAndStillEndsTheProgram) {
  const struct {
    const char* name;
    void (*crash)();
    int signal;
  } cases[] = {{"a real fault", writeToReadOnlyPage, SIGSEGV}, {"abort", std::abort, SIGABRT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PtyProgram program([c] {
      const rlimit noCore{0, 0};  // core files would only litter the build folder
      ::setrlimit(RLIMIT_CORE, &noCore);
      TerminalConsole con;
      con.write("DRAWN");
      con.refresh();
      c.crash();
    });
    ASSERT_TRUE(program.waitFor("DRAWN"));
    const int status = program.exitStatus();
    if (test::kAddressSanitizer && c.signal == SIGSEGV) {
      // AddressSanitizer handles SIGSEGV itself and exits with 1 after its report, so no death by
      // signal is seen.
      EXPECT_EQ(status, 1) << program.output();
    } else {
      EXPECT_EQ(status, -c.signal) << program.output();
    }
    // Searching from "DRAWN" onwards proves that the full screen was left after the drawing.
    EXPECT_NE(program.output().find(kLeaveFullScreen, program.output().find("DRAWN")),
              std::string::npos);
    EXPECT_TRUE(program.modesRestored());
  }
}

// Keys pressed while the notice hides the screen are dropped; Ctrl+C still
// ends the program.
TEST(TerminalConsole, ASmallTerminalShowsANoticeAndDropsKeysUntilItGrows) {
  {
    PtyProgram program(echoKeyNumbers, 20, 70);
    // The notice puts columns first, while the constructor takes rows first.
    ASSERT_TRUE(program.waitFor("The terminal is 70x20; the editor needs 80x25. Enlarge it, or"));
    EXPECT_TRUE(program.waitFor("Ctrl+C to quit."));
    EXPECT_EQ(program.output().find("READY"), std::string::npos);
    program.send("ab\r\x1b");
    std::this_thread::sleep_for(150ms);
    // Searching from this point proves that "READY" appears only after the terminal has grown.
    const std::size_t seen = program.output().size();
    program.resize(25, 80);
    EXPECT_TRUE(program.waitFor("READY", seen));
    program.send("cx");
    EXPECT_EQ(program.exitStatus(), 0);
    const std::size_t left = program.output().rfind(kLeaveFullScreen);
    ASSERT_NE(left, std::string::npos);
    // 99 is the "c" sent after the resize; a kept "a" or "b" would have put 97 or 98 before it.
    EXPECT_THAT(program.output().substr(left), testing::EndsWith("READY\r\n99\r\n"));
  }
  {
    PtyProgram program(echoKeyNumbers, 20, 70);
    ASSERT_TRUE(program.waitFor("The terminal is 70x20"));
    program.send("\x03");
    EXPECT_EQ(program.exitStatus(), 130);
    EXPECT_TRUE(program.modesRestored());
  }
}

TEST(TerminalConsole, NeedsATerminal) {
  // This test runs in the test process itself, so the real standard input is saved here and put
  // back at the end.
  const int savedIn = ::dup(STDIN_FILENO);
  const int nothing = ::open("/dev/null", O_RDONLY);
  ::dup2(nothing, STDIN_FILENO);
  try {
    TerminalConsole con;
    ADD_FAILURE() << "a console without a terminal";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "the editor needs a terminal");
  }
  ::dup2(savedIn, STDIN_FILENO);
  ::close(savedIn);
  ::close(nothing);
}

}  // namespace
}  // namespace dm
