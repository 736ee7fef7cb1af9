#include "terminal/console/terminal_session.h"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

namespace dm {
namespace {

bool setModes(const termios& modes) { return ::tcsetattr(STDIN_FILENO, TCSADRAIN, &modes) == 0; }

[[noreturn]] void throwSystemError(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// The modes the program needs; failing to set them leaves no usable screen.
void requireModes(const termios& modes) {
  if (!setModes(modes)) throwSystemError("setting the terminal modes");
}

bool isString(const char* capability) {
  // terminfo marks a capability that is no string with the address -1.
  return capability != nullptr &&
         capability != reinterpret_cast<char*>(-1);  // NOLINT(performance-no-int-to-ptr)
}

// Terminfo strings without their padding ("$<5>"): the crash handler
// cannot wait, and the text after the session needs none.
std::string withoutPadding(const char* text) {
  std::string out;
  if (!isString(text)) return out;
  for (const char* c = text; *c != '\0'; ++c) {
    if (c[0] == '$' && c[1] == '<' && std::strchr(c, '>') != nullptr) {
      c = std::strchr(c, '>');
    } else {
      out += *c;
    }
  }
  return out;
}

// The terminfo strings that undo full-screen mode.
std::string resetSequence() {
  std::string reset;
  for (const char* name : {"sgr0", "op", "rmcup", "cnorm"}) reset += withoutPadding(tigetstr(name));
  return reset;
}

// The glyphs and the keyboard decoder speak UTF-8: without a UTF-8 locale
// in the environment, the C one in UTF-8 stands in.
void chooseLocale() {
  std::setlocale(LC_ALL, "");
  if (std::string_view(nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

TerminalSession::TerminalSession() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    throw std::runtime_error("the editor needs a terminal");
  }
  TerminalSignals::claim();
  open_ = true;
  try {
    oldLocale_ = std::setlocale(LC_ALL, nullptr);
    chooseLocale();
    if (::tcgetattr(STDIN_FILENO, &shellModes_) != 0)
      throwSystemError("reading the terminal modes");
    modesSaved_ = true;
    TerminalSignals::keepForCrashes(shellModes_);
    // Before curses starts, so that it leaves these signals to us.
    signals_.hook();
    startCurses();
  } catch (...) {
    close();
    throw;
  }
}

void TerminalSession::close() {
  if (!open_) return;
  open_ = false;
  // Ended while stopped by Ctrl+Z: the terminal is the shell's already, and
  // touching it from the background would only stop the program again.
  const bool restore = !inBackground() && !isendwin();
  if (curses_ != nullptr) {
    if (restore) {
      curs_set(1);
      endwin();
    }
    delscreen(curses_);
    curses_ = nullptr;
  }
  if (modesSaved_ && !inBackground() && !setModes(shellModes_)) {
    restoreProblem_ = std::string("the terminal modes could not be put back: ") +
                      std::strerror(errno) + " (\"stty sane\" puts them right)";
  }
  signals_.unhook();
  TerminalSignals::forgetCrashState();
  if (!oldLocale_.empty()) std::setlocale(LC_ALL, oldLocale_.c_str());
  TerminalSignals::release();
}

void TerminalSession::startCurses() {
  // The size comes from the terminal alone: COLUMNS and LINES left in the
  // environment would hold it to a size the terminal no longer has.
  use_env(FALSE);
  use_tioctl(TRUE);
  curses_ = newterm(nullptr, stdout, stdin);
  if (curses_ == nullptr) throw std::runtime_error("the terminal type (TERM) is not known");
  set_term(curses_);
  // A terminal that cannot place the cursor (TERM=dumb) cannot show the screen.
  if (!isString(tigetstr("cup"))) {
    throw std::runtime_error("the terminal (TERM) cannot place the cursor");
  }
  TerminalSignals::keepResetForCrashes(resetSequence());
  // Without an alternate screen (the Linux console) the last screen stays
  // when curses ends; the text that follows starts on a cleared one.
  if (!isString(tigetstr("smcup"))) clearAfterClose_ = withoutPadding(tigetstr("clear"));
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // Curses would cut a frame short while keys wait; every frame must show
  // the whole model.
  typeahead(-1);
  curs_set(1);
  // cbreak leaves flow control on and Ctrl+V/Ctrl+O to the terminal; the
  // number input needs Ctrl+S. ISIG stays: Ctrl+C and Ctrl+Z are signals.
  termios modes{};
  if (::tcgetattr(STDIN_FILENO, &modes) != 0) throwSystemError("reading the terminal modes");
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  modes.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
  modes.c_lflag |= ISIG;
  requireModes(modes);
  programModes_ = modes;
  def_prog_mode();
  setUpColours();
}

void TerminalSession::setUpColours() {
  if (!has_colors() || start_color() == ERR) return;
  if (COLORS >= 16 && COLOR_PAIRS >= pairCount(ColourDepth::kSixteen)) {
    depth_ = ColourDepth::kSixteen;
  } else if (COLORS >= 8 && COLOR_PAIRS >= pairCount(ColourDepth::kEight)) {
    depth_ = ColourDepth::kEight;
  } else {
    return;
  }
  // Pair 0 becomes real black on black, not the terminal's own colours.
  assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  for (int pair = 1; pair < pairCount(depth_); ++pair) {
    const PairColours colours = pairColours(pair, depth_);
    init_pair(static_cast<short>(pair), static_cast<short>(colours.fg),
              static_cast<short>(colours.bg));
  }
}

TerminalSession::Wait TerminalSession::waitForInput(
    std::optional<std::chrono::milliseconds> timeout) {
  return signals_.waitForInput(STDIN_FILENO, timeout);
}

std::string TerminalSession::readInput() {
  std::array<char, 256> buffer{};
  const ssize_t count = ::read(STDIN_FILENO, buffer.data(), buffer.size());
  if (count > 0) return std::string(buffer.data(), static_cast<std::size_t>(count));
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return {};
  throw Interrupted(SIGHUP);  // end of input: the terminal is gone
}

bool TerminalSession::handleSignals() {
  if (!open_ || !TerminalSignals::came()) return false;
  throwIfEndingSignal();
  bool redraw = false;
  if (TerminalSignals::takeStop()) {
    suspend();
    // "kill %1" continues a stopped job only so that it can end.
    throwIfEndingSignal();
    redraw = true;
  }
  if (TerminalSignals::takeResumed()) {
    // Stopped some other way than by Ctrl+Z: the shell may have put its own
    // modes in the meantime.
    if (!inBackground()) requireModes(programModes_);
    redraw = true;
  }
  if (TerminalSignals::takeResized()) redraw = true;
  if (redraw) {
    takeSize();
    clearok(curscr, TRUE);
  }
  return redraw;
}

void TerminalSession::suspend() {
  curs_set(1);
  endwin();
  // Stopping with the program's modes is better than not stopping: the
  // shell puts its own back in any case.
  setModes(shellModes_);
  TerminalSignals::stopProgram();
  // Continued to be ended, or in the background: leave the terminal alone;
  // the next frame takes it back once the program is in the foreground.
  if (TerminalSignals::endPending() || inBackground()) return;
  wrefresh(stdscr);  // curses goes back to full-screen and to the program's modes
  requireModes(programModes_);
}

void TerminalSession::takeSize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
}

}  // namespace dm
