// One picture of the terminal as cells: what a frame should show, and what the
// terminal is known to show (the shadow). Plain data; the console is turned into
// a frame elsewhere (screen_frame), and frames are turned into bytes by the encoder.
#pragma once

#include <array>
#include <cstdint>

#include "console/console.h"
#include "host/terminal/color_mode.h"

namespace vesk::term {

struct ScreenCell {
  char32_t ch = U' ';
  Pen pen;
  friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

enum class CursorShape : uint8_t { Underline, Block };

struct Frame {
  int rows = kTextRows;
  std::array<ScreenCell, kCols * kGraphicsRows> cells{};
  bool cursor_visible = false;
  int cursor_row = 1;  // 1-based, always within the frame
  int cursor_col = 1;
  CursorShape cursor_shape = CursorShape::Underline;
  // The colours the next typed character will be written in: a big frame leaves
  // the terminal's pen there, so typing then needs no colour change.
  Pen typing_pen;

  ScreenCell& at(int row, int col) { return cells[(row - 1) * kCols + (col - 1)]; }
  const ScreenCell& at(int row, int col) const { return cells[(row - 1) * kCols + (col - 1)]; }
};

// What the terminal shows and where its cursor and pen are after the last frame.
// `known` false means nothing can be assumed (start, resize, resume, Ctrl+L).
struct TermState {
  bool known = false;
  Frame shown;
  Pen pen;
  int row = 0;  // the terminal cursor; 0 when unknown (e.g. pending wrap after column 80)
  int col = 0;
  bool cursor_on = false;
  CursorShape shape = CursorShape::Underline;
};

}  // namespace vesk::term
