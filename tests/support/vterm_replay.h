// An in-memory terminal (libvterm) for replaying what the terminal front end
// writes, so tests can compare what a terminal would show with what was meant.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/graphics.h"
#include "host/terminal/color_mode.h"
#include "host/terminal/frame.h"
#include "host/terminal/screen_frame.h"

// The fuzz targets use the comparisons as checks, which are not the code under
// test: they are left out of the coverage that guides the fuzzer.
#if defined(__clang__)
#define VESK_CHECK_UNTRACED __attribute__((no_sanitize("coverage")))
#else
#define VESK_CHECK_UNTRACED
#endif

namespace vesk::testing {

struct ShownCell {
  char32_t ch = U' ';
  uint32_t fg_rgb = 0;
  uint32_t bg_rgb = 0;
  int fg_index = -1;  // the palette index when the colour was given as one
  int bg_index = -1;
  bool reverse = false;
  bool bold = false;
  bool blink = false;
};

class VtermScreen {
 public:
  VtermScreen(int rows, int cols) : vt_(vterm_new(rows, cols)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    callbacks_.settermprop = &VtermScreen::on_prop;
    callbacks_.bell = &VtermScreen::on_bell;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~VtermScreen() { vterm_free(vt_); }
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // Row and column counted from 1.
  ShownCell cell(int row, int col) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
    ShownCell out;
    out.ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
    out.fg_index = VTERM_COLOR_IS_INDEXED(&c.fg) ? c.fg.indexed.idx : -1;
    out.bg_index = VTERM_COLOR_IS_INDEXED(&c.bg) ? c.bg.indexed.idx : -1;
    vterm_screen_convert_color_to_rgb(screen_, &c.fg);
    vterm_screen_convert_color_to_rgb(screen_, &c.bg);
    out.fg_rgb = (uint32_t{c.fg.rgb.red} << 16) | (uint32_t{c.fg.rgb.green} << 8) | c.fg.rgb.blue;
    out.bg_rgb = (uint32_t{c.bg.rgb.red} << 16) | (uint32_t{c.bg.rgb.green} << 8) | c.bg.rgb.blue;
    out.reverse = c.attrs.reverse;
    out.bold = c.attrs.bold;
    out.blink = c.attrs.blink;
    return out;
  }

  // Counted from 1.
  int cursor_row() const { return cursor().row + 1; }
  int cursor_col() const { return cursor().col + 1; }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }
  int bells() const { return bells_; }
  bool alternate_screen() const { return altscreen_; }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  int bells_ = 0;
  bool altscreen_ = false;

  VTermPos cursor() const {
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p;
  }
  static int on_prop(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = val->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape_ = val->number;
    if (prop == VTERM_PROP_ALTSCREEN) self->altscreen_ = val->boolean;
    return 1;
  }
  static int on_bell(void* user) {
    ++static_cast<VtermScreen*>(user)->bells_;
    return 1;
  }
};

// How a blank cell is compared. A terminal in between (tmux) may keep no
// foreground or blink for blanks that were erased rather than written.
enum class Blanks : uint8_t { Exact, BackgroundOnly };

// Whether the emulator shows `want` in a cell: the character, the blink, and
// the colours as `mode` sends them (TrueColor: the palette's exact RGB; Ansi256
// and Ansi16: the colour numbers; Mono: none).
VESK_CHECK_UNTRACED inline bool shows_cell(const ShownCell& got, const term::ScreenCell& want,
                                           term::ColorMode mode, Blanks blanks = Blanks::Exact) {
  const bool fg_counts = want.ch != U' ' || blanks == Blanks::Exact;
  if (got.ch != want.ch || (fg_counts && got.blink != want.pen.blink)) return false;
  const int fg = want.pen.fg;
  const int bg = want.pen.bg;
  switch (mode) {
    case term::ColorMode::TrueColor:
      return (!fg_counts || got.fg_rgb == kPalette[fg]) && got.bg_rgb == kPalette[bg];
    case term::ColorMode::Ansi256:
      return (!fg_counts || got.fg_index == term::nearest_256(fg)) && got.bg_index == term::nearest_256(bg);
    case term::ColorMode::Ansi16:
      return (!fg_counts || got.fg_index == term::pc_to_ansi(fg) + (fg >= 8 ? 8 : 0)) &&
             got.bg_index == term::pc_to_ansi(bg) + (bg >= 8 ? 8 : 0);
    case term::ColorMode::Mono: break;
  }
  return true;
}

// The cells of `want` the emulator shows otherwise, each described, at most
// `limit` of them (the count goes on past it); 0 when it shows the frame.
VESK_CHECK_UNTRACED inline int cells_shown_otherwise(const VtermScreen& vt, const term::Frame& want,
                                                     term::ColorMode mode, Blanks blanks = Blanks::Exact,
                                                     std::string* described = nullptr, int limit = 5) {
  int count = 0;
  for (int row = 1; row <= want.rows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      const term::ScreenCell& w = want.at(row, col);
      const ShownCell got = vt.cell(row, col);
      if (shows_cell(got, w, mode, blanks)) continue;
      if (described != nullptr && count < limit) {
        std::ostringstream line;
        line << "cell " << row << "," << col << ": want U+" << std::hex << uint32_t(w.ch) << std::dec << " fg "
             << int(w.pen.fg) << " bg " << int(w.pen.bg) << (w.pen.blink ? " blink" : "") << ", shows U+"
             << std::hex << uint32_t(got.ch) << " fg " << got.fg_rgb << "/" << std::dec << got.fg_index << " bg "
             << std::hex << got.bg_rgb << "/" << std::dec << got.bg_index << (got.blink ? " blink" : "") << "\n";
        *described += line.str();
      }
      ++count;
    }
  }
  return count;
}

// Whether the cursor is shown only when the frame shows it, and then where the
// frame puts it.
VESK_CHECK_UNTRACED inline bool cursor_as_in(const VtermScreen& vt, const term::Frame& want) {
  if (vt.cursor_visible() != want.cursor_visible) return false;
  return !want.cursor_visible || (vt.cursor_row() == want.cursor_row && vt.cursor_col() == want.cursor_col);
}

// "" when the emulator shows the frame's cells; else how many it shows
// otherwise, and the first few (for EXPECT_EQ(frame_differences(...), "")).
inline std::string frame_differences(const VtermScreen& vt, const term::Frame& want, term::ColorMode mode,
                                     Blanks blanks = Blanks::Exact) {
  std::string described;
  const int count = cells_shown_otherwise(vt, want, mode, blanks, &described);
  return count == 0 ? "" : std::to_string(count) + " cells shown otherwise:\n" + described;
}

// The same for the console's text screen, in its exact colours.
inline std::string text_screen_differences(const VtermScreen& vt, const Console& con,
                                           Blanks blanks = Blanks::Exact) {
  return frame_differences(vt, term::text_frame(con), term::ColorMode::TrueColor, blanks);
}

}  // namespace vesk::testing
