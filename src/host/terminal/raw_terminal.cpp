// Raw mode via termios, and escape-sequence steps that each register their undo.
#include "host/terminal/raw_terminal.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/terminal/escapes.h"
#include "host/terminal/signals.h"

namespace vesk::term {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

RawTerminal::RawTerminal(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {
  tcgetattr(in_fd_, &saved_);
  raw_ = saved_;
  // Ctrl+C must reach the program as a key, and Ctrl+Z as a byte we handle.
  raw_.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw_.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw_.c_cflag |= CS8;
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;
  enter();
}

RawTerminal::~RawTerminal() { leave(); }

void RawTerminal::step(std::string_view on, std::string_view off) {
  write_all(out_fd_, on);
  undo_.push_back([this, off = std::string(off)] { write_all(out_fd_, off); });
}

void RawTerminal::enter() {
  if (entered_) return;
  entered_ = true;
  install_signal_handlers(saved_, out_fd_);
  undo_.push_back([] { remove_signal_handlers(); });
  tcsetattr(in_fd_, TCSAFLUSH, &raw_);
  undo_.push_back([this] { tcsetattr(in_fd_, TCSAFLUSH, &saved_); });
  step(esc::kAltScreenOn, esc::kAltScreenOff);
  // Whatever a frame left behind: colours, an unfinished sync, and what was added.
  write_all(out_fd_, esc::kCursorHide);
  undo_.push_back([this] { write_all(out_fd_, reset_ + std::string(esc::kSyncEnd) + std::string(esc::kSgrReset) + std::string(esc::kCursorShow)); });
}

void RawTerminal::leave() {
  while (!undo_.empty()) {
    undo_.back()();
    undo_.pop_back();
  }
  entered_ = false;
}

void RawTerminal::reapply() { tcsetattr(in_fd_, TCSANOW, &raw_); }

}  // namespace vesk::term
