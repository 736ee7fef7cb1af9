#include "terminal/console/screen_console.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "core/text/word_wrap.h"

namespace dm {
namespace {

ConsoleBackend::Time clockNow() {
  return std::chrono::duration_cast<ConsoleBackend::Time>(
      std::chrono::steady_clock::now().time_since_epoch());
}

// The 80x25 screen stands in the middle of a larger terminal: its cells,
// counted from 1, are passed on at their place there.
class CentredSink : public CellSink {
 public:
  CentredSink(ConsoleBackend& backend, TerminalSize size)
      : backend_(backend), top_((size.rows - kRows) / 2), left_((size.columns - kColumns) / 2) {}

  void drawCell(int column, int row, const Cell& cell) override {
    backend_.drawCell(left_ + column - 1, top_ + row - 1, cell);
  }
  void placeCursor(int column, int row) override {
    backend_.placeCursor(left_ + column - 1, top_ + row - 1);
  }

 private:
  ConsoleBackend& backend_;
  int top_;
  int left_;
};

}  // namespace

std::vector<std::string> tooSmallNotice(TerminalSize size) {
  const auto cells = [](int across, int down) {
    return std::to_string(across) + "x" + std::to_string(down);
  };
  const std::string notice = "The terminal is " + cells(size.columns, size.rows) +
                             "; the editor needs " + cells(kColumns, kRows) +
                             ". Enlarge it, or press Ctrl+C to quit.";
  // A narrow terminal shows every word whole where it can.
  const auto width = static_cast<std::size_t>(std::max(size.columns, 1));
  std::vector<std::string> lines = wrapWords(notice, width, width);
  lines.resize(std::min(lines.size(), static_cast<std::size_t>(std::max(size.rows, 0))));
  return lines;
}

ScreenConsole::ScreenConsole(std::unique_ptr<ConsoleBackend> backend)
    : backend_(std::move(backend)) {
  present();
}

bool ScreenConsole::refreshDue() {
  if (!backend_->isOpen()) return false;
  checkSignals();
  const auto now = std::chrono::steady_clock::now();
  if (now - lastFrame_ < kFrame) return false;
  lastFrame_ = now;
  // Keys typed during long work are taken now and then, so that each gets
  // its time of arrival: an Esc typed ahead is not the start of an Alt key.
  pollKeys();
  return true;
}

void ScreenConsole::closeShowingText() {
  const std::string text = backend_->clearAfterClose() + textAboveCursor(screen());
  backend_->close();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void ScreenConsole::waitForKeys() {
  if (!backend_->isOpen()) throw std::logic_error("the terminal console is closed");
  for (;;) {
    checkSignals();
    std::optional<std::chrono::milliseconds> timeout;
    if (const auto deadline = backend_->keyDeadline()) timeout = *deadline - clockNow();
    switch (backend_->waitForInput(timeout)) {
      case ConsoleBackend::Wait::kInput: {
        const ConsoleBackend::Time now = clockNow();
        const auto keys = backend_->readKeys(now);
        if (queue(keys ? *keys : backend_->expireKeys(now))) return;
        break;
      }
      case ConsoleBackend::Wait::kTimeout:
        if (queue(backend_->expireKeys(clockNow()))) return;
        break;
      case ConsoleBackend::Wait::kSignal:
        break;
    }
  }
}

void ScreenConsole::pollKeys() {
  if (!backend_->isOpen()) return;
  checkSignals();
  while (backend_->waitForInput(std::chrono::milliseconds{0}) == ConsoleBackend::Wait::kInput) {
    const auto keys = backend_->readKeys(clockNow());
    if (!keys) break;
    queue(*keys);
  }
  queue(backend_->expireKeys(clockNow()));
}

void ScreenConsole::present() {
  if (!backend_->isOpen()) return;
  lastFrame_ = std::chrono::steady_clock::now();
  if (!fitsScreen()) {
    drawNotice();
    return;
  }
  // What lies around the 80x25 screen takes the background of the screen
  // shown, so a change of that background redraws it too.
  const auto background = static_cast<std::uint8_t>(screen().background());
  if (background != marginBackground_) renderer_.invalidate();
  if (!renderer_.valid()) {
    marginBackground_ = background;
    backend_->clearAll(background);
  }
  CentredSink sink(*backend_, backend_->size());
  renderer_.render(screen(), sink);
  backend_->flush();
}

bool ScreenConsole::fitsScreen() const {
  const TerminalSize size = backend_->size();
  return size.rows >= kRows && size.columns >= kColumns;
}

bool ScreenConsole::queue(const ConsoleBackend::Keys& keys) {
  // While the notice hides the screen a key would act on what cannot be
  // seen: it is dropped, and the screen waits for it again once it shows.
  if (!fitsScreen()) return false;
  for (const std::uint8_t key : keys) queueKey(key);
  return !keys.empty();
}

void ScreenConsole::checkSignals() {
  if (backend_->handleSignals()) {
    renderer_.invalidate();
    present();
  }
}

void ScreenConsole::drawNotice() {
  renderer_.invalidate();
  backend_->showNotice(tooSmallNotice(backend_->size()));
}

}  // namespace dm
