// An in-memory terminal (libvterm) for replaying what the terminal front end
// writes, so tests can compare what a terminal would show with what was meant.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace vesk::testing
