#include "terminal/console/terminal_session.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace dm {
namespace {

// The only thing a signal handler may touch is static storage: so the
// signals that came wait here until the program looks at them. One session
// at a time is open, and only it reads and clears them.
struct SignalFlags {
  std::atomic<int> end{0};  // the signal that ends the program
  std::atomic<bool> stop{false};
  std::atomic<bool> resumed{false};
  std::atomic<bool> resized{false};
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
constinit SignalFlags gSignals;
constinit std::atomic<bool> gSessionOpen{false};

// What the crash handler puts back, made ready as the session opens: a
// crash leaves no way through the normal path, and the handler may only make
// async-signal-safe calls on static storage.
constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct CrashRestore {
  termios shellModes{};
  std::atomic<bool> modesSaved{false};
  std::array<char, 256> reset{};  // plain text, the normal screen, the cursor shown
  std::atomic<std::size_t> resetSize{0};
  std::array<struct sigaction, kCrashSignals.size()> before{};  // as the session found them
};
static_assert(std::atomic<std::size_t>::is_always_lock_free);
constinit CrashRestore gCrash;

// The signals that have always ended the editor with 128 + n; scripts know
// 130 for Ctrl+C, 143 for SIGTERM.
bool endsWithStatus(int signal) {
  return signal == SIGINT || signal == SIGTERM || signal == SIGHUP || signal == SIGQUIT;
}

// Every signal whose default action ends the process, but SIGKILL and the
// crash signals: each leaves a flag, so a save write is done whole first.
std::vector<int> endingSignals() {
  std::vector<int> signals = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1,
                              SIGUSR2,   SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ,
                              SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,  SIGTRAP};
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
  return signals;
}

int crashIndex(int signal) {
  for (std::size_t k = 0; k < kCrashSignals.size(); ++k) {
    if (kCrashSignals[k] == signal) return static_cast<int>(k);
  }
  return -1;
}

// Whether a signal is someone else's: ignored on purpose (nohup), or handled
// already (a profiler's SIGPROF). A crash signal is shared: its handler
// passes it on to whatever was there.
bool leftAlone(int signal, const struct sigaction& old) {
  if (signal == SIGWINCH || signal == SIGCONT) return false;  // the screen depends on them
  if (old.sa_handler == SIG_IGN) return true;
  return old.sa_handler != SIG_DFL && crashIndex(signal) < 0;
}

void onSignal(int signal) {
  switch (signal) {
    case SIGTSTP:
      gSignals.stop = true;
      break;
    case SIGCONT:
      gSignals.resumed = true;
      break;
    case SIGWINCH:
      gSignals.resized = true;
      break;
    default:
      gSignals.end = signal;
  }
}

bool signalCame() {
  return gSignals.end != 0 || gSignals.stop || gSignals.resumed || gSignals.resized;
}

bool setModes(const termios& modes) { return ::tcsetattr(STDIN_FILENO, TCSADRAIN, &modes) == 0; }

[[noreturn]] void throwSystemError(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// The signal's own action: to stop, to end, or to be ignored.
struct sigaction defaultAction() {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  return byDefault;
}

// The modes the program needs; failing to set them leaves no usable screen.
void requireModes(const termios& modes) {
  if (!setModes(modes)) throwSystemError("setting the terminal modes");
}

void requireAction(int signal, const struct sigaction* action, struct sigaction* old) {
  if (::sigaction(signal, action, old) != 0) throwSystemError("hooking a signal");
}

void requireMask(int how, const sigset_t* set, sigset_t* old) {
  const int error = ::pthread_sigmask(how, set, old);
  if (error != 0) throw std::system_error(error, std::generic_category(), "blocking signals");
}

// Whether the program is a background job, where every change of the
// terminal would stop it (SIGTTOU). Without a controlling terminal (setsid,
// su -c) tcgetpgrp fails, and the terminal is the program's to put back.
bool inBackground() {
  const pid_t holder = ::tcgetpgrp(STDIN_FILENO);
  return holder != -1 && holder != ::getpgrp();
}

// Puts the terminal back in a crash: async-signal-safe calls only.
void restoreAfterCrash() {
  if (!gCrash.modesSaved || inBackground()) return;
  const std::size_t size = gCrash.resetSize;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::write(STDOUT_FILENO, gCrash.reset.data() + done, size - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put == 0 || errno != EINTR) {
      break;
    }
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &gCrash.shellModes);
}

void onCrash(int signal, siginfo_t* info, void* /*context*/) {
  const int savedErrno = errno;
  restoreAfterCrash();
  if (const int k = crashIndex(signal); k >= 0) {
    ::sigaction(signal, &gCrash.before[static_cast<std::size_t>(k)], nullptr);
  }
  // The signal meets the disposition from before the session, so that core
  // dumps and sanitizer reports still happen. One sent by kill or raise
  // (codes up to 0) is sent again and comes as this returns; a fault comes
  // again by itself as the faulting instruction runs again.
  if (info == nullptr || info->si_code <= 0) ::raise(signal);
  errno = savedErrno;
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

void keepForCrashes(const std::string& reset) {
  // No terminal needs that much; half an escape sequence would be worse than none.
  if (reset.size() > gCrash.reset.size()) return;
  std::copy(reset.begin(), reset.end(), gCrash.reset.begin());
  gCrash.resetSize = reset.size();
}

// The glyphs and the keyboard decoder speak UTF-8: without a UTF-8 locale
// in the environment, the C one in UTF-8 stands in.
void chooseLocale() {
  std::setlocale(LC_ALL, "");
  if (std::string_view(nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

Interrupted::Interrupted(int signal)
    : std::runtime_error("interrupted by signal " + std::to_string(signal)), signal_(signal) {}

bool Interrupted::mustRaiseAgain() const { return !endsWithStatus(signal_); }

void throwIfEndingSignal() {
  if (!gSessionOpen || gSignals.end == 0) return;
  if (const int signal = gSignals.end.exchange(0)) throw Interrupted(signal);
}

void endBySignal(int signal) {
  const struct sigaction byDefault = defaultAction();
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  if (::sigaction(signal, &byDefault, nullptr) == 0 &&
      ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr) == 0) {
    ::raise(signal);
  }
  // Still here: the status says the same in numbers.
  std::exit(128 + signal);
}

TerminalSession::TerminalSession() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    throw std::runtime_error("the editor needs a terminal");
  }
  if (gSessionOpen.exchange(true)) throw std::logic_error("a terminal session is already open");
  open_ = true;
  try {
    oldLocale_ = std::setlocale(LC_ALL, nullptr);
    chooseLocale();
    if (::tcgetattr(STDIN_FILENO, &shellModes_) != 0)
      throwSystemError("reading the terminal modes");
    modesSaved_ = true;
    gCrash.shellModes = shellModes_;
    gCrash.modesSaved = true;
    // Before curses starts, so that it leaves these signals to us.
    hookSignals();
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
  unhookSignals();
  gCrash.modesSaved = false;
  gCrash.resetSize = 0;
  if (!oldLocale_.empty()) std::setlocale(LC_ALL, oldLocale_.c_str());
  gSessionOpen = false;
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
  keepForCrashes(resetSequence());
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

void TerminalSession::hookSignals() {
  gSignals.end = 0;
  gSignals.stop = gSignals.resumed = gSignals.resized = false;
  sigemptyset(&flagged_);
  struct sigaction flag {};
  flag.sa_handler = onSignal;
  sigemptyset(&flag.sa_mask);
  flag.sa_flags = 0;  // no SA_RESTART: a waiting read ends with EINTR
  for (const int signal : endingSignals()) hook(signal, flag);
  for (const int signal : {SIGTSTP, SIGCONT, SIGWINCH}) hook(signal, flag);
  struct sigaction crash {};
  crash.sa_sigaction = onCrash;
  sigemptyset(&crash.sa_mask);
  // On the alternate stack where one is set up (the sanitizers set one):
  // there even a stack overflow puts the terminal back.
  crash.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (const int signal : kCrashSignals) hook(signal, crash);
}

void TerminalSession::hook(int signal, const struct sigaction& action) {
  struct sigaction old {};
  requireAction(signal, nullptr, &old);
  if (leftAlone(signal, old)) return;
  if (const int k = crashIndex(signal); k >= 0) gCrash.before[static_cast<std::size_t>(k)] = old;
  requireAction(signal, &action, nullptr);
  oldActions_.emplace_back(signal, old);
  if (action.sa_handler == onSignal) sigaddset(&flagged_, signal);
}

void TerminalSession::unhookSignals() {
  // Putting back a handler that was in place cannot fail for a valid signal;
  // should it, the rest are put back all the same.
  for (const auto& [signal, old] : oldActions_) ::sigaction(signal, &old, nullptr);
  oldActions_.clear();
}

bool TerminalSession::fitsScreen() const { return LINES >= kRows && COLS >= kColumns; }

TerminalSession::Wait TerminalSession::waitForInput(
    std::optional<std::chrono::milliseconds> timeout) {
  sigset_t before;
  // Held back between the look at the flags and the wait, the signals can
  // only arrive while ppoll waits, and then they end the wait.
  requireMask(SIG_BLOCK, &flagged_, &before);
  if (signalCame()) {
    requireMask(SIG_SETMASK, &before, nullptr);
    return Wait::kSignal;
  }
  pollfd keyboard{STDIN_FILENO, POLLIN, 0};
  timespec limit{};
  if (timeout) {
    const long long ms = std::max<long long>(timeout->count(), 0);
    limit.tv_sec = static_cast<time_t>(ms / 1000);
    limit.tv_nsec = static_cast<long>(ms % 1000 * 1000000);
  }
  const int ready = ::ppoll(&keyboard, 1, timeout ? &limit : nullptr, &before);
  const int error = errno;
  requireMask(SIG_SETMASK, &before, nullptr);
  if (ready > 0) return Wait::kInput;
  if (ready == 0) return Wait::kTimeout;
  if (error == EINTR) return Wait::kSignal;
  throw std::system_error(error, std::generic_category(), "waiting for the keyboard");
}

std::string TerminalSession::readInput() {
  std::array<char, 256> buffer{};
  const ssize_t count = ::read(STDIN_FILENO, buffer.data(), buffer.size());
  if (count > 0) return std::string(buffer.data(), static_cast<std::size_t>(count));
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return {};
  throw Interrupted(SIGHUP);  // end of input: the terminal is gone
}

bool TerminalSession::handleSignals() {
  if (!open_ || !signalCame()) return false;
  throwIfEndingSignal();
  bool redraw = false;
  if (gSignals.stop.exchange(false)) {
    suspend();
    // "kill %1" continues a stopped job only so that it can end.
    throwIfEndingSignal();
    redraw = true;
  }
  if (gSignals.resumed.exchange(false)) {
    // Stopped some other way than by Ctrl+Z: the shell may have put its own
    // modes in the meantime.
    if (!inBackground()) requireModes(programModes_);
    redraw = true;
  }
  if (gSignals.resized.exchange(false)) redraw = true;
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
  const struct sigaction byDefault = defaultAction();
  struct sigaction ours {};
  requireAction(SIGTSTP, &byDefault, &ours);
  ::raise(SIGTSTP);  // the program stops here until the shell continues it
  requireAction(SIGTSTP, &ours, nullptr);
  gSignals.resumed = false;
  // Continued to be ended, or in the background: leave the terminal alone;
  // the next frame takes it back once the program is in the foreground.
  if (gSignals.end != 0 || inBackground()) return;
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
