// The input loop: write what the session says, wait as long as it says for input
// or a signal, and tell it what came and how much time passed.
#include "host/terminal/terminal_host.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "host/terminal/escapes.h"
#include "host/terminal/signals.h"

namespace vesk::term {
namespace {

using Clock = std::chrono::steady_clock;

// How soon after a resume the program looks again whether it has the terminal.
constexpr int kForegroundRecheckMs = 100;

int ms_since(Clock::time_point t) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

}  // namespace

TermSize terminal_size(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    return TermSize{ws.ws_row, ws.ws_col, ws.ws_xpixel, ws.ws_ypixel};
  return TermSize{kGraphicsRows, kCols, 0, 0};
}

TerminalHost::TerminalHost(int in_fd, RawTerminal& raw, TerminalSession& session)
    : in_fd_(in_fd), raw_(raw), session_(session) {}

void TerminalHost::write_out(std::string_view bytes) {
  switch (write_all(raw_.out_fd(), bytes)) {
    case WriteResult::Done: return;
    case WriteResult::Interrupted: throw ProgramExit{128 + terminate_pending()};
    case WriteResult::Gone: throw ProgramExit{kInputEndedStatus};
  }
}

std::string TerminalHost::read_input() {
  char buf[4096];
  const ssize_t got = read(in_fd_, buf, sizeof buf);
  if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) throw ProgramExit{kInputEndedStatus};
  return got > 0 ? std::string(buf, static_cast<size_t>(got)) : std::string();
}

void TerminalHost::wait(int timeout_ms) {
  pollfd fds[2] = {{in_fd_, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
  const auto before = Clock::now();
  // A signal whose wake-up the output path already took must not wait for a key.
  if (signal_pending()) timeout_ms = 0;
  if (recheck_foreground_ && (timeout_ms < 0 || timeout_ms > kForegroundRecheckMs))
    timeout_ms = kForegroundRecheckMs;
  const int n = poll(fds, 2, timeout_ms);
  session_.elapse(ms_since(before));
  if (n < 0 && errno != EINTR) throw ProgramExit{kInputEndedStatus};
  const std::string typed = n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) ? read_input() : "";
  // A resize reported by the time the keys are read happened before they were
  // typed: it counts first.
  const SignalFlags f = take_signal_flags();
  if (f.resumed) raw_.reapply();
  if (f.resumed || recheck_foreground_) {
    // Continued in the background (kill -CONT, or the shell took the terminal
    // back just after): give it up and stop until fg.
    recheck_foreground_ = f.resumed;
    if (stop_possible() && !in_foreground(in_fd_)) suspend();
  }
  if (f.terminate != 0 || f.resized || f.stop || f.resumed) session_.signals(f, terminal_size(raw_.out_fd()));
  if (!typed.empty()) session_.input(typed);
}

// Continued in the background (bg, or kill -CONT), the program stops again
// until the shell gives it the terminal (fg).
void TerminalHost::suspend() {
  raw_.leave();
  do {
    stop_self();
  } while (stop_possible() && !in_foreground(in_fd_));
  raw_.enter();
  recheck_foreground_ = true;
  session_.resumed(terminal_size(raw_.out_fd()));
}

bool TerminalHost::carry_out(const Step& s) {
  write_out(s.out);
  raw_.set_reset_extras(session_.reset_extras());
  if (s.exit) throw ProgramExit{*s.exit};
  if (s.suspend) {
    suspend();
    return false;
  }
  if (s.key || s.pause_over) return true;
  wait(s.wait_ms);
  return false;
}

Key TerminalHost::read_key(const Console& con) {
  session_.want_key();
  for (;;) {
    const Step s = session_.next(con);
    if (carry_out(s)) return *s.key;
  }
}

void TerminalHost::discard_typeahead(const Console&) {
  pollfd fd{in_fd_, POLLIN, 0};
  while (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) session_.input(read_input());
  session_.discard_typeahead();
}

void TerminalHost::pause_ms(const Console& con, int ms) {
  session_.want_pause(ms);
  while (!carry_out(session_.next(con))) {
  }
}

void TerminalHost::check_interrupt(const Console&) {
  if (const int sig = terminate_pending(); sig != 0) throw ProgramExit{128 + sig};
}

void TerminalHost::beep(const Console&) { write_out(esc::kBell); }

}  // namespace vesk::term
