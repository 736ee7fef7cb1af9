// A real terminal for end-to-end tests: a private tmux server with one shell
// in a pane of the chosen size, driven with send-keys and read with
// capture-pane.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/editor_command.h"

namespace dm::test {

// Quotes a word for the shell.
inline std::string shellQuote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a command; returns what it printed.
inline std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("popen failed");
  std::array<char, 4096> chunk{};
  std::size_t got = 0;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) out.append(chunk.data(), got);
  ::pclose(pipe);
  return out;
}

// The text without its trailing blanks, as the pane shows it.
inline std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// How a text is drawn, as SGR codes: fg 30-37 or 90-97 (1000 + n for
// 38;5;n), bg 40-47 or 100-107; -1 is the terminal's default.
struct TextStyle {
  bool found = false;
  int fg = -1;
  int bg = -1;
  bool attributes = false;  // bold, reverse and the like
  bool operator==(const TextStyle&) const = default;
  bool plain() const { return found && fg == -1 && bg == -1 && !attributes; }
  bool darkGrey() const { return found && (fg == 90 || fg == 1008); }
};

// Applies the codes of one SGR sequence.
inline void applySgr(TextStyle& style, const std::vector<int>& codes) {
  for (std::size_t k = 0; k < codes.size(); ++k) {
    const int c = codes[k];
    if (c == 0) {
      style = TextStyle{};
    } else if (c < 10) {
      style.attributes = true;
    } else if (c >= 21 && c <= 29) {
      style.attributes = false;
    } else if ((c >= 30 && c <= 37) || (c >= 90 && c <= 97)) {
      style.fg = c;
    } else if (c == 39) {
      style.fg = -1;
    } else if ((c >= 40 && c <= 47) || (c >= 100 && c <= 107)) {
      style.bg = c;
    } else if (c == 49) {
      style.bg = -1;
    } else if ((c == 38 || c == 48) && k + 1 < codes.size()) {
      const bool indexed = codes[k + 1] == 5;
      const int value = indexed && k + 2 < codes.size() ? 1000 + codes[k + 2] : 2000;
      (c == 38 ? style.fg : style.bg) = value;
      k += indexed ? 2 : 4;
    }
  }
}

// Walks a capture made with escapes: calls shown(at, style) for each byte
// that is not part of an SGR sequence, with the style it is drawn in. tmux
// writes a change of style only where it happens, so the state runs on
// across lines.
template <typename Shown>
void walkStyles(const std::string& escaped, Shown shown) {
  TextStyle style;
  std::size_t at = 0;
  while (at < escaped.size()) {
    if (escaped.compare(at, 2, "\x1b[") == 0) {
      const std::size_t end = escaped.find_first_not_of("0123456789;:", at + 2);
      if (end == std::string::npos) return;
      if (escaped[end] == 'm') {
        std::vector<int> codes;
        std::string number;
        for (std::size_t k = at + 2; k <= end; ++k) {
          if (escaped[k] == ';' || escaped[k] == ':' || k == end) {
            codes.push_back(number.empty() ? 0 : std::stoi(number));
            number.clear();
          } else {
            number += escaped[k];
          }
        }
        applySgr(style, codes);
      }
      at = end + 1;
      continue;
    }
    shown(at, style);
    ++at;
  }
}

// How the last place that shows text is drawn; found is false if none.
inline TextStyle styleOf(const std::string& escaped, const std::string& text) {
  TextStyle last;
  walkStyles(escaped, [&](std::size_t at, const TextStyle& style) {
    if (escaped.compare(at, text.size(), text) == 0) {
      last = style;
      last.found = true;
    }
  });
  return last;
}

// What the eye sees of a capture made with escapes: each character with its
// colours, blanks with their background only.
inline std::string visibleCells(const std::string& escaped) {
  std::string cells;
  std::string blanks;  // blank cells not yet followed by a shown one
  walkStyles(escaped, [&](std::size_t at, const TextStyle& style) {
    const char c = escaped[at];
    if (c == '\n') {
      // tmux keeps or drops the blanks at a row's end as it drew them: a
      // redraw may leave out what the first drawing wrote.
      blanks.clear();
      cells += c;
      return;
    }
    std::string cell(1, c);
    if (c != ' ') cell += "/" + std::to_string(style.fg) + (style.attributes ? "+" : "");
    cell += "/" + std::to_string(style.bg) + " ";
    if (c == ' ') {
      blanks += cell;
    } else {
      cells += blanks + cell;
      blanks.clear();
    }
  });
  return cells;
}

class TmuxTerminal {
 public:
  TmuxTerminal(const std::filesystem::path& dir, int columns = 80, int rows = 25)
      // A terminal made where the last one stood gets the same address; the
      // clock keeps it off that one's server, which may still be ending.
      : socket_("dm-e2e-" + std::to_string(::getpid()) + "-" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())) {
    tmux("-f /dev/null new-session -d -s main -x " + std::to_string(columns) + " -y " +
         std::to_string(rows) + " -c " + shellQuote(dir.string()) + " 'env -i PATH=/usr/bin:/bin " +
         std::string(kNothingInstalled) +
         " TERM=${TERM_E2E:-xterm-256color} LANG=C.UTF-8 "
         "PS1=\"$ \" bash --norc --noprofile'");
    tmux("set-option -g status off");
    socketPath_ = format("#{socket_path}");
    waitFor([](const std::string& s) { return s.find('$') != std::string::npos; });
  }
  ~TmuxTerminal() {
    tmux("kill-server");
    // The server leaves its socket behind.
    std::error_code ignored;
    if (!socketPath_.empty()) std::filesystem::remove(socketPath_, ignored);
  }
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;

  // Types a shell command line and Enter.
  void run(const std::string& line) {
    type(line);
    key("Enter");
  }
  // Types the characters as they are.
  void type(const std::string& text) { tmux("send-keys -t main -l -- " + shellQuote(text)); }
  // Presses a named key (Escape, Enter, F1, Left ...).
  void key(const std::string& name) {
    tmux("send-keys -t main " + name);
    // The editor takes an Esc alone only after a short quiet spell.
    if (name == "Escape") std::this_thread::sleep_for(std::chrono::milliseconds(120));
  }
  void resize(int columns, int rows) {
    tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }
  // The pane's text; with escapes, with its colours as SGR sequences.
  std::string capture(bool escapes = false) {
    return tmux(std::string("capture-pane -t main -p") + (escapes ? " -e" : ""));
  }
  // The pane's text with wrapped lines joined, as a long message reads.
  std::string captureJoined() { return tmux("capture-pane -t main -p -J"); }
  // How the last place that shows text is drawn; found is false if none.
  TextStyle style(const std::string& text) { return styleOf(capture(true), text); }
  // A tmux format of the pane, e.g. "#{cursor_flag}".
  std::string format(const std::string& pattern) {
    std::string out = tmux("display-message -p -t main " + shellQuote(pattern));
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  bool cursorVisible() { return format("#{cursor_flag}") == "1"; }
  bool alternateScreen() { return format("#{alternate_on}") == "1"; }
  std::string line(int row) {
    const std::string all = capture();
    std::size_t begin = 0;
    for (int k = 1; k < row && begin != std::string::npos; ++k) {
      begin = all.find('\n', begin);
      if (begin != std::string::npos) ++begin;
    }
    if (begin == std::string::npos) return {};
    return all.substr(begin, all.find('\n', begin) - begin);
  }
  bool waitFor(const std::function<bool(const std::string&)>& ready,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      if (ready(capture())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  bool waitForText(const std::string& text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return waitFor([&](const std::string& s) { return s.find(text) != std::string::npos; },
                   timeout);
  }
  // The process id of the program running in the pane's shell, 0 if none.
  int childPid(const std::string& name) {
    const std::string panePid = tmux("display-message -p -t main '#{pane_pid}'");
    const std::string out =
        commandOutput("pgrep -P " + std::to_string(std::stoi(panePid)) + " -x " + name);
    return out.empty() ? 0 : std::stoi(out);
  }

 private:
  std::string tmux(const std::string& args) {
    return commandOutput("tmux -L " + socket_ + " " + args + " 2>/dev/null");
  }

  std::string socket_;
  std::string socketPath_;
};

// From the language screen: English and slot A; true once the hero menu
// shows.
inline bool openSlotA(TmuxTerminal& term) {
  if (!term.waitForText("English version")) return false;
  term.type("1a");
  return term.waitForText("M. ");
}

// From the language screen: English, slot A, the hero on heroKey, and value
// typed for Life; true once the editor shows it.
inline bool typeLifeOfHero(TmuxTerminal& term, const std::string& heroName,
                           const std::string& heroKey, const std::string& value) {
  if (!openSlotA(term)) return false;
  term.type(heroKey);
  if (!term.waitForText(heroName)) return false;
  term.type("1");
  term.type(value);
  term.key("Enter");
  return term.waitForText("\u2502 " + value);
}

}  // namespace dm::test
