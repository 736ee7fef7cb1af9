// The editor on the Windows console: the backend of ScreenConsole. The
// screen is written into a screen buffer of the editor's own, cell by cell
// with their PC attributes (which are the console's), the keys come as key
// events with their scan codes, Ctrl+C, Ctrl+Break and a closed window
// through a console control handler. The user's screen buffer, the input
// mode and the cursor are put back on every way out, a crash included.
#include "terminal/console/windows_console.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "core/files/windows_system.h"
#include "core/text/cp866.h"
#include "terminal/console/interrupted.h"
#include "terminal/console/pc_keys.h"

namespace dm {
namespace {

// The control handler runs on a thread of its own: what it tells waits
// here until the editor looks. One console session at a time is open.
constinit std::atomic<int> gEnd{0};  // the signal that ends the program
constinit std::atomic<bool> gSessionOpen{false};
constinit std::atomic<HANDLE> gWake{nullptr};  // set when a flag goes up

// What a crash puts back: the user's screen buffer and input mode.
struct CrashRestore {
  std::atomic<HANDLE> input{nullptr};
  std::atomic<HANDLE> screen{nullptr};
  std::atomic<DWORD> inputMode{0};
  LPTOP_LEVEL_EXCEPTION_FILTER before = nullptr;
};
constinit CrashRestore gCrash;

BOOL WINAPI onConsoleEvent(DWORD event) {
  const int signal = signalOfConsoleEvent(event);
  if (signal == 0) return FALSE;
  gEnd.store(signal);
  if (const HANDLE wake = gWake.load()) SetEvent(wake);
  // The process ends as soon as this returns for a closed window: the
  // editor finishes a write begun, puts the console back and ends first.
  if (endsAfterTheHandler(event)) Sleep(INFINITE);
  return TRUE;
}

LONG WINAPI onCrash(EXCEPTION_POINTERS* crash) {
  if (const HANDLE screen = gCrash.screen.exchange(nullptr)) {
    SetConsoleActiveScreenBuffer(screen);
    SetConsoleMode(gCrash.input.load(), gCrash.inputMode.load());
  }
  // On to what was there before: the report of the crash.
  return gCrash.before != nullptr ? gCrash.before(crash) : EXCEPTION_CONTINUE_SEARCH;
}

[[noreturn]] void throwSystemError(const char* what) {
  throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

ConsoleKeyEvent eventOf(const KEY_EVENT_RECORD& key) {
  ConsoleKeyEvent event;
  event.down = key.bKeyDown != 0;
  event.repeat = key.wRepeatCount;
  event.virtualKey = key.wVirtualKeyCode;
  event.scanCode = key.wVirtualScanCode;
  event.character = static_cast<char16_t>(key.uChar.UnicodeChar);
  event.modifiers = key.dwControlKeyState;
  return event;
}

// The console attribute of a cell: the PC's attribute byte, bit for bit.
WORD attributeOf(const Cell& cell) { return static_cast<WORD>(cell.fg | (cell.bg << 4)); }

constexpr WORD kLightGrey = 7;

class WindowsBackend final : public ConsoleBackend {
 public:
  WindowsBackend();
  ~WindowsBackend() override { close(); }
  WindowsBackend(const WindowsBackend&) = delete;
  WindowsBackend& operator=(const WindowsBackend&) = delete;

  bool isOpen() const override { return open_; }
  void close() override;
  const std::string& restoreProblem() const override { return restoreProblem_; }
  // The user's screen buffer comes back whole when the editor's goes.
  const std::string& clearAfterClose() const override { return nothingToClear_; }

  TerminalSize size() const override { return size_; }
  bool handleSignals() override;

  Wait waitForInput(std::optional<std::chrono::milliseconds> timeout) override;
  std::optional<Keys> readKeys(Time now) override;
  // Keys come whole: an Esc is the Esc key at once.
  Keys expireKeys(Time) override { return {}; }
  std::optional<Time> keyDeadline() const override { return std::nullopt; }

  void clearAll(std::uint8_t background) override {
    fill(static_cast<WORD>((background << 4) | kLightGrey));
  }
  void drawCell(int x, int y, const Cell& cell) override;
  void placeCursor(int x, int y) override {
    cursor_ = {static_cast<SHORT>(x), static_cast<SHORT>(y)};
  }
  void flush() override;
  void showNotice(const std::vector<std::string>& lines) override;

 private:
  void takeSize();
  void fill(WORD attribute);
  void put(int x, int y, wchar_t ch, WORD attribute);
  void putBack(const char* what, bool done);

  HANDLE input_ = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE shell_ = GetStdHandle(STD_OUTPUT_HANDLE);  // the user's screen buffer
  DWORD inputModeBefore_ = 0;
  OwnedHandle screen_;  // the editor's screen buffer
  OwnedHandle wake_;
  bool open_ = false;
  bool hooked_ = false;
  bool resized_ = false;
  std::string restoreProblem_;
  const std::string nothingToClear_;
  std::array<wchar_t, 256> glyphs_{};
  TerminalSize size_;
  std::vector<CHAR_INFO> cells_;  // the whole window, row by row
  SMALL_RECT dirty_{};            // the cells to write; Left > Right when none
  COORD cursor_{};
};

WindowsBackend::WindowsBackend() {
  DWORD outputMode = 0;
  if (!GetConsoleMode(input_, &inputModeBefore_) || !GetConsoleMode(shell_, &outputMode)) {
    throw std::runtime_error("the editor needs a terminal");
  }
  if (gSessionOpen.exchange(true)) throw std::logic_error("a terminal session is already open");
  open_ = true;
  try {
    for (std::size_t b = 0; b < glyphs_.size(); ++b) {
      glyphs_[b] = static_cast<wchar_t>(cp866Glyph(static_cast<std::uint8_t>(b)));
    }
    wake_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!wake_.valid()) throwSystemError("making the signal event");
    gEnd = 0;
    gWake = wake_.get();
    if (!SetConsoleCtrlHandler(onConsoleEvent, TRUE)) throwSystemError("hooking Ctrl+C");
    hooked_ = true;
    // Key events one by one, and the window's new sizes; Ctrl+C stays a
    // signal. The user's choice of quick edit is kept.
    const DWORD mode = ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS |
                       (inputModeBefore_ & ENABLE_QUICK_EDIT_MODE);
    if (!SetConsoleMode(input_, mode)) throwSystemError("setting the console's input mode");
    screen_.reset(CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr));
    if (!screen_.valid()) throwSystemError("making a screen buffer");
    gCrash.input = input_;
    gCrash.inputMode = inputModeBefore_;
    gCrash.screen = shell_;
    gCrash.before = SetUnhandledExceptionFilter(onCrash);
    if (!SetConsoleActiveScreenBuffer(screen_.get())) throwSystemError("showing the screen buffer");
    const CONSOLE_CURSOR_INFO cursor{25, TRUE};
    SetConsoleCursorInfo(screen_.get(), &cursor);
    takeSize();
  } catch (...) {
    close();
    throw;
  }
}

void WindowsBackend::putBack(const char* what, bool done) {
  if (!done && restoreProblem_.empty()) {
    restoreProblem_ = std::string("the console's ") + what +
                      " could not be put back: " + systemErrorText(GetLastError());
  }
}

void WindowsBackend::close() {
  if (!open_) return;
  open_ = false;
  if (gCrash.screen.exchange(nullptr) != nullptr) {
    putBack("screen", SetConsoleActiveScreenBuffer(shell_) != 0);
    SetUnhandledExceptionFilter(gCrash.before);
  }
  screen_.reset();
  putBack("input mode", SetConsoleMode(input_, inputModeBefore_) != 0);
  if (hooked_) SetConsoleCtrlHandler(onConsoleEvent, FALSE);
  hooked_ = false;
  gWake = nullptr;
  wake_.reset();
  gSessionOpen = false;
}

void WindowsBackend::takeSize() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen_.get(), &info))
    throwSystemError("reading the console's size");
  // The buffer as large as the window, so that nothing scrolls.
  const COORD window{static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
                     static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
  if (info.dwSize.X != window.X || info.dwSize.Y != window.Y) {
    SetConsoleScreenBufferSize(screen_.get(), window);
  }
  size_ = {window.X, window.Y};
  cells_.assign(static_cast<std::size_t>(window.X) * static_cast<std::size_t>(window.Y),
                CHAR_INFO{});
  fill(kLightGrey);
}

bool WindowsBackend::handleSignals() {
  if (!open_) return false;
  throwIfEndingSignal();
  // A window made larger or smaller shows as a new size of its buffer, or
  // of the window alone.
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(screen_.get(), &info) &&
      (info.srWindow.Right - info.srWindow.Left + 1 != size_.columns ||
       info.srWindow.Bottom - info.srWindow.Top + 1 != size_.rows)) {
    resized_ = true;
  }
  if (!resized_) return false;
  resized_ = false;
  takeSize();
  return true;
}

ConsoleBackend::Wait WindowsBackend::waitForInput(
    std::optional<std::chrono::milliseconds> timeout) {
  if (gEnd != 0 || resized_) return Wait::kSignal;
  const std::array<HANDLE, 2> handles = {input_, wake_.get()};
  const DWORD ms =
      timeout ? static_cast<DWORD>(std::clamp<long long>(timeout->count(), 0, 1 << 30)) : INFINITE;
  switch (WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, ms)) {
    case WAIT_OBJECT_0:
      return Wait::kInput;
    case WAIT_OBJECT_0 + 1:
      return Wait::kSignal;
    case WAIT_TIMEOUT:
      return Wait::kTimeout;
    default:
      throwSystemError("waiting for the keyboard");
  }
}

std::optional<ConsoleBackend::Keys> WindowsBackend::readKeys(Time) {
  DWORD waiting = 0;
  if (!GetNumberOfConsoleInputEvents(input_, &waiting) || waiting == 0) return std::nullopt;
  std::array<INPUT_RECORD, 64> records{};
  DWORD got = 0;
  if (!ReadConsoleInputW(input_, records.data(), std::min<DWORD>(waiting, records.size()), &got)) {
    throw Interrupted(1);  // the console is gone: as SIGHUP
  }
  Keys keys;
  for (DWORD k = 0; k < got; ++k) {
    const INPUT_RECORD& record = records[k];
    if (record.EventType == KEY_EVENT) {
      const Keys typed = keysOfEvent(eventOf(record.Event.KeyEvent));
      keys.insert(keys.end(), typed.begin(), typed.end());
    } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      resized_ = true;
    }
  }
  return keys;
}

void WindowsBackend::fill(WORD attribute) {
  for (CHAR_INFO& cell : cells_) {
    cell.Char.UnicodeChar = L' ';
    cell.Attributes = attribute;
  }
  dirty_ = {0, 0, static_cast<SHORT>(size_.columns - 1), static_cast<SHORT>(size_.rows - 1)};
}

void WindowsBackend::put(int x, int y, wchar_t ch, WORD attribute) {
  if (x < 0 || y < 0 || x >= size_.columns || y >= size_.rows) return;
  CHAR_INFO& cell = cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(size_.columns) +
                           static_cast<std::size_t>(x)];
  cell.Char.UnicodeChar = ch;
  cell.Attributes = attribute;
  if (dirty_.Left > dirty_.Right) {
    dirty_ = {static_cast<SHORT>(x), static_cast<SHORT>(y), static_cast<SHORT>(x),
              static_cast<SHORT>(y)};
    return;
  }
  dirty_.Left = std::min(dirty_.Left, static_cast<SHORT>(x));
  dirty_.Top = std::min(dirty_.Top, static_cast<SHORT>(y));
  dirty_.Right = std::max(dirty_.Right, static_cast<SHORT>(x));
  dirty_.Bottom = std::max(dirty_.Bottom, static_cast<SHORT>(y));
}

void WindowsBackend::drawCell(int x, int y, const Cell& cell) {
  put(x, y, glyphs_[cell.ch], attributeOf(cell));
}

void WindowsBackend::flush() {
  if (dirty_.Left <= dirty_.Right && !cells_.empty()) {
    SMALL_RECT region = dirty_;
    WriteConsoleOutputW(screen_.get(), cells_.data(),
                        {static_cast<SHORT>(size_.columns), static_cast<SHORT>(size_.rows)},
                        {dirty_.Left, dirty_.Top}, &region);
  }
  dirty_ = {1, 0, 0, 0};
  if (cursor_.X >= 0 && cursor_.Y >= 0 && cursor_.X < size_.columns && cursor_.Y < size_.rows) {
    SetConsoleCursorPosition(screen_.get(), cursor_);
  }
}

void WindowsBackend::showNotice(const std::vector<std::string>& lines) {
  fill(kLightGrey);
  cursor_ = {0, 0};
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const std::wstring text = wideOf(lines[row]).value_or(L"");
    for (std::size_t k = 0; k < text.size(); ++k) {
      put(static_cast<int>(k), static_cast<int>(row), text[k], kLightGrey);
    }
    const auto lastColumn = static_cast<std::size_t>(std::max(size_.columns - 1, 0));
    cursor_ = {static_cast<SHORT>(std::min(text.size(), lastColumn)), static_cast<SHORT>(row)};
  }
  flush();
}

}  // namespace

void throwIfEndingSignal() {
  if (!gSessionOpen || gEnd == 0) return;
  if (const int signal = gEnd.exchange(0)) throw Interrupted(signal);
}

// Every signal of the console ends with a status (windows_ending_signals.cpp).
void endBySignal(int signal) { std::exit(128 + signal); }

WindowsConsole::WindowsConsole() : ScreenConsole(std::make_unique<WindowsBackend>()) {}

}  // namespace dm
