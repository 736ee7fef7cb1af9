// What every platform's console shares, on a backend that keeps what it is
// sent: the screen centred, its margins, the notice of a small terminal,
// keys dropped under it, the Esc that time completes, the signals.
#include "terminal/console/screen_console.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <utility>

#include "terminal/console/interrupted.h"

namespace dm {
namespace {

using Keys = ConsoleBackend::Keys;

// What the backend was sent and what it gives, shared with the test, which
// keeps it past the console's end.
struct Terminal {
  TerminalSize size{80, 25};
  std::map<std::pair<int, int>, Cell> cells;  // by (x, y)
  std::pair<int, int> cursor{-1, -1};
  std::vector<std::uint8_t> clears;  // the background of each clearAll
  std::vector<std::string> notice;
  int cellsSent = 0;
  int flushes = 0;
  bool open = true;
  // What the keyboard sends, one read at a time; a size of its own is a
  // resize, an ending signal a signal.
  struct Input {
    Keys keys;
    std::optional<TerminalSize> resize = std::nullopt;
    int signal = 0;
  };
  std::deque<Input> inputs;
  Keys afterTheTimeout;  // what expireKeys completes once it is due
  bool timeoutDue = false;
};

class RecordingBackend final : public ConsoleBackend {
 public:
  explicit RecordingBackend(Terminal& terminal) : t_(terminal) {}

  bool isOpen() const override { return t_.open; }
  void close() override { t_.open = false; }
  const std::string& restoreProblem() const override { return none_; }
  const std::string& clearAfterClose() const override { return none_; }
  TerminalSize size() const override { return t_.size; }
  bool handleSignals() override {
    if (!t_.inputs.empty() && t_.inputs.front().signal != 0)
      throw Interrupted(t_.inputs.front().signal);
    if (t_.inputs.empty() || !t_.inputs.front().resize) return false;
    t_.size = *t_.inputs.front().resize;
    t_.inputs.pop_front();
    return true;
  }
  Wait waitForInput(std::optional<std::chrono::milliseconds> timeout) override {
    if (!t_.inputs.empty()) return t_.inputs.front().resize ? Wait::kSignal : Wait::kInput;
    if (timeout && t_.timeoutDue) return Wait::kTimeout;
    if (!timeout) throw std::logic_error("the test would wait for ever");
    return Wait::kTimeout;
  }
  std::optional<Keys> readKeys(Time) override {
    if (t_.inputs.empty()) return std::nullopt;
    Keys keys = t_.inputs.front().keys;
    t_.inputs.pop_front();
    return keys;
  }
  Keys expireKeys(Time) override {
    if (!t_.timeoutDue) return {};
    t_.timeoutDue = false;
    return std::exchange(t_.afterTheTimeout, {});
  }
  std::optional<Time> keyDeadline() const override {
    return t_.timeoutDue ? std::optional<Time>(Time{0}) : std::nullopt;
  }
  void clearAll(std::uint8_t background) override {
    t_.cells.clear();
    t_.notice.clear();
    t_.clears.push_back(background);
  }
  void drawCell(int x, int y, const Cell& cell) override {
    t_.cells[{x, y}] = cell;
    ++t_.cellsSent;
  }
  void placeCursor(int x, int y) override { t_.cursor = {x, y}; }
  void flush() override { ++t_.flushes; }
  void showNotice(const std::vector<std::string>& lines) override {
    t_.cells.clear();
    t_.notice = lines;
    ++t_.flushes;
  }

 private:
  Terminal& t_;
  const std::string none_;
};

ScreenConsole consoleOn(Terminal& terminal) {
  return ScreenConsole(std::make_unique<RecordingBackend>(terminal));
}

TEST(ScreenConsole, TheScreenStandsInTheMiddleOnItsOwnBackground) {
  Terminal terminal;
  terminal.size = {100, 31};
  auto con = std::make_unique<ScreenConsole>(std::make_unique<RecordingBackend>(terminal));
  // The first frame: every cell, the margins in the screen's background.
  EXPECT_EQ(terminal.clears, std::vector<std::uint8_t>{0});
  EXPECT_EQ(terminal.cellsSent, kColumns * kRows);
  EXPECT_EQ(terminal.cells.begin()->first, std::make_pair(10, 3));
  EXPECT_EQ(terminal.cells.rbegin()->first, std::make_pair(89, 27));
  EXPECT_EQ(terminal.cursor, std::make_pair(10, 3));
  // Then the cells that changed alone.
  con->moveCursor(5, 2);
  con->setTextColour(Colour::kYellow);
  con->write("Hi");
  con->refresh();
  EXPECT_EQ(terminal.cellsSent, kColumns * kRows + 2);
  EXPECT_EQ(terminal.cells[std::make_pair(14, 4)], (Cell{'H', 14, 0}));
  EXPECT_EQ(terminal.cursor, std::make_pair(16, 4));
  // A screen of another background takes the margins with it.
  con->setBackground(Colour::kBlue);
  con->clearScreen();
  con->refresh();
  EXPECT_EQ(terminal.clears, (std::vector<std::uint8_t>{0, 1}));
  EXPECT_EQ(terminal.cellsSent, 2 * kColumns * kRows + 2);
  EXPECT_EQ(terminal.flushes, 3);
}

// A key pressed while the notice hides the screen would act on what cannot
// be seen: it is dropped, and the screen comes back whole once the
// terminal is large enough.
TEST(ScreenConsole, ASmallTerminalShowsTheNoticeAndDropsKeysUntilItGrows) {
  Terminal terminal;
  terminal.size = {30, 20};
  terminal.inputs = {{{'a', 'b'}}, {{}, TerminalSize{80, 25}}, {{'c'}}};
  ScreenConsole con = consoleOn(terminal);
  EXPECT_EQ(terminal.notice,
            (std::vector<std::string>{"The terminal is 30x20; the", "editor needs 80x25. Enlarge",
                                      "it, or press Ctrl+C to quit."}));
  EXPECT_TRUE(terminal.cells.empty());
  EXPECT_EQ(con.readKey(), 'c');
  EXPECT_EQ(terminal.cells.size(), static_cast<std::size_t>(kColumns * kRows));
  // A terminal of one row shows what fits.
  EXPECT_EQ(
      tooSmallNotice({200, 1}),
      std::vector<std::string>{
          "The terminal is 200x1; the editor needs 80x25. Enlarge it, or press Ctrl+C to quit."});
  EXPECT_TRUE(tooSmallNotice({40, 0}).empty());
}

// Keys that time completes (an Esc alone on a terminal) come once the
// backend's deadline has passed.
TEST(ScreenConsole, KeysTheTimeCompletesArriveWhenDue) {
  Terminal terminal;
  terminal.inputs = {{{}}};  // a read that completes nothing yet
  terminal.timeoutDue = true;
  terminal.afterTheTimeout = {kEsc};
  ScreenConsole con = consoleOn(terminal);
  EXPECT_EQ(con.readKey(), kEsc);
}

TEST(ScreenConsole, AnEndingSignalEndsTheWaitAndNothingIsDrawnOnceClosed) {
  Terminal terminal;
  terminal.inputs = {{{}, std::nullopt, 2}};
  ScreenConsole con = consoleOn(terminal);
  try {
    con.readKey();
    ADD_FAILURE() << "no signal came";
  } catch (const Interrupted& interrupted) {
    EXPECT_EQ(interrupted.exitStatus(), 130);
  }
  con.close();
  EXPECT_FALSE(terminal.open);
  const int flushes = terminal.flushes;
  con.write("after");
  con.refresh();
  EXPECT_FALSE(con.refreshDue());
  EXPECT_EQ(terminal.flushes, flushes);
  EXPECT_THROW(con.readKey(), std::logic_error);
}

}  // namespace
}  // namespace dm
