// HeldSignals on Windows: a console control handler, which the system runs
// on a thread of its own. Ctrl+C and Ctrl+Break end the program at once
// with 130 outside a write; during one they are noted and the program ends
// after it. Closing the console window ends it with 129, once a write
// begun is finished: the handler does not return before, as the system
// ends the process when it does.
#include <windows.h>

#include <atomic>

#include "core/files/held_signals.h"
#include "core/files/windows_system.h"

namespace dm {
namespace {

constinit std::atomic<int> gWrites{0};
constinit std::atomic<int> gCame{0};
// Held while the handler decides, so that no write begins between its look
// at the count and the end of the process.
constinit SRWLOCK gDeciding = SRWLOCK_INIT;

BOOL WINAPI onConsoleEvent(DWORD event) {
  const int signal = signalOfConsoleEvent(event);
  if (signal == 0) return FALSE;
  AcquireSRWLockExclusive(&gDeciding);
  // Ended at once as _exit does: nothing else of the program runs.
  if (gWrites.load() == 0) TerminateProcess(GetCurrentProcess(), static_cast<UINT>(128 + signal));
  gCame.store(signal);
  ReleaseSRWLockExclusive(&gDeciding);
  // The main thread finishes the write and ends the program itself.
  if (endsAfterTheHandler(event)) Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void HeldSignals::hook() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

HeldSignals::DuringWrite::DuringWrite() {
  AcquireSRWLockExclusive(&gDeciding);
  ++gWrites;
  ReleaseSRWLockExclusive(&gDeciding);
}

HeldSignals::DuringWrite::~DuringWrite() { --gWrites; }

int HeldSignals::came() { return gCame.load(); }

}  // namespace dm
