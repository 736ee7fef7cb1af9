/*
 * Draws the screen model through curses and decodes the terminal's raw bytes into keys. The
 * session owns the terminal and its signals, while the decoder keeps unfinished key sequences and
 * their deadlines. Cells and cursor moves only change stdscr; flush() or showNotice() sends them
 * out.
 */
#include "terminal/console/terminal_console.h"

#include <curses.h>

#include <array>
#include <cwchar>
#include <string>
#include <vector>

#include "core/text/cp866.h"
#include "terminal/console/key_decoder.h"
#include "terminal/console/terminal_session.h"

namespace dm {
namespace {

class CursesBackend final : public ConsoleBackend {
 public:
  CursesBackend() {
    // A glyph that the terminal's locale would not show one cell wide would
    // shift the rest of its row.
    for (std::size_t b = 0; b < glyphs_.size(); ++b) {
      // The session member is built before this body runs, so wcwidth already sees the locale it
      // chose. Unprintable characters give -1 and wide ones 2; both become '?'.
      const auto glyph = static_cast<wchar_t>(cp866Glyph(static_cast<std::uint8_t>(b)));
      glyphs_[b] = ::wcwidth(glyph) == 1 ? glyph : L'?';
    }
  }

  bool isOpen() const override { return session_.isOpen(); }
  void close() override { session_.close(); }
  const std::string& restoreProblem() const override { return session_.restoreProblem(); }
  const std::string& clearAfterClose() const override { return session_.clearAfterClose(); }

  // Curses updates these globals in resizeterm(), which the session calls from handleSignals(), so
  // a new size shows only after that call.
  TerminalSize size() const override { return {COLS, LINES}; }
  bool handleSignals() override { return session_.handleSignals(); }

  Wait waitForInput(std::optional<std::chrono::milliseconds> timeout) override {
    switch (session_.waitForInput(timeout)) {
      case TerminalSession::Wait::kInput:
        return Wait::kInput;
      case TerminalSession::Wait::kTimeout:
        return Wait::kTimeout;
      case TerminalSession::Wait::kSignal:
        break;
    }
    return Wait::kSignal;
  }
  std::optional<Keys> readKeys(Time now) override {
    const std::string bytes = session_.readInput();
    // No value means that nothing was read; an empty key list means that bytes came but completed
    // no key yet.
    if (bytes.empty()) return std::nullopt;
    return decoder_.feed(bytes, now);
  }
  Keys expireKeys(Time now) override { return decoder_.expire(now); }
  std::optional<Time> keyDeadline() const override { return decoder_.deadline(); }

  void clearAll(std::uint8_t background) override {
    const CellStyle style = cellStyle(Cell{' ', 7, background}, session_.colourDepth());
    // werase fills with the window's background, so this must be set first.
    wbkgdset(stdscr, static_cast<chtype>(COLOR_PAIR(style.pair)) | ' ');
    werase(stdscr);
  }
  void drawCell(int x, int y, const Cell& cell) override {
    const CellStyle style = cellStyle(cell, session_.colourDepth());
    const wchar_t text[2] = {glyphs_[cell.ch], L'\0'};
    cchar_t shown{};
    setcchar(&shown, text, style.bold ? A_BOLD : A_NORMAL, static_cast<short>(style.pair), nullptr);
    mvwadd_wch(stdscr, y, x, &shown);
  }
  // Curses counts from 0 and takes the row first.
  void placeCursor(int x, int y) override { wmove(stdscr, y, x); }
  void flush() override { wrefresh(stdscr); }
  void showNotice(const std::vector<std::string>& lines) override {
    wbkgdset(stdscr, ' ');
    werase(stdscr);
    wattrset(stdscr, COLOR_PAIR(cellStyle(Cell{' ', 7, 0}, session_.colourDepth()).pair));
    for (std::size_t row = 0; row < lines.size(); ++row) {
      // A row below the window makes the move fail, so lines that do not fit are dropped.
      mvwaddnstr(stdscr, static_cast<int>(row), 0, lines[row].data(),
                 static_cast<int>(lines[row].size()));
    }
    // Curses merges window attributes into characters added later, so the notice's colour must not
    // stay set.
    wattrset(stdscr, A_NORMAL);
    wrefresh(stdscr);
  }

 private:
  TerminalSession session_;
  KeyDecoder decoder_;
  std::array<wchar_t, 256> glyphs_{};
};

}  // namespace

TerminalConsole::TerminalConsole() : ScreenConsole(std::make_unique<CursesBackend>()) {}

}  // namespace dm
