// Runs a command in a detached tmux session on a private server, types into it
// and reads its screen back, for tests of the terminal front end as a process.
#pragma once

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/pty_program.h"

namespace vesk::testing {

inline bool have_tmux() { return std::system("tmux -V > /dev/null 2>&1") == 0; }

inline std::string run_capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

inline std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class TmuxSession {
 public:
  // `command` runs under sh; the pane stays open after it ends.
  TmuxSession(const std::string& command, int cols, int rows) {
    static int counter = 0;
    socket_ = "vesk-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    tmux("new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " " +
         shell_quote(command + "; sleep 600"));
    tmux("set-option -g escape-time 0");
  }
  ~TmuxSession() { tmux("kill-server"); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  std::string tmux(const std::string& args) const {
    return run_capture("tmux -L " + socket_ + " " + args + " 2>/dev/null");
  }
  void send_keys(const std::string& keys) const { tmux("send-keys -t 0 " + keys); }
  void send_text(const std::string& text) const { tmux("send-keys -t 0 -l " + shell_quote(text)); }
  std::string screen() const { return tmux("capture-pane -p -t 0"); }
  std::string screen_with_colors() const { return tmux("capture-pane -p -e -N -t 0"); }
  // What a client attached to the pane draws on its terminal (xterm with direct
  // colour, the pane's size plus the status line), from a pty. Unlike
  // capture-pane, it shows the backgrounds of erased blanks.
  std::string client_view() const {
    const int cols = std::atoi(format("#{window_width}").c_str());
    const int rows = std::atoi(format("#{window_height}").c_str()) + 1;
    tmux("set-option -g terminal-features ',*:RGB'");
    PtyOptions options;
    options.rows = rows;
    options.cols = cols;
    options.args = {"-L", socket_, "attach", "-r", "-f", "ignore-size", "-t", "0"};
    PtyProgram client("tmux", options);
    // The client draws the whole screen at once; it is complete when it has
    // been quiet for a while.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (client.pump(std::chrono::milliseconds(300)) && std::chrono::steady_clock::now() < until) {
    }
    return client.output();
  }

  std::string format(const std::string& fmt) const { return tmux("display-message -p -t 0 " + shell_quote(fmt)); }

  // Waits until the plain screen text contains `text`.
  bool wait_for(const std::string& text, int timeout_ms = 5000) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < until) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // The process the pane's shell started (the program under test), 0 if none.
  int child_pid() const {
    const std::string shell = format("#{pane_pid}");
    std::ifstream children("/proc/" + std::to_string(std::atoi(shell.c_str())) + "/task/" +
                           std::to_string(std::atoi(shell.c_str())) + "/children");
    int pid = 0;
    children >> pid;
    return pid;
  }

 private:
  std::string socket_;
};

}  // namespace vesk::testing
