// The guard that puts the terminal into the state the program needs (raw keys,
// no signal keys, alternate screen, hidden cursor) and undoes every step it made,
// in reverse, when it goes away — also when the start-up stopped half-way.
#pragma once

#include <termios.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::term {

class RawTerminal {
 public:
  RawTerminal(int in_fd, int out_fd);
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  // Gives the terminal back (as on exit) and takes it again, for Ctrl+Z.
  void leave();
  void enter();
  // Re-applies raw mode after something else may have changed it (SIGCONT).
  void reapply();

  int out_fd() const { return out_fd_; }
  // More to send on the way out, for modes a frame turned on (cursor shape, pictures).
  void add_reset(std::string_view bytes) {
    if (reset_.find(bytes) == std::string::npos) reset_ += bytes;
  }

 private:
  int in_fd_;
  int out_fd_;
  termios saved_{};
  termios raw_{};
  bool entered_ = false;
  std::string reset_;
  std::vector<std::function<void()>> undo_;

  void step(std::string_view on, std::string_view off);
};

// Writes all of `bytes`, retrying short writes; false when the terminal is gone.
bool write_all(int fd, std::string_view bytes);

}  // namespace vesk::term
