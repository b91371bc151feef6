// What the terminal front end decides, as a state machine with no I/O and no
// clock: it is told the bytes read, the time that passed, the signals and the
// terminal's size, and answers with the bytes to write, how long to wait, and
// a key for the program, the end of a pause, a stop, or an exit. The host
// (terminal_host) is the small loop around it that polls, reads and writes.
#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "host/terminal/charset.h"
#include "host/terminal/graphics_caps.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/painter.h"
#include "host/terminal/row_fit.h"
#include "host/terminal/signals.h"
#include "host/terminal/size_notice.h"

namespace vesk::term {

// How long the graphics screen waits, counted from start-up, for the answer to the
// graphics query before settling for character cells.
inline constexpr int kProbeWaitMs = 500;
// Ctrl+C at the too-small notice ends the program with the break key's status.
inline constexpr int kBreakStatus = 0;
// Keys typed at a notice that lasted less than this (a window being dragged)
// count once the screen is back; at a notice shown longer nobody meant them
// for the hidden screen, and they are dropped.
inline constexpr int kNoticeSettleMs = 500;

struct GraphicsChoice {
  std::optional<GraphicsOutput> forced;
  bool auto_means_cells = false;  // inside tmux or screen, or on the Linux console
  // Pixels may be shown: the cell size is asked for at the start and after a resize.
  bool asks_cell_size() const { return probes() || (forced && *forced != GraphicsOutput::Cells); }
  // The graphics query goes out at the start.
  bool probes() const { return !forced && !auto_means_cells; }
};

struct SessionSetup {
  GraphicsChoice graphics;
  EncodeMode mode;
  bool cp437_font = false;  // the Linux console
  Charset charset = Charset::Utf8;
  InputEncoding input = InputEncoding::Utf8;  // how typed characters beyond ASCII come
  TermSize size;
  bool stop_possible = true;  // job control: Ctrl+Z stops the program
};

struct Step {
  std::string out;          // to write first
  int wait_ms = -1;         // then wait this long at most for input or a signal (-1: no limit)
  std::optional<Key> key;   // the key the program waits for
  bool pause_over = false;  // the pause the program asked for has passed
  bool suspend = false;     // give the terminal back, stop, take it again, then resumed()
  std::optional<int> exit;  // end the program with this status
};

class TerminalSession {
 public:
  explicit TerminalSession(const SessionSetup& setup);

  // The queries sent once the terminal is taken, and the modes set after them.
  std::string start();

  // What the program waits for: a key, or a pause of `ms` milliseconds.
  void want_key();
  void want_pause(int ms);
  // What to do now, for the console as it is.
  Step next(const Console& con);

  void input(std::string_view bytes);
  void elapse(int ms);
  // `size` is the terminal's size when the flags say it was resized or resumed.
  void signals(const SignalFlags& flags, TermSize size);
  // After a stop, or SIGCONT: the terminal was taken again at `size`.
  void resumed(TermSize size);
  // Forgets the keys typed ahead (answers from the terminal still count).
  void discard_typeahead();

  // What the way out must undo beyond the basics, for the reset.
  std::string reset_extras() const;

  GraphicsOutput graphics() const { return painter_.graphics(); }
  bool notice_shown() const { return notice_; }
  // The terminal is too small for any screen: it shows the notice.
  bool notice_now() const { return size_.cols < kCols || size_.rows < kMinRows; }

 private:
  enum class Want : uint8_t { Nothing, Key, Pause };

  SessionSetup setup_;
  Painter painter_;
  KeyDecoder decoder_;
  GraphicsProbe probe_;
  bool graphics_decided_ = false;
  int now_ms_ = 0;
  Want want_ = Want::Nothing;
  int pause_until_ms_ = 0;
  bool paint_due_ = false;
  bool notice_ = false;
  bool stop_asked_ = false;
  int terminate_ = 0;
  bool break_at_notice_ = false;
  int notice_since_ms_ = 0;
  std::deque<Key> held_;  // typed while the notice was up
  std::deque<Key> queued_;
  std::string pending_;  // bytes to write before the next frame
  TermSize size_;
  std::optional<TermSize> asked_from_;  // the size before the first resize request
  int resize_asked_for_rows_ = 0;
  std::optional<int> cursor_style_;          // the terminal's answer to the cursor style query
  std::optional<std::string> cursor_color_;  // and to the cursor colour query ("rgb:...")
  // The terminal's answers to the mode queries (DECRQM: 0 unknown to it, 1 or 3
  // set, 2 or 4 reset), by mode; -1 until it answers.
  std::array<int, 5> modes_found_{-1, -1, -1, -1, -1};
  bool mouse_on_ = false;  // wheel reports on, where the terminal ignores alternate scroll

  void drain_events();
  void set_size(TermSize size);
  void take_answer(const InputEvent& ev);
  void invalidate();
  void requery_cell_size();
  std::string modes_on() const;
  void take_mode_report(std::string_view text);
  bool waiting_for_probe(const Console& con) const;
  void paint(const Console& con);
  int wait_ms() const;
};

// A palette answer ("4;12;rgb:ffff/0000/8080") as its entry and 0xRRGGBB.
struct PaletteEntry {
  int index = 0;
  uint32_t rgb = 0;
};
std::optional<PaletteEntry> parse_palette_reply(std::string_view text);

// The colour in a cursor colour answer ("12;rgb:0000/0000/0000"); nullopt for anything else.
std::optional<std::string> parse_cursor_color_reply(std::string_view text);

// The cursor style in a DECRQSS answer ("1$r2 q"); nullopt for anything else.
std::optional<int> parse_cursor_style_reply(std::string_view text);

}  // namespace vesk::term
