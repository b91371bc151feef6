// The Host the program runs against in a terminal: keys from the decoder (kept in
// order, so type-ahead works), a repaint before every wait, the bell, and the
// reactions to signals, Ctrl+Z, Ctrl+L and resizing.
#pragma once

#include <chrono>
#include <deque>
#include <optional>

#include "console/host.h"
#include "host/terminal/graphics_caps.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/painter.h"
#include "host/terminal/raw_terminal.h"

namespace vesk::term {

// Exit status when the terminal's input ends (closed window, hang-up without signal).
inline constexpr int kInputEndedStatus = 1;
// How long the graphics screen waits, counted from start-up, for the answer to the
// graphics query before settling for character cells.
inline constexpr int kProbeWaitMs = 500;

struct GraphicsChoice {
  std::optional<GraphicsOutput> forced;
  bool auto_means_cells = false;  // inside tmux or screen, or on the Linux console
  bool probe_sent = false;
  // Pixels may be shown: the cell size is asked for again after a resize.
  bool asks_cell_size() const { return probe_sent || (forced && *forced != GraphicsOutput::Cells); }
};

class TerminalHost final : public Host {
 public:
  TerminalHost(int in_fd, RawTerminal& raw, Painter& painter, GraphicsChoice graphics);

  Key read_key(const Console& con) override;
  void discard_typeahead() override;
  void pause_ms(int ms) override;
  void beep() override;
  void check_interrupt() override { handle_signals(); }

  // Shows the console now (the pause of a fatal stop wants its message seen).
  void set_console(const Console* con) { con_ = con; }

 private:
  int in_fd_;
  RawTerminal& raw_;
  Painter& painter_;
  GraphicsChoice choice_;
  GraphicsProbe probe_;
  bool graphics_decided_ = false;
  std::chrono::steady_clock::time_point started_;
  KeyDecoder decoder_;
  std::deque<Key> queued_;
  const Console* con_ = nullptr;
  TermSize size_;
  int resize_asked_for_rows_ = 0;
  bool needs_paint_ = true;

  // Waits up to timeout_ms (-1: forever) for input or a signal and handles it.
  void pump(int timeout_ms);
  void handle_signals();
  void suspend();
  void resumed();
  void drain_events();
  void late_answer();
  std::optional<Key> take_key();
  void repaint(const Console& con);
  void decide_graphics(const Console& con);
  void query_size();
  void requery_cell_size();
};

}  // namespace vesk::term
