// The shadow diff: only changed cells are sent, blanks are erased where that is
// shorter than writing them, the cursor takes the shortest move, and colours
// are sent only where they differ from the pen the terminal already has.
#include "host/terminal/diff_encoder.h"
#include "host/terminal/escapes.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "host/terminal/charset.h"

namespace vesk::term {
namespace {

size_t utf8_length(char32_t ch) { return ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4; }

// The shortest bytes that take the cursor from (from_row, from_col) to (row, col).
// from_row 0: not known (absolute moves only); from_col 0 with a row: pending
// wrap after column 80 on that row, where a carriage return still goes to its
// column 1.
std::string shortest_move(int from_row, int from_col, int row, int col) {
  std::string best = row == 1 && col == 1 ? std::string(esc::kHome) : esc::cursor_to(row, col);
  auto consider = [&](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (from_row == 0) return best;
  const std::string across = col == 1 ? "\r" : "\r" + esc::cursor_right(col - 1);
  if (row == from_row) {
    consider(across);
    if (from_col > 0 && col > from_col) consider(esc::cursor_right(col - from_col));
    if (from_col > 0 && col < from_col) consider(esc::cursor_left(from_col - col));
    consider(esc::cursor_column(col));
    return best;
  }
  // A line feed from a row above the frame's last never scrolls.
  if (row == from_row + 1) consider("\r\n" + across.substr(1));
  const std::string down = row > from_row ? esc::cursor_down(row - from_row) : esc::cursor_up(from_row - row);
  if (from_col == col) consider(down);
  if (from_col == col) consider(esc::cursor_row(row));
  return best;
}

class Writer {
 public:
  Writer(TermState& st, EncodeMode mode) : st_(st), mode_(mode) {}
  std::string out;

  void move_to(int row, int col) {
    if (st_.row == row && st_.col == col) return;
    // In the terminal's coordinates: a centred screen starts below and right of its corner.
    const int from_row = st_.row != 0 ? st_.row : wrap_row_;
    out += shortest_move(from_row == 0 ? 0 : from_row + mode_.top, st_.col == 0 ? 0 : st_.col + mode_.left,
                         row + mode_.top, col + mode_.left);
    st_.row = row;
    st_.col = col;
    wrap_row_ = 0;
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
  // After put() at column 80 of `row`: the cursor waits to wrap there.
  void note_wrap(int row) { wrap_row_ = row; }

  // Blanks in the pen's background from the cursor on, which stays: n cells
  // (ECH), or to the end of the row (EL).
  void erase(Pen pen, int n) {
    set_pen(pen);
    out += esc::erase_chars(n);
  }
  bool border_right() const { return mode_.border; }
  void erase_to_end(Pen pen) {
    set_pen(pen);
    out += esc::kEraseLineRight;
  }

  // Every frame ends with ASCII as the character set.
  void end_dec_graphics() {
    if (dec_graphics_) out += esc::kDecGraphicsOff;
    dec_graphics_ = false;
  }
  void set_pen_known(bool known) { pen_known_ = known; }
  void set_pen(Pen pen) {
    if (pen_known_ && pen == st_.pen) return;
    out += pen_known_ ? sgr_change(st_.pen, pen, mode_.colors) : sgr_for(pen, mode_.colors);
    st_.pen = pen;
    pen_known_ = true;
  }
  // What set_pen(pen) and put(cell) would cost from the pen `from`.
  size_t cell_cost(Pen from, const ScreenCell& cell) const {
    return (from == cell.pen ? 0 : sgr_change(from, cell.pen, mode_.colors).size()) + utf8_length(cell.ch);
  }
  size_t move_cost(int row, int col) const {
    if (st_.row == row && st_.col == col) return 0;
    return shortest_move(st_.row != 0 ? st_.row : wrap_row_, st_.col, row, col).size();
  }
  Pen pen() const { return st_.pen; }
  bool erasable(const ScreenCell& cell) const {
    return mode_.erase && cell.ch == U' ' && erases_cleanly(cell.pen, mode_.colors);
  }

 private:
  TermState& st_;
  EncodeMode mode_;
  bool pen_known_ = false;
  bool dec_graphics_ = false;
  int wrap_row_ = 0;
};

int count_changes(const Frame& shown, const Frame& next) {
  int n = 0;
  for (int i = 0; i < next.rows * kCols; ++i) n += shown.cells[i] != next.cells[i];
  return n;
}

// One row from what it shows to `next`, changed cells only: a blank end of the
// row erased (EL), long runs of blanks erased (ECH), and unchanged cells
// between two changes rewritten where that is shorter than moving over them.
void draw_row(Writer& w, const Frame& next, const Frame& shown, int row) {
  auto changed = [&](int col) { return shown.at(row, col) != next.at(row, col); };
  auto same_blank = [&](int a, int b) { return next.at(row, a) == next.at(row, b); };
  int last = kCols;
  while (last >= 1 && !changed(last)) --last;
  if (last == 0) return;

  // The blank tail: from `tail` on every cell is the same erasable blank.
  int tail = kCols + 1;
  // EL would reach into the black border right of a centred screen.
  if (w.erasable(next.at(row, kCols)) && !w.border_right())
    while (tail > 1 && same_blank(tail - 1, kCols)) --tail;
  int erase_from = 0;  // where EL goes, 0: no EL
  for (int c = tail; c <= last; ++c)
    if (changed(c)) {
      // Worth it from three cells to write on; fewer are written.
      if (last - c >= 2) erase_from = c;
      break;
    }
  const int end = erase_from != 0 ? erase_from - 1 : last;

  // The run of equal blanks from `col` up to its last change, when erasing it
  // and moving on to the next change is shorter than writing it: its length
  // and that next change; {0, 0} otherwise.
  auto erasable_run = [&](int col) -> std::pair<int, int> {
    if (!w.erasable(next.at(row, col))) return {0, 0};
    int run_end = col;
    for (int c = col + 1; c <= end && same_blank(c, col); ++c)
      if (changed(c)) run_end = c;
    int after = run_end + 1;
    while (after <= end && !changed(after)) ++after;
    const int n = run_end - col + 1;
    const size_t by_erase =
        esc::erase_chars(n).size() + (after <= end ? shortest_move(row, col, row, after).size() : 0);
    return by_erase < static_cast<size_t>(n) ? std::pair{n, after} : std::pair{0, 0};
  };

  int col = 1;
  while (col <= end) {
    if (!changed(col)) {
      ++col;
      continue;
    }
    w.move_to(row, col);
    if (const auto [n, after] = erasable_run(col); n > 0) {
      w.erase(next.at(row, col).pen, n);
      col = after;
      continue;
    }
    // Write on up to the next change while rewriting the cells between costs
    // less than moving over them.
    int c = col;
    for (;;) {
      w.put(next.at(row, c));
      if (c == kCols) w.note_wrap(row);
      int following = c + 1;
      while (following <= end && !changed(following)) ++following;
      col = following;
      if (following > end || erasable_run(following).first > 0) break;
      // Rewriting leaves the pen of the last cell between; the move keeps this one.
      long rewrite = 0;
      Pen pen = w.pen();
      for (int g = c + 1; g < following; ++g) {
        rewrite += static_cast<long>(w.cell_cost(pen, next.at(row, g)));
        pen = next.at(row, g).pen;
      }
      rewrite += static_cast<long>(w.cell_cost(pen, next.at(row, following))) -
                 static_cast<long>(w.cell_cost(w.pen(), next.at(row, following)));
      if (rewrite > static_cast<long>(w.move_cost(row, following))) break;
      for (int g = c + 1; g < following; ++g) w.put(next.at(row, g));
      c = following;
    }
  }
  if (erase_from != 0) {
    w.move_to(row, erase_from);
    w.erase_to_end(next.at(row, kCols).pen);
  }
}

// The pen of the commonest erasable blank, which a full frame clears the
// screen with; nullopt when no blank can be erased.
std::optional<Pen> clearing_pen(const Frame& next, EncodeMode mode) {
  std::optional<Pen> best;
  int best_count = 0;
  std::vector<std::pair<Pen, int>> counts;
  for (int i = 0; i < next.rows * kCols; ++i) {
    const ScreenCell& cell = next.cells[static_cast<size_t>(i)];
    if (!mode.erase || cell.ch != U' ' || !erases_cleanly(cell.pen, mode.colors)) continue;
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& pc) { return pc.first == cell.pen; });
    if (it == counts.end()) {
      counts.emplace_back(cell.pen, 0);
      it = counts.end() - 1;
    }
    if (++it->second > best_count) {
      best_count = it->second;
      best = cell.pen;
    }
  }
  return best;
}

}  // namespace

Encoded encode(const TermState& shadow, const Frame& next, EncodeMode mode) {
  Encoded result;
  result.state = shadow;
  TermState& st = result.state;
  Writer w(st, mode);
  w.set_pen_known(shadow.known);

  const bool full = !shadow.known || shadow.shown.rows != next.rows;
  // Around a smaller screen the terminal is black, like a PC's border.
  const std::optional<Pen> clear_pen = !full                       ? std::nullopt
                                       : mode.border && mode.erase ? std::optional<Pen>(Pen{7, 0, false})
                                                                   : clearing_pen(next, mode);
  // What the terminal shows before the rows are drawn: after a full clear,
  // blanks in the clearing pen (or, without one, cells that match nothing).
  // Built for full frames only, so a small update costs no whole screen.
  std::optional<Frame> cleared;
  if (full) {
    cleared.emplace();
    cleared->rows = next.rows;
    cleared->cells.fill(ScreenCell{clear_pen ? U' ' : U'\0', clear_pen.value_or(Pen{})});
  }
  const Frame& before = full ? *cleared : shadow.shown;
  const int changes = count_changes(before, next);
  const bool big = full || changes > kBigFrameCells;
  if (big) {
    w.out += esc::kSyncBegin;
    if (!shadow.known || shadow.cursor_on) w.out += esc::kCursorHide;
    st.cursor_on = false;
  }
  if (full) {
    w.out += clear_pen ? sgr_for(*clear_pen, mode.colors) : std::string(esc::kSgrReset);
    w.out += esc::kHome;
    w.out += esc::kClearScreen;
    st.pen = clear_pen.value_or(Pen{7, 0, false});
    w.set_pen_known(clear_pen.has_value());
    // The terminal's corner is the screen's only when it is not centred.
    st.row = st.col = mode.top == 0 && mode.left == 0 ? 1 : 0;
  }
  if (changes > 0)
    for (int row = 1; row <= next.rows; ++row) draw_row(w, next, before, row);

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
