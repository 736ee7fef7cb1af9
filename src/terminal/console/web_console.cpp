#include "terminal/console/web_console.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <stdexcept>

#include "core/text/cp866.h"
#include "core/text/utf8.h"
#include "terminal/console/interrupted.h"
#include "terminal/console/web_terminal_signals.h"

// The page's side of the console (web_console_calls.js).
extern "C" {
// Writes the text (UTF-8) to the page's terminal.
void dm_host_draw(const char* text);
// Up to capacity bytes the page's terminal sent, and when they came; 0 when
// none came within the time (in milliseconds, a negative one for no limit).
int dm_host_next_keys(double timeout, double* arrived, std::uint8_t* data, int capacity);
// Lets the page draw and take its events before the program goes on.
void dm_host_yield();
}

namespace dm {
namespace {

constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kCtrlBackslash = 0x1C;
constexpr std::uint8_t kCtrlZ = 0x1A;

// The page's clock, which times the keys too.
KeyDecoder::Time clockNow() {
  return KeyDecoder::Time(static_cast<KeyDecoder::Time::rep>(emscripten_get_now()));
}

struct KeyChunk {
  std::string bytes;
  KeyDecoder::Time arrived{0};
};

KeyChunk nextKeys(std::optional<KeyDecoder::Time> timeout) {
  std::array<std::uint8_t, 4096> data{};
  double arrived = 0;
  const double limit =
      timeout ? static_cast<double>(std::max<KeyDecoder::Time::rep>(timeout->count(), 0)) : -1;
  const int count = dm_host_next_keys(limit, &arrived, data.data(), static_cast<int>(data.size()));
  if (count <= 0) return {};
  return {std::string(data.begin(), data.begin() + count),
          KeyDecoder::Time(static_cast<KeyDecoder::Time::rep>(arrived))};
}

// The sequences that move to a cell, choose its colours and show its glyph,
// sent only where they change something.
class SequenceSink final : public CellSink {
 public:
  void drawCell(int column, int row, const Cell& cell) override {
    if (column != nextColumn_ || row != row_) moveTo(column, row);
    const CellStyle style = cellStyle(cell, ColourDepth::kSixteen);
    if (style != style_) {
      const PairColours colours = pairColours(style.pair, ColourDepth::kSixteen);
      text_ += "\x1b[0;" + std::to_string(textColour(colours.fg)) + ";" +
               std::to_string(40 + colours.bg) + "m";
      style_ = style;
    }
    appendUtf8(text_, cp866Glyph(cell.ch));
    // After the last column the terminal waits to wrap; the next cell is
    // placed anew.
    nextColumn_ = column < kColumns ? column + 1 : 0;
  }
  void placeCursor(int column, int row) override { moveTo(column, row); }

  const std::string& text() const { return text_; }

 private:
  static int textColour(int colour) { return colour < 8 ? 30 + colour : 90 + colour - 8; }

  void moveTo(int column, int row) {
    text_ += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
    row_ = row;
    nextColumn_ = column;
  }

  std::string text_;
  int row_ = 0;
  int nextColumn_ = 0;
  CellStyle style_{-1, false};
};

}  // namespace

bool WebConsole::refreshDue() {
  if (!open_) return false;
  throwIfEndingSignal();
  const auto now = std::chrono::steady_clock::now();
  if (now - lastFrame_ < kFrame) return false;
  lastFrame_ = now;
  // Keys typed during long work are taken now and then, so that each gets
  // its time of arrival: an Esc typed ahead is not the start of an Alt key.
  for (KeyChunk chunk = nextKeys(KeyDecoder::Time{0}); !chunk.bytes.empty();
       chunk = nextKeys(KeyDecoder::Time{0})) {
    take(chunk.bytes, chunk.arrived);
  }
  queue(decoder_.expire(clockNow()));
  return true;
}

void WebConsole::refresh() {
  present();
  dm_host_yield();
}

void WebConsole::close() {
  present();
  open_ = false;
}

void WebConsole::waitForKeys() {
  if (!open_) throw std::logic_error("the web console is closed");
  for (;;) {
    throwIfEndingSignal();
    std::optional<KeyDecoder::Time> timeout;
    if (const auto deadline = decoder_.deadline()) timeout = *deadline - clockNow();
    const KeyChunk chunk = nextKeys(timeout);
    if (chunk.bytes.empty()) {
      if (queue(decoder_.expire(clockNow()))) return;
    } else if (take(chunk.bytes, chunk.arrived)) {
      return;
    }
  }
}

void WebConsole::present() {
  if (!open_) return;
  lastFrame_ = std::chrono::steady_clock::now();
  SequenceSink sink;
  renderer_.render(screen(), sink);
  dm_host_draw(sink.text().c_str());
}

bool WebConsole::take(std::string bytes, KeyDecoder::Time arrived) {
  // What a terminal turns into signals ends the run here as well; the
  // stop of Ctrl+Z has no meaning in a page.
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const auto byte = static_cast<std::uint8_t>(bytes[k]);
    if (byte == kCtrlC || byte == kCtrlBackslash) {
      queue(decoder_.feed(std::string_view(bytes).substr(0, k), arrived));
      noteEndingSignal(byte == kCtrlC ? SIGINT : SIGQUIT);
      throwIfEndingSignal();
    }
  }
  std::erase(bytes, static_cast<char>(kCtrlZ));
  return queue(decoder_.feed(bytes, arrived));
}

bool WebConsole::queue(const KeyDecoder::Keys& keys) {
  for (const std::uint8_t key : keys) queueKey(key);
  return !keys.empty();
}

}  // namespace dm
