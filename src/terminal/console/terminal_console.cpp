#include "terminal/console/terminal_console.h"

#include <curses.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string_view>

#include "core/text/cp866.h"

namespace dm {
namespace {

constexpr std::string_view kTooSmall = "Please enlarge the terminal to 80x25";

KeyDecoder::Time clockNow() {
  return std::chrono::duration_cast<KeyDecoder::Time>(
      std::chrono::steady_clock::now().time_since_epoch());
}

class CursesSink : public CellSink {
 public:
  CursesSink(const std::array<wchar_t, 256>& glyphs, ColourDepth depth)
      : glyphs_(glyphs), depth_(depth) {}

  void drawCell(int column, int row, const Cell& cell) override {
    const CellStyle style = cellStyle(cell, depth_);
    const wchar_t text[2] = {glyphs_[cell.ch], L'\0'};
    cchar_t shown{};
    setcchar(&shown, text, style.bold ? A_BOLD : A_NORMAL, static_cast<short>(style.pair), nullptr);
    mvwadd_wch(stdscr, row - 1, column - 1, &shown);
  }
  void placeCursor(int column, int row) override { wmove(stdscr, row - 1, column - 1); }

 private:
  const std::array<wchar_t, 256>& glyphs_;
  ColourDepth depth_;
};

}  // namespace

TerminalConsole::TerminalConsole() {
  // A glyph that the terminal's locale would not show one cell wide would
  // shift the rest of its row.
  for (std::size_t b = 0; b < glyphs_.size(); ++b) {
    const auto glyph = static_cast<wchar_t>(cp866Glyph(static_cast<std::uint8_t>(b)));
    glyphs_[b] = ::wcwidth(glyph) == 1 ? glyph : L'?';
  }
  present();
}

bool TerminalConsole::refreshDue() {
  if (!session_.isOpen()) return false;
  checkSignals();
  const auto now = std::chrono::steady_clock::now();
  if (now - lastFrame_ < kFrame) return false;
  lastFrame_ = now;
  // Keys typed during long work are taken now and then, so that each gets
  // its time of arrival: an Esc typed ahead is not the start of an Alt key.
  pollKeys();
  return true;
}

void TerminalConsole::closeShowingText() {
  const std::string text = textAboveCursor(screen());
  session_.close();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void TerminalConsole::waitForKeys() {
  if (!session_.isOpen()) throw std::logic_error("the terminal console is closed");
  for (;;) {
    checkSignals();
    std::optional<std::chrono::milliseconds> timeout;
    if (const auto deadline = decoder_.deadline()) timeout = *deadline - clockNow();
    switch (session_.waitForInput(timeout)) {
      case TerminalSession::Wait::kInput:
        if (queue(decoder_.feed(session_.readInput(), clockNow()))) return;
        break;
      case TerminalSession::Wait::kTimeout:
        if (queue(decoder_.expire(clockNow()))) return;
        break;
      case TerminalSession::Wait::kSignal:
        break;
    }
  }
}

void TerminalConsole::pollKeys() {
  if (!session_.isOpen()) return;
  checkSignals();
  while (session_.waitForInput(std::chrono::milliseconds{0}) == TerminalSession::Wait::kInput) {
    const std::string bytes = session_.readInput();
    if (bytes.empty()) break;
    queue(decoder_.feed(bytes, clockNow()));
  }
  queue(decoder_.expire(clockNow()));
}

void TerminalConsole::present() {
  if (!session_.isOpen()) return;
  lastFrame_ = std::chrono::steady_clock::now();
  if (!session_.fitsScreen()) {
    drawNotice();
    return;
  }
  if (!renderer_.valid()) werase(stdscr);  // also what lies beyond the 80x25 screen
  CursesSink sink(glyphs_, session_.colourDepth());
  renderer_.render(screen(), sink);
  wrefresh(stdscr);
}

bool TerminalConsole::queue(const KeyDecoder::Keys& keys) {
  for (const std::uint8_t key : keys) queueKey(key);
  return !keys.empty();
}

void TerminalConsole::checkSignals() {
  if (session_.handleSignals()) {
    renderer_.invalidate();
    present();
  }
}

void TerminalConsole::drawNotice() {
  renderer_.invalidate();
  werase(stdscr);
  wattrset(stdscr, COLOR_PAIR(cellStyle(Cell{' ', 7, 0}, session_.colourDepth()).pair));
  mvwaddnstr(stdscr, 0, 0, kTooSmall.data(), std::min(COLS, static_cast<int>(kTooSmall.size())));
  wattrset(stdscr, A_NORMAL);
  wrefresh(stdscr);
}

}  // namespace dm
