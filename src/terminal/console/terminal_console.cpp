#include "terminal/console/terminal_console.h"

#include <curses.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/cp866.h"
#include "core/text/word_wrap.h"

namespace dm {
namespace {

// What stands on a terminal too small for the screen.
std::string tooSmallNotice(int columns, int rows) {
  const auto size = [](int across, int down) {
    return std::to_string(across) + "x" + std::to_string(down);
  };
  return "The terminal is " + size(columns, rows) + "; the editor needs " + size(kColumns, kRows) +
         ". Enlarge it, or press Ctrl+C to quit.";
}

KeyDecoder::Time clockNow() {
  return std::chrono::duration_cast<KeyDecoder::Time>(
      std::chrono::steady_clock::now().time_since_epoch());
}

// The 80x25 screen stands in the middle of a larger terminal.
struct Margins {
  int top = 0;
  int left = 0;
};

Margins marginsNow() { return {(LINES - kRows) / 2, (COLS - kColumns) / 2}; }

class CursesSink : public CellSink {
 public:
  CursesSink(const std::array<wchar_t, 256>& glyphs, ColourDepth depth, Margins margins)
      : glyphs_(glyphs), depth_(depth), margins_(margins) {}

  void drawCell(int column, int row, const Cell& cell) override {
    const CellStyle style = cellStyle(cell, depth_);
    const wchar_t text[2] = {glyphs_[cell.ch], L'\0'};
    cchar_t shown{};
    setcchar(&shown, text, style.bold ? A_BOLD : A_NORMAL, static_cast<short>(style.pair), nullptr);
    mvwadd_wch(stdscr, margins_.top + row - 1, margins_.left + column - 1, &shown);
  }
  void placeCursor(int column, int row) override {
    wmove(stdscr, margins_.top + row - 1, margins_.left + column - 1);
  }

 private:
  const std::array<wchar_t, 256>& glyphs_;
  ColourDepth depth_;
  Margins margins_;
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
  const std::string text = session_.clearAfterClose() + textAboveCursor(screen());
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
  // What lies around the 80x25 screen takes the background of the screen
  // shown, so a change of that background redraws it too.
  const std::uint8_t background = static_cast<std::uint8_t>(screen().background());
  if (background != marginBackground_) renderer_.invalidate();
  if (!renderer_.valid()) {
    marginBackground_ = background;
    const CellStyle style = cellStyle(Cell{' ', 7, background}, session_.colourDepth());
    wbkgdset(stdscr, static_cast<chtype>(COLOR_PAIR(style.pair)) | ' ');
    werase(stdscr);
  }
  CursesSink sink(glyphs_, session_.colourDepth(), marginsNow());
  renderer_.render(screen(), sink);
  wrefresh(stdscr);
}

bool TerminalConsole::queue(const KeyDecoder::Keys& keys) {
  // While the notice hides the screen a key would act on what cannot be
  // seen: it is dropped, and the screen waits for it again once it shows.
  if (!session_.fitsScreen()) return false;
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
  wbkgdset(stdscr, ' ');
  werase(stdscr);
  wattrset(stdscr, COLOR_PAIR(cellStyle(Cell{' ', 7, 0}, session_.colourDepth()).pair));
  // A narrow terminal shows every word whole where it can.
  const auto width = static_cast<std::size_t>(std::max(COLS, 1));
  const std::vector<std::string> lines = wrapWords(tooSmallNotice(COLS, LINES), width, width);
  for (int row = 0; row < LINES && row < static_cast<int>(lines.size()); ++row) {
    const std::string& line = lines[static_cast<std::size_t>(row)];
    mvwaddnstr(stdscr, row, 0, line.data(), static_cast<int>(line.size()));
  }
  wattrset(stdscr, A_NORMAL);
  wrefresh(stdscr);
}

}  // namespace dm
