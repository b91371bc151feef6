// Console text cells to frame cells: CP437 to Unicode, the attribute byte to a pen,
// and the read_line cursor (column 81 shows in column 80).
#include "host/terminal/screen_frame.h"

#include <algorithm>

#include "console/cp437.h"

namespace vesk::term {

Frame text_frame(const Console& con) {
  Frame f;
  f.rows = kTextRows;
  for (int row = 1; row <= kTextRows; ++row)
    for (int col = 1; col <= kCols; ++col) {
      const Cell c = con.at(row, col);
      f.at(row, col) = ScreenCell{kCp437ToUnicode[c.glyph], Pen{cell_fg(c), cell_bg(c), cell_blink(c)}};
    }
  f.cursor_visible = con.cursor_visible;
  f.cursor_row = std::clamp(con.row, 1, kTextRows);
  f.cursor_col = std::clamp(con.col, 1, kCols);
  f.cursor_shape = con.insert_mode ? CursorShape::Block : CursorShape::Underline;
  f.typing_pen = Pen{static_cast<uint8_t>(con.fg & 15), static_cast<uint8_t>(con.bg & 7), con.fg >= 16};
  return f;
}

}  // namespace vesk::term
