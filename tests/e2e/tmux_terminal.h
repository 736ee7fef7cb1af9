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
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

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

class TmuxTerminal {
 public:
  TmuxTerminal(const std::filesystem::path& dir, int columns = 80, int rows = 25)
      : socket_("dm-e2e-" + std::to_string(::getpid()) + "-" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this))) {
    tmux("-f /dev/null new-session -d -s main -x " + std::to_string(columns) + " -y " +
         std::to_string(rows) + " -c " + shellQuote(dir.string()) +
         " 'env -i PATH=/usr/bin:/bin HOME=/tmp TERM=${TERM_E2E:-xterm-256color} LANG=C.UTF-8 "
         "PS1=\"$ \" bash --norc --noprofile'");
    tmux("set-option -g status off");
    waitFor([](const std::string& s) { return s.find('$') != std::string::npos; });
  }
  ~TmuxTerminal() { tmux("kill-server"); }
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
};

}  // namespace dm::test
