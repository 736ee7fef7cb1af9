#include "terminal/console/posix_terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "core/files/ending_signals.h"
#include "terminal/console/interrupted.h"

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

// Where ppoll is missing (macOS), the handler writes a byte into a pipe
// that the wait watches beside the keyboard: it stays there until the
// wait takes it, so no signal is missed between the look and the wait.
#if defined(DM_WAKE_BY_PIPE)
constinit std::atomic<int> gWakeRead{-1};
constinit std::atomic<int> gWakeWrite{-1};
#endif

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
#if defined(DM_WAKE_BY_PIPE)
  const int savedErrno = errno;
  const char byte = 0;
  if (const int fd = gWakeWrite; fd >= 0) {
    // A full pipe holds a byte already: the wait wakes all the same.
    const ssize_t written = ::write(fd, &byte, 1);
    static_cast<void>(written);
  }
  errno = savedErrno;
#endif
}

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

void requireAction(int signal, const struct sigaction* action, struct sigaction* old) {
  if (::sigaction(signal, action, old) != 0) throwSystemError("hooking a signal");
}

#if !defined(DM_WAKE_BY_PIPE)
void requireMask(int how, const sigset_t* set, sigset_t* old) {
  const int error = ::pthread_sigmask(how, set, old);
  if (error != 0) throw std::system_error(error, std::generic_category(), "blocking signals");
}
#endif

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

// Whether a signal was sent by a process (kill, raise) rather than raised by
// a fault of the program. Linux gives codes up to 0 to what processes send;
// the BSDs and macOS give SI_USER and the like codes of their own.
bool sentByAProcess(const siginfo_t* info) {
  if (info == nullptr) return true;
#if defined(__linux__)
  return info->si_code <= 0;
#else
  bool sent = info->si_code == SI_USER || info->si_code == SI_QUEUE;
#if defined(SI_LWP)
  sent = sent || info->si_code == SI_LWP;
#endif
  return sent;
#endif
}

void onCrash(int signal, siginfo_t* info, void* /*context*/) {
  const int savedErrno = errno;
  restoreAfterCrash();
  if (const int k = crashIndex(signal); k >= 0) {
    ::sigaction(signal, &gCrash.before[static_cast<std::size_t>(k)], nullptr);
  }
  // The signal meets the disposition from before the session, so that core
  // dumps and sanitizer reports still happen. One a process sent is sent
  // again and comes as this returns; a fault comes again by itself as the
  // faulting instruction runs again.
  if (sentByAProcess(info)) ::raise(signal);
  errno = savedErrno;
}

#if defined(DM_WAKE_BY_PIPE)
void openWakeUp() {
  int ends[2];
  if (::pipe(ends) != 0) throwSystemError("making the signal pipe");
  for (const int fd : ends) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  gWakeRead = ends[0];
  gWakeWrite = ends[1];
}

void closeWakeUp() {
  for (std::atomic<int>* end : {&gWakeWrite, &gWakeRead}) {
    if (const int fd = end->exchange(-1); fd >= 0) ::close(fd);
  }
}

void drainWakeUp() {
  std::array<char, 64> bytes{};
  while (::read(gWakeRead, bytes.data(), bytes.size()) > 0) {
  }
}
#endif

}  // namespace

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

bool inBackground() {
  const pid_t holder = ::tcgetpgrp(STDIN_FILENO);
  return holder != -1 && holder != ::getpgrp();
}

void TerminalSignals::claim() {
  if (gSessionOpen.exchange(true)) throw std::logic_error("a terminal session is already open");
}

void TerminalSignals::release() { gSessionOpen = false; }

void TerminalSignals::hook() {
  gSignals.end = 0;
  gSignals.stop = gSignals.resumed = gSignals.resized = false;
#if defined(DM_WAKE_BY_PIPE)
  openWakeUp();
#endif
  sigemptyset(&flagged_);
  struct sigaction flag {};
  flag.sa_handler = onSignal;
  sigemptyset(&flag.sa_mask);
  flag.sa_flags = 0;  // no SA_RESTART: a waiting read ends with EINTR
  for (const int signal : signalsEndingWithStatus()) hook(signal, flag);
  for (const int signal : otherEndingSignals()) hook(signal, flag);
  for (const int signal : {SIGTSTP, SIGCONT, SIGWINCH}) hook(signal, flag);
  struct sigaction crash {};
  crash.sa_sigaction = onCrash;
  sigemptyset(&crash.sa_mask);
  // On the alternate stack where one is set up (the sanitizers set one):
  // there even a stack overflow puts the terminal back.
  crash.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (const int signal : kCrashSignals) hook(signal, crash);
}

void TerminalSignals::hook(int signal, const struct sigaction& action) {
  struct sigaction old {};
  requireAction(signal, nullptr, &old);
  if (leftAlone(signal, old)) return;
  if (const int k = crashIndex(signal); k >= 0) gCrash.before[static_cast<std::size_t>(k)] = old;
  requireAction(signal, &action, nullptr);
  oldActions_.emplace_back(signal, old);
  if (action.sa_handler == onSignal) sigaddset(&flagged_, signal);
}

void TerminalSignals::unhook() {
  // Putting back a handler that was in place cannot fail for a valid signal;
  // should it, the rest are put back all the same.
  for (const auto& [signal, old] : oldActions_) ::sigaction(signal, &old, nullptr);
  oldActions_.clear();
#if defined(DM_WAKE_BY_PIPE)
  closeWakeUp();
#endif
}

bool TerminalSignals::came() {
  return gSignals.end != 0 || gSignals.stop || gSignals.resumed || gSignals.resized;
}

bool TerminalSignals::takeStop() { return gSignals.stop.exchange(false); }

bool TerminalSignals::takeResumed() { return gSignals.resumed.exchange(false); }

bool TerminalSignals::takeResized() { return gSignals.resized.exchange(false); }

bool TerminalSignals::endPending() { return gSignals.end != 0; }

TerminalSignals::Wait TerminalSignals::waitForInput(
    int fd, std::optional<std::chrono::milliseconds> timeout) {
  const long long ms = timeout ? std::max<long long>(timeout->count(), 0) : -1;
#if defined(DM_WAKE_BY_PIPE)
  if (came()) return Wait::kSignal;
  std::array<pollfd, 2> watched = {pollfd{fd, POLLIN, 0}, pollfd{gWakeRead, POLLIN, 0}};
  const int ready =
      ::poll(watched.data(), watched.size(), static_cast<int>(std::min(ms, 1LL << 30)));
  const int error = errno;
  drainWakeUp();
  if (ready < 0 && error != EINTR) {
    throw std::system_error(error, std::generic_category(), "waiting for the keyboard");
  }
  if (came()) return Wait::kSignal;
  if (ready > 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) return Wait::kInput;
  return ready < 0 ? Wait::kSignal : Wait::kTimeout;
#else
  sigset_t before;
  // Held back between the look at the flags and the wait, the signals can
  // only arrive while ppoll waits, and then they end the wait.
  requireMask(SIG_BLOCK, &flagged_, &before);
  if (came()) {
    requireMask(SIG_SETMASK, &before, nullptr);
    return Wait::kSignal;
  }
  pollfd keyboard{fd, POLLIN, 0};
  timespec limit{};
  if (timeout) {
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
#endif
}

void TerminalSignals::stopProgram() {
  const struct sigaction byDefault = defaultAction();
  struct sigaction ours {};
  requireAction(SIGTSTP, &byDefault, &ours);
  ::raise(SIGTSTP);  // the program stops here until the shell continues it
  requireAction(SIGTSTP, &ours, nullptr);
  gSignals.resumed = false;
}

void TerminalSignals::keepForCrashes(const termios& shellModes) {
  gCrash.shellModes = shellModes;
  gCrash.modesSaved = true;
}

void TerminalSignals::keepResetForCrashes(const std::string& reset) {
  // No terminal needs that much; half an escape sequence would be worse than none.
  if (reset.size() > gCrash.reset.size()) return;
  std::copy(reset.begin(), reset.end(), gCrash.reset.begin());
  gCrash.resetSize = reset.size();
}

void TerminalSignals::forgetCrashState() {
  gCrash.modesSaved = false;
  gCrash.resetSize = 0;
}

}  // namespace dm
