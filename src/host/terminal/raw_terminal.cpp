// Raw mode via termios, the reset of every way out, and the output path that
// waits for the terminal and for signals at once.
#include "host/terminal/raw_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

#include "host/terminal/escapes.h"
#include "host/terminal/signals.h"

namespace vesk::term {

std::string enter_sequence() { return std::string(esc::kAltScreenOn) + std::string(esc::kCursorHide); }

// Colours, an unfinished sync and the session's own modes first, while still on
// the alternate screen where its pictures are; then the cursor and the main screen.
std::string exit_reset(std::string_view extras) {
  std::string s(esc::kSyncEnd);
  s += esc::kSgrReset;
  s += extras;
  s += esc::kCursorShow;
  s += esc::kAltScreenOff;
  return s;
}

WriteResult write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    if (terminate_pending() != 0) return WriteResult::Interrupted;
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n >= 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return WriteResult::Gone;
    // A descriptor left non-blocking: wait for room, or for a signal.
    pollfd fds[2] = {{fd, POLLOUT, 0}, {signal_wake_fd(), POLLIN, 0}};
    if (poll(fds, fds[1].fd >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) return WriteResult::Gone;
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return WriteResult::Gone;
    // A resize or the like: the main loop takes it from the flags later.
    if (fds[1].revents & POLLIN) drain_signal_wake();
  }
  return WriteResult::Done;
}

bool write_within(int fd, std::string_view bytes, int ms) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n >= 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLOUT, 0};
    poll(&p, 1, static_cast<int>(left));
  }
  // The descriptor is shared with the shell: give it back as it was.
  if (flags >= 0) fcntl(fd, F_SETFL, flags);
  return bytes.empty();
}

RawTerminal::RawTerminal(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd), reset_(exit_reset({})) {
  have_saved_ = tcgetattr(in_fd_, &saved_) == 0;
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

void RawTerminal::set_reset_extras(std::string_view extras) {
  if (extras == extras_) return;
  extras_ = extras;
  reset_ = exit_reset(extras_);
  set_crash_reset(reset_);
}

// TCSANOW throughout: flushing here would throw typed keys away, and with no job
// control a burst of Ctrl+Z would come and go between cooked and raw mode.
void RawTerminal::enter() {
  if (entered_) return;
  entered_ = true;
  install_signal_handlers(saved_, out_fd_);
  set_crash_reset(reset_);
  if (have_saved_) tcsetattr(in_fd_, TCSANOW, &raw_);
  write_all(out_fd_, enter_sequence());
}

void RawTerminal::leave() {
  if (!entered_) return;
  entered_ = false;
  write_within(out_fd_, reset_, kResetWaitMs);
  // Putting the modes back must not stop the program when the shell has taken
  // the terminal already (continued in the background).
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGTTOU, &ignore, &old);
  if (have_saved_) tcsetattr(in_fd_, TCSANOW, &saved_);
  sigaction(SIGTTOU, &old, nullptr);
  remove_signal_handlers();
}

void RawTerminal::reapply() {
  if (have_saved_) tcsetattr(in_fd_, TCSANOW, &raw_);
}

}  // namespace vesk::term
