// The guard that puts the terminal into the state the program needs (raw keys,
// no signal keys, alternate screen, hidden cursor; the session sets the modes) and puts
// it back when it goes away. Every way out (a normal end, a signal, Ctrl+Z, a
// crash) writes the same reset.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>

namespace vesk::term {

// What taking the terminal writes.
std::string enter_sequence();
// What every way out writes: `extras` undoes what the session turned on besides
// the basics (pictures, cursor style, window size, wheel mode).
std::string exit_reset(std::string_view extras);

// How long the way out may spend on a terminal that does not read.
inline constexpr int kResetWaitMs = 300;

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
  void set_reset_extras(std::string_view extras);
  const std::string& reset() const { return reset_; }

 private:
  int in_fd_;
  int out_fd_;
  termios saved_{};
  termios raw_{};
  bool have_saved_ = false;
  bool entered_ = false;
  std::string extras_;
  std::string reset_;
};

enum class WriteResult { Done, Gone, Interrupted };

// Writes all of `bytes`, waiting for the terminal to take them. Gone when the
// terminal has gone away; Interrupted as soon as a terminating signal is
// pending, so a terminal that stopped reading cannot keep the program alive.
WriteResult write_all(int fd, std::string_view bytes);

// Writes as much of `bytes` as the terminal takes within `ms` milliseconds,
// whether the descriptor blocks or not; true when all of it went.
bool write_within(int fd, std::string_view bytes, int ms);

}  // namespace vesk::term
