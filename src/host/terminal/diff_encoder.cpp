// The shadow diff: only runs of changed cells are sent, the cursor is moved only
// where a run starts, and colours are sent only when they differ from the pen the
// terminal already has.
#include "host/terminal/diff_encoder.h"
#include "host/terminal/escapes.h"

#include "console/cp437.h"
#include "host/terminal/charset.h"

namespace vesk::term {
namespace {

// Unchanged cells up to this many between two changed ones are rewritten rather
// than jumped over: a cursor move costs about as much.
constexpr int kMaxGap = 4;

class Writer {
 public:
  Writer(TermState& st, EncodeMode mode) : st_(st), mode_(mode) {}
  std::string out;

  void move_to(int row, int col) {
    if (st_.row == row && st_.col == col) return;
    if (st_.row == row && st_.col > 0 && col > st_.col) {
      out += esc::cursor_right(col - st_.col);
    } else if (st_.row == row && st_.col > 0 && col < st_.col && st_.col - col < 10) {
      // Back along the row, as after the character left of the cursor changed.
      out += esc::cursor_left(st_.col - col);
    } else {
      out += esc::cursor_to(row, col);
    }
    st_.row = row;
    st_.col = col;
  }

  void put(const ScreenCell& cell) {
    set_pen(cell.pen);
    const bool dec = is_dec_graphic(cell.ch);
    if (dec != dec_graphics_) {
      out += dec ? esc::kDecGraphicsOn : esc::kDecGraphicsOff;
      dec_graphics_ = dec;
    }
    if (dec) {
      out += static_cast<char>(cell.ch - kDecGraphicsBase);
    } else {
      append_utf8(out, cell.ch);
    }
    // After column 80 the terminal waits to wrap; never rely on where that leaves it.
    if (++st_.col > kCols) st_.row = st_.col = 0;
  }

  // Every frame ends with ASCII as the character set.
  void end_dec_graphics() {
    if (dec_graphics_) out += esc::kDecGraphicsOff;
    dec_graphics_ = false;
  }
  void set_pen_known(bool known) { pen_known_ = known; }
  void set_pen(Pen pen) {
    if (pen_known_ && pen == st_.pen) return;
    out += sgr_for(pen, mode_.colors);
    st_.pen = pen;
    pen_known_ = true;
  }

 private:
  TermState& st_;
  EncodeMode mode_;
  bool pen_known_ = false;
  bool dec_graphics_ = false;
};

int count_changes(const TermState& shadow, const Frame& next) {
  int n = 0;
  for (int i = 0; i < next.rows * kCols; ++i) n += shadow.shown.cells[i] != next.cells[i];
  return n;
}

void draw_row(Writer& w, const Frame& next, const Frame* shown, int row) {
  auto changed = [&](int col) { return shown == nullptr || shown->at(row, col) != next.at(row, col); };
  int col = 1;
  while (col <= kCols) {
    if (!changed(col)) {
      ++col;
      continue;
    }
    int end = col;  // last changed column of this run
    for (int c = col + 1; c <= kCols && c - end <= kMaxGap + 1; ++c)
      if (changed(c)) end = c;
    w.move_to(row, col);
    for (int c = col; c <= end; ++c) w.put(next.at(row, c));
    col = end + 1;
  }
}

}  // namespace

Encoded encode(const TermState& shadow, const Frame& next, EncodeMode mode) {
  Encoded result;
  result.state = shadow;
  TermState& st = result.state;
  Writer w(st, mode);
  w.set_pen_known(shadow.known);

  const bool full = !shadow.known || shadow.shown.rows != next.rows;
  const int changes = full ? next.rows * kCols : count_changes(shadow, next);
  const bool big = changes > kBigFrameCells;
  if (big) {
    w.out += esc::kSyncBegin;
    if (!shadow.known || shadow.cursor_on) w.out += esc::kCursorHide;
    st.cursor_on = false;
  }
  if (full) {
    w.out += esc::kSgrReset;
    w.out += esc::kHome;
    w.out += esc::kClearScreen;
    st.pen = Pen{7, 0, false};
    w.set_pen_known(false);
    st.row = st.col = 1;
  }
  if (changes > 0)
    for (int row = 1; row <= next.rows; ++row) draw_row(w, next, full ? nullptr : &shadow.shown, row);

  w.end_dec_graphics();
  if (next.cursor_visible) {
    if (big) w.set_pen(next.typing_pen);
    w.move_to(next.cursor_row, next.cursor_col);
    const bool shape_due = mode.keep_own_shape
                               ? st.shape != next.cursor_shape
                               : !shadow.known || st.shape != next.cursor_shape || !shadow.cursor_on;
    if (mode.cursor_shapes && shape_due) {
      const std::string_view underline = mode.keep_own_shape ? esc::kCursorShapeDefault : esc::kCursorUnderline;
      w.out += next.cursor_shape == CursorShape::Block ? esc::kCursorBlock : underline;
    }
    st.shape = next.cursor_shape;
    if (!st.cursor_on || !shadow.known) w.out += esc::kCursorShow;
    st.cursor_on = true;
  } else if (st.cursor_on || !shadow.known) {
    w.out += esc::kCursorHide;
    st.cursor_on = false;
  }
  if (big) w.out += esc::kSyncEnd;

  st.known = true;
  st.shown = next;
  result.bytes = std::move(w.out);
  return result;
}

}  // namespace vesk::term
