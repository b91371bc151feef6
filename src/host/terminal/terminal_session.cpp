// The session's rules: keys are handed out in the order typed, and without a
// frame in between while more are waiting; the graphics screen waits for the
// terminal's graphics answer until kProbeWaitMs after the start; a resize, a
// resume or Ctrl+L repaint everything; keys typed while the too-small notice is
// up wait (and are dropped if it stays up long), and Ctrl+C there ends the program.
#include "host/terminal/terminal_session.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "host/terminal/escapes.h"
#include "host/terminal/raw_terminal.h"

namespace vesk::term {
namespace {

EncodeMode first_mode(EncodeMode mode) {
  // Until the terminal tells its cursor style, leave it alone where possible.
  mode.keep_own_shape = true;
  return mode;
}

// The modes changed while the program runs, each asked about first: no wheel
// as arrow keys, pasted text marked, Alt sending ESC. The mouse modes come on
// only where the terminal ignores alternate scroll (see take_mode_report).
struct ModeUse {
  int mode;
  bool on;
};
constexpr std::array<ModeUse, 5> kModes{{{esc::kAltScrollMode, false},
                                         {esc::kBracketedPasteMode, true},
                                         {esc::kMetaSendsEscMode, true},
                                         {esc::kMouseButtonsMode, true},
                                         {esc::kMouseSgrMode, true}}};
constexpr size_t kFirstMouseMode = 3;

// DECRQM's answers.
constexpr int kModeUnknown = 0;
bool mode_was_set(int answer) { return answer == 1 || answer == 3; }

int min_wait(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

}  // namespace

std::optional<PaletteEntry> parse_palette_reply(std::string_view text) {
  if (!text.starts_with("4;")) return std::nullopt;
  text.remove_prefix(2);
  const size_t semi = text.find(';');
  if (semi == std::string_view::npos || semi == 0 || semi > 3) return std::nullopt;
  PaletteEntry e;
  for (char c : text.substr(0, semi)) {
    if (c < '0' || c > '9') return std::nullopt;
    e.index = e.index * 10 + (c - '0');
  }
  text.remove_prefix(semi + 1);
  if (e.index > 255 || !text.starts_with("rgb:")) return std::nullopt;
  text.remove_prefix(4);
  // Each of the three is 1 to 4 hex digits, a fraction of the largest such number.
  for (int part = 0; part < 3; ++part) {
    const size_t end = part < 2 ? text.find('/') : text.size();
    if (end == std::string_view::npos || end == 0 || end > 4) return std::nullopt;
    unsigned value = 0;
    for (char c : text.substr(0, end)) {
      const int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
      if (d < 0) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(d);
    }
    const unsigned largest = (1u << (4 * end)) - 1;
    e.rgb = (e.rgb << 8) | ((value * 255 + largest / 2) / largest);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return e;
}

std::optional<std::string> parse_cursor_color_reply(std::string_view text) {
  constexpr size_t kLongest = 32;  // "rgb:" and three groups of four hex digits, with room
  if (!text.starts_with("12;rgb:") || text.size() > kLongest) return std::nullopt;
  const std::string_view rgb = text.substr(3);
  for (char c : rgb.substr(4))
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '/') return std::nullopt;
  if (std::count(rgb.begin(), rgb.end(), '/') != 2) return std::nullopt;
  return std::string(rgb);
}

std::optional<int> parse_cursor_style_reply(std::string_view text) {
  if (!text.starts_with("1$r") || !text.ends_with(" q")) return std::nullopt;
  const std::string_view digits = text.substr(3, text.size() - 5);
  if (digits.empty() || digits.size() > 2) return std::nullopt;
  int style = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    style = style * 10 + (c - '0');
  }
  return style <= 6 ? std::optional<int>(style) : std::nullopt;
}

void TerminalSession::set_size(TermSize size) {
  const bool was = notice_now();
  size_ = size;
  if (!was && notice_now()) notice_since_ms_ = now_ms_;
  if (was && !notice_now()) {
    if (now_ms_ - notice_since_ms_ < kNoticeSettleMs) queued_.insert(queued_.end(), held_.begin(), held_.end());
    held_.clear();
  }
}

TerminalSession::TerminalSession(const SessionSetup& setup)
    : setup_(setup),
      painter_(first_mode(setup.mode), setup.cp437_font, setup.charset),
      decoder_(setup.input),
      size_(setup.size) {}

std::string TerminalSession::modes_on() const {
  std::string out;
  if (setup_.mode.cursor_shapes) out += esc::cursor_color(esc::kCursorColorOurs);
  for (size_t i = 0; i < kModes.size(); ++i)
    if (i < kFirstMouseMode || mouse_on_) out += esc::mode_set(kModes[i].mode, kModes[i].on);
  return out;
}

// Each mode is asked about before it is changed: a terminal answers in order,
// so the answer tells what it was before the program came.
std::string TerminalSession::start() {
  std::string out;
  // Terminals that print what they do not understand (the Linux console) get no questions.
  if (setup_.mode.cursor_shapes) {
    out += esc::kCursorStyleQuery;
    out += esc::kCursorColorQuery;
    for (const ModeUse& m : kModes) out += esc::mode_query(m.mode);
  }
  out += modes_on();
  // Where the text's colours are palette entries, a sixel picture takes the
  // terminal's colours for them, so that nothing changes colour between screens.
  const bool sixel_possible = setup_.graphics.probes() || setup_.graphics.forced == GraphicsOutput::Sixel;
  if (sixel_possible && palette_index(0, setup_.mode.colors) >= 0) {
    std::vector<int> asked;
    for (int c = 0; c < 16; ++c) {
      const int n = palette_index(c, setup_.mode.colors);
      if (std::find(asked.begin(), asked.end(), n) != asked.end()) continue;
      asked.push_back(n);
      out += esc::palette_query(n);
    }
  }
  if (sixel_possible) out += esc::kGraphicsLimitQuery;
  // The device attributes come last, so their answer ends the graphics wait
  // and the wait for any answer.
  if (setup_.graphics.probes()) {
    out += esc::kGraphicsQuery;
  } else {
    if (setup_.graphics.asks_cell_size()) out += esc::kCellSizeQuery;
    if (setup_.mode.cursor_shapes) out += esc::kDeviceAttributesQuery;
  }
  if (setup_.mode.cursor_shapes || setup_.graphics.probes()) decoder_.await_reply(kReplyQuietMs);
  return out;
}

void TerminalSession::want_key() {
  want_ = Want::Key;
  paint_due_ = true;
}

void TerminalSession::want_pause(int ms) {
  want_ = Want::Pause;
  pause_until_ms_ = now_ms_ + ms;
  paint_due_ = true;
}

void TerminalSession::input(std::string_view bytes) {
  for (char c : bytes) decoder_.feed(static_cast<uint8_t>(c));
  // Keys count for the size the terminal had when they came.
  drain_events();
}

void TerminalSession::elapse(int ms) {
  if (ms <= 0) return;
  now_ms_ += ms;
  decoder_.elapse(ms);
}

void TerminalSession::signals(const SignalFlags& flags, TermSize size) {
  if (flags.terminate != 0) terminate_ = flags.terminate;
  if (flags.stop) stop_asked_ = true;
  if (flags.resumed) resumed(size);
  if (flags.resized) {
    set_size(size);
    requery_cell_size();
    invalidate();
  }
}

void TerminalSession::resumed(TermSize size) {
  pending_ += enter_sequence() + modes_on();
  set_size(size);
  requery_cell_size();
  invalidate();
}

void TerminalSession::discard_typeahead() {
  drain_events();
  queued_.clear();
  held_.clear();
}

void TerminalSession::invalidate() {
  painter_.invalidate();
  paint_due_ = true;
}

// The font may have changed with the window: until the terminal answers again,
// the painter goes by the window size alone.
void TerminalSession::requery_cell_size() {
  if (!setup_.graphics.asks_cell_size()) return;
  painter_.set_cell_size({});
  pending_ += esc::kCellSizeQuery;
  pending_ += esc::kDeviceAttributesQuery;
  decoder_.await_reply(kReplyQuietMs);
}

// "mode;answer". Kitty answers 0 for alternate scroll and sends arrow keys for
// the wheel whatever it is told: there the wheel reports come on instead, to be dropped.
void TerminalSession::take_mode_report(std::string_view text) {
  const size_t semi = text.find(';');
  if (semi == std::string_view::npos || semi + 2 != text.size()) return;
  const char answer = text.back();
  if (answer < '0' || answer > '4') return;
  for (size_t i = 0; i < kModes.size(); ++i) {
    if (text.substr(0, semi) != std::to_string(kModes[i].mode)) continue;
    modes_found_[i] = answer - '0';
    if (kModes[i].mode == esc::kAltScrollMode && modes_found_[i] == kModeUnknown && !mouse_on_) {
      mouse_on_ = true;
      for (size_t m = kFirstMouseMode; m < kModes.size(); ++m) pending_ += esc::mode_set(kModes[m].mode, true);
    }
  }
}

void TerminalSession::drain_events() {
  while (auto ev = decoder_.next()) {
    switch (ev->kind) {
      case InputKind::Key:
        // Keys typed at the notice would act on a screen nobody sees: they wait.
        if (!notice_now()) {
          queued_.push_back(ev->key);
        } else if (ev->key.code == KeyCode::CtrlC || ev->key.code == KeyCode::CtrlBreak) {
          break_at_notice_ = true;
        } else {
          held_.push_back(ev->key);
        }
        break;
      case InputKind::Suspend:
        if (setup_.stop_possible) stop_asked_ = true;
        break;
      case InputKind::Repaint: invalidate(); break;
      default: take_answer(*ev); break;
    }
  }
}

// Answers from the terminal. A graphics answer that came after the graphics
// screen had to settle for cells (a slow link) still counts from the next frame on.
void TerminalSession::take_answer(const InputEvent& ev) {
  bool graphics_answer = false;
  switch (ev.kind) {
    case InputKind::DeviceAttributes:
      note_device_attributes(probe_, ev.text);
      graphics_answer = true;
      break;
    case InputKind::KittyGraphics:
      note_kitty_reply(probe_, ev.text);
      graphics_answer = true;
      break;
    case InputKind::CellSize:
      if (auto cell = parse_cell_size_reply(ev.text)) painter_.set_cell_size(*cell);
      break;
    case InputKind::Setting:
      if (auto style = parse_cursor_style_reply(ev.text)) {
        cursor_style_ = style;
        painter_.set_mode(setup_.mode);
      }
      break;
    case InputKind::ColorReport:
      if (auto color = parse_cursor_color_reply(ev.text)) cursor_color_ = color;
      if (auto entry = parse_palette_reply(ev.text)) {
        std::array<uint32_t, 16> palette = painter_.palette();
        for (int c = 0; c < 16; ++c)
          if (palette_index(c, setup_.mode.colors) == entry->index) palette[static_cast<size_t>(c)] = entry->rgb;
        painter_.set_palette(palette);
        invalidate();
      }
      break;
    case InputKind::ModeReport: take_mode_report(ev.text); break;
    case InputKind::GraphicsLimit:
      if (auto limit = parse_graphics_limit_reply(ev.text)) {
        painter_.set_graphics_limit(*limit);
        invalidate();
      }
      break;
    default: break;
  }
  if (!graphics_answer || !graphics_decided_) return;
  const GraphicsOutput output = choose_graphics(setup_.graphics.forced, setup_.graphics.auto_means_cells, probe_);
  if (output == painter_.graphics()) return;
  painter_.set_graphics(output);
  invalidate();
}

bool TerminalSession::waiting_for_probe(const Console& con) const {
  return !graphics_decided_ && con.mode == ScreenMode::Graphics && setup_.graphics.probes() && !probe_.answered &&
         now_ms_ < kProbeWaitMs;
}

void TerminalSession::paint(const Console& con) {
  if (con.mode == ScreenMode::Graphics && !graphics_decided_) {
    graphics_decided_ = true;
    painter_.set_graphics(choose_graphics(setup_.graphics.forced, setup_.graphics.auto_means_cells, probe_));
  }
  paint_due_ = false;
  const Shown shown = painter_.paint(con, size_);
  notice_ = shown == Shown::Notice;
  pending_ += painter_.take_output();
  // Not all of it fits: ask once per screen size for a bigger window.
  if (shown != Shown::Whole && resize_asked_for_rows_ != con.rows()) {
    resize_asked_for_rows_ = con.rows();
    if (!asked_from_) asked_from_ = size_;
    pending_ += esc::resize_window(std::max(con.rows(), size_.rows), std::max(kCols, size_.cols));
  }
}

Step TerminalSession::next(const Console& con) {
  Step s;
  drain_events();
  if (terminate_ != 0) {
    s.exit = 128 + terminate_;
  } else if (break_at_notice_) {
    s.exit = kBreakStatus;
  } else if (stop_asked_) {
    stop_asked_ = false;
    s.suspend = true;
  } else if (want_ == Want::Key && !queued_.empty()) {
    s.key = queued_.front();
    queued_.pop_front();
    want_ = Want::Nothing;
  } else {
    const bool probe_wait = waiting_for_probe(con);
    if (paint_due_ && !probe_wait) paint(con);
    if (want_ == Want::Pause && !paint_due_ && now_ms_ >= pause_until_ms_) {
      s.pause_over = true;
      want_ = Want::Nothing;
    } else {
      s.wait_ms = decoder_.ms_until_timeout();
      if (probe_wait) s.wait_ms = min_wait(s.wait_ms, kProbeWaitMs - now_ms_);
      if (want_ == Want::Pause) s.wait_ms = min_wait(s.wait_ms, std::max(0, pause_until_ms_ - now_ms_));
    }
  }
  s.out = std::exchange(pending_, {});
  return s;
}

std::string TerminalSession::reset_extras() const {
  std::string s;
  if (setup_.graphics.forced == GraphicsOutput::Kitty || setup_.graphics.probes()) s += esc::kKittyDeleteAll;
  if (cursor_style_) {
    s += esc::cursor_style(*cursor_style_);
  } else if (setup_.mode.cursor_shapes && painter_.cursor_shape_changed()) {
    s += esc::kCursorShapeDefault;
  }
  if (cursor_color_) {
    s += esc::cursor_color(*cursor_color_);
  } else if (setup_.mode.cursor_shapes) {
    s += esc::kCursorColorReset;
  }
  // Each mode as it was found; one the terminal did not answer for is turned
  // off, its usual state, and one it does not know is left alone.
  for (size_t i = 0; i < kModes.size(); ++i) {
    if (i >= kFirstMouseMode && !mouse_on_) continue;
    if (modes_found_[i] == kModeUnknown) continue;
    s += esc::mode_set(kModes[i].mode, mode_was_set(modes_found_[i]));
  }
  if (asked_from_ && (asked_from_->rows != size_.rows || asked_from_->cols != size_.cols))
    s += esc::resize_window(asked_from_->rows, asked_from_->cols);
  return s;
}

}  // namespace vesk::term
