// The input loop: poll the terminal and the signal pipe, feed the decoder with the
// bytes and the time that passed, and act on what comes out.
#include "host/terminal/terminal_host.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/terminal/escapes.h"
#include "host/terminal/signals.h"
#include "host/terminal/size_notice.h"

namespace vesk::term {
namespace {

using Clock = std::chrono::steady_clock;

int ms_since(Clock::time_point t) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

}  // namespace

TerminalHost::TerminalHost(int in_fd, RawTerminal& raw, Painter& painter, GraphicsChoice graphics)
    : in_fd_(in_fd), raw_(raw), painter_(painter), choice_(graphics), started_(Clock::now()) {
  query_size();
}

void TerminalHost::query_size() {
  winsize ws{};
  // A serial line may not know its size (0 x 0): then take it to be big enough.
  if (ioctl(raw_.out_fd(), TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    size_ = TermSize{ws.ws_row, ws.ws_col, ws.ws_xpixel, ws.ws_ypixel};
  } else {
    size_ = TermSize{kGraphicsRows, kCols, 0, 0};
  }
}

// The font may have changed with the window: until the terminal answers again,
// the painter goes by the window size alone.
void TerminalHost::requery_cell_size() {
  if (!choice_.asks_cell_size()) return;
  painter_.set_cell_size({});
  write_all(raw_.out_fd(), esc::kCellSizeQuery);
}

void TerminalHost::pump(int timeout_ms) {
  handle_signals();
  const int esc_wait = decoder_.ms_until_timeout();
  if (esc_wait >= 0 && (timeout_ms < 0 || esc_wait < timeout_ms)) timeout_ms = esc_wait;
  pollfd fds[2] = {{in_fd_, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
  const auto before = Clock::now();
  const int n = poll(fds, 2, timeout_ms);
  decoder_.elapse(ms_since(before));
  if (n < 0 && errno != EINTR) throw ProgramExit{kInputEndedStatus};
  if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    unsigned char buf[4096];
    const ssize_t got = read(in_fd_, buf, sizeof buf);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) throw ProgramExit{kInputEndedStatus};
    for (ssize_t i = 0; i < got; ++i) decoder_.feed(buf[i]);
  }
  handle_signals();
}

void TerminalHost::handle_signals() {
  const SignalFlags f = take_signal_flags();
  if (f.terminate != 0) throw ProgramExit{128 + f.terminate};
  if (f.stop) suspend();
  if (f.resumed) resumed();
  if (f.resized) {
    query_size();
    requery_cell_size();
    painter_.invalidate();
    needs_paint_ = true;
  }
}

void TerminalHost::suspend() {
  raw_.leave();
  stop_self();
  raw_.enter();
  resumed();
}

void TerminalHost::resumed() {
  raw_.reapply();
  write_all(raw_.out_fd(), std::string(esc::kAltScreenOn) + std::string(esc::kCursorHide));
  query_size();
  requery_cell_size();
  painter_.invalidate();
  needs_paint_ = true;
}

// Moves decoded events into the key queue; device answers and control keys are
// handled here and never reach the program.
void TerminalHost::drain_events() {
  while (auto ev = decoder_.next()) {
    switch (ev->kind) {
      case InputKind::Key: queued_.push_back(ev->key); break;
      case InputKind::Suspend: suspend(); break;
      case InputKind::Repaint:
        painter_.invalidate();
        needs_paint_ = true;
        break;
      case InputKind::DeviceAttributes:
        note_device_attributes(probe_, ev->text);
        late_answer();
        break;
      case InputKind::CellSize:
        if (auto cell = parse_cell_size_reply(ev->text)) painter_.set_cell_size(*cell);
        break;
      case InputKind::KittyGraphics:
        note_kitty_reply(probe_, ev->text);
        late_answer();
        break;
    }
  }
}

// An answer that came after the graphics screen had to settle for cells (a slow
// link) still counts from the next frame on.
void TerminalHost::late_answer() {
  if (!graphics_decided_) return;
  const GraphicsOutput output = choose_graphics(choice_.forced, choice_.auto_means_cells, probe_);
  if (output == painter_.graphics()) return;
  painter_.set_graphics(output);
  painter_.invalidate();
  needs_paint_ = true;
}

std::optional<Key> TerminalHost::take_key() {
  drain_events();
  if (queued_.empty()) return std::nullopt;
  const Key k = queued_.front();
  queued_.pop_front();
  return k;
}

void TerminalHost::decide_graphics(const Console& con) {
  if (graphics_decided_ || con.mode != ScreenMode::Graphics) return;
  // Keys typed meanwhile stay queued in the decoder.
  while (choice_.probe_sent && !probe_.answered && ms_since(started_) < kProbeWaitMs) {
    pump(kProbeWaitMs - ms_since(started_));
    drain_events();
  }
  graphics_decided_ = true;
  painter_.set_graphics(choose_graphics(choice_.forced, choice_.auto_means_cells, probe_));
}

void TerminalHost::repaint(const Console& con) {
  decide_graphics(con);
  needs_paint_ = false;
  if (painter_.paint(con, size_)) return;
  if (painter_.gone()) throw ProgramExit{kInputEndedStatus};
  // Too small: ask once per screen size for a bigger window, and look again.
  if (resize_asked_for_rows_ == con.rows()) return;
  resize_asked_for_rows_ = con.rows();
  write_all(raw_.out_fd(), esc::resize_window(std::max(con.rows(), size_.rows), std::max(kCols, size_.cols)));
  const auto asked = Clock::now();
  while (ms_since(asked) < 200 && !needs_paint_) pump(200 - ms_since(asked));
  query_size();
  painter_.paint(con, size_);
}

Key TerminalHost::read_key(const Console& con) {
  con_ = &con;
  // Keys typed ahead are handed out without painting each step in between.
  if (auto k = take_key()) return *k;
  repaint(con);
  for (;;) {
    pump(-1);
    if (auto k = take_key()) return *k;
    if (needs_paint_) repaint(con);
  }
}

void TerminalHost::discard_typeahead() {
  pollfd fd{in_fd_, POLLIN, 0};
  unsigned char buf[4096];
  while (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) {
    const ssize_t got = read(in_fd_, buf, sizeof buf);
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) decoder_.feed(buf[i]);
  }
  drain_events();
  queued_.clear();
}

void TerminalHost::pause_ms(int ms) {
  if (con_ != nullptr) repaint(*con_);
  const auto start = Clock::now();
  while (ms_since(start) < ms) pump(ms - ms_since(start));
}

void TerminalHost::beep() { write_all(raw_.out_fd(), esc::kBell); }

}  // namespace vesk::term
