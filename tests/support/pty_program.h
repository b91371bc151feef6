// A program on a pseudo-terminal of the test's own, outside any multiplexer:
// what it writes is kept and replayed into an in-memory terminal (libvterm), so
// a test sees what a user would; the test types, resizes, hangs up and waits
// for the end with a deadline.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/vterm_replay.h"

namespace vesk::testing {

struct PtyOptions {
  int rows = 30;
  int cols = 80;
  std::vector<std::string> args{};  // after the program's name
  // Set in the child after TERM=xterm-256color; TMUX and STY are unset.
  std::vector<std::pair<std::string, std::string>> env{};
  // Unset in the child after `env` (TERM, say, for a terminal of no type).
  std::vector<std::string> unset{};
  // Leaves the terminal O_NONBLOCK, as an earlier program may have.
  bool nonblocking_tty = false;
};

inline bool same_tty_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

class PtyProgram {
 public:
  using Clock = std::chrono::steady_clock;

  // `program` is a path, or a name looked up in PATH.
  PtyProgram(const std::string& program, PtyOptions options)
      : rows_(options.rows), cols_(options.cols), screen_(options.rows, options.cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(cols_);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      ADD_FAILURE() << "openpty: " << std::strerror(errno);
      return;
    }
    tcgetattr(slave_, &before_);
    std::vector<std::string> arg_text{program};
    arg_text.insert(arg_text.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (std::string& a : arg_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
      close(master_);
      close(slave_);
      unsetenv("TMUX");
      unsetenv("STY");
      setenv("TERM", "xterm-256color", 1);
      for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
      for (const std::string& name : options.unset) unsetenv(name.c_str());
      if (options.nonblocking_tty) fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PtyProgram() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  pid_t pid() const { return pid_; }
  const VtermScreen& screen() const { return screen_; }
  // Everything the program wrote so far.
  const std::string& output() const { return out_; }

  // Types bytes. False when the program took too long to read them all.
  bool send(std::string_view bytes, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = Clock::now() + limit;
    while (!bytes.empty()) {
      if (Clock::now() > end || master_ < 0) return false;
      const ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<size_t>(n));
      } else {
        pump(std::chrono::milliseconds(10));
      }
    }
    return true;
  }

  // Reads what the program wrote, waiting up to `limit` for the first of it.
  // False when nothing came.
  bool pump(std::chrono::milliseconds limit) {
    if (master_ < 0) return false;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(limit.count())) <= 0) return false;
    char buf[8192];
    bool got = false;
    for (ssize_t n; (n = read(master_, buf, sizeof buf)) > 0;) {
      screen_.feed(std::string_view(buf, static_cast<size_t>(n)));
      out_.append(buf, static_cast<size_t>(n));
      got = true;
    }
    return got;
  }

  // The screen as text, a line per row; characters outside ASCII read as '?'.
  std::string screen_text() const {
    std::string text;
    for (int row = 1; row <= rows_; ++row) {
      for (int col = 1; col <= cols_; ++col) {
        const char32_t ch = screen_.cell(row, col).ch;
        text += ch < 128 ? static_cast<char>(ch) : '?';
      }
      text += '\n';
    }
    return text;
  }

  // Reads until the screen shows `text`; false when it did not within `limit`.
  bool wait_for(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (screen_text().find(text) != std::string::npos) return true;
      pump(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Reads until the output holds `bytes` (from `from` on); false when it did
  // not within `limit`.
  bool wait_output(std::string_view bytes, std::chrono::milliseconds limit = std::chrono::seconds(10),
                   size_t from = 0) {
    const auto end = Clock::now() + limit;
    while (out_.find(bytes, from) == std::string::npos) {
      if (Clock::now() >= end) return false;
      pump(std::chrono::milliseconds(20));
    }
    return true;
  }

  // The exit status (128 + n for a signal that ended it), or nothing when it
  // was still running after `limit`. With `reading` false the terminal reads
  // nothing meanwhile, like a frozen link.
  std::optional<int> wait_exit(std::chrono::milliseconds limit = std::chrono::seconds(10), bool reading = true) {
    const auto end = Clock::now() + limit;
    while (!status_ && Clock::now() < end) {
      int w = 0;
      if (waitpid(pid_, &w, WNOHANG) == pid_) {
        status_ = WIFEXITED(w) ? WEXITSTATUS(w) : 128 + WTERMSIG(w);
      } else if (reading && master_ >= 0) {
        pump(std::chrono::milliseconds(10));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    pump(std::chrono::milliseconds(0));
    return status_;
  }

  // Closes the terminal's other end, as a closed window does.
  void hang_up() {
    close(master_);
    master_ = -1;
  }

  void resize(int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // The terminal as the program leaves it: its settings, the main screen and
  // the cursor shown (the last two as the replayed output says).
  void expect_restored() const {
    termios after{};
    ASSERT_EQ(tcgetattr(slave_, &after), 0);
    EXPECT_TRUE(same_tty_settings(before_, after)) << "terminal settings changed";
    EXPECT_FALSE(screen_.alternate_screen());
    EXPECT_TRUE(screen_.cursor_visible());
  }

 private:
  int rows_;
  int cols_;
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  termios before_{};
  VtermScreen screen_;
  std::string out_;
  std::optional<int> status_;
};

}  // namespace vesk::testing
