// Pixel cells to characters. The order of tries matters: a one-colour cell is a
// blank in that colour; clean quarter fills become quadrant blocks (the edges of
// filled areas); thin straight wires become box-drawing lines through the cell
// centre so the schematic reads as a diagram; anything else (arcs, diagonals,
// small shapes) becomes a 2 x 4 Braille pattern.
#include "host/terminal/cell_fallback.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "console/cp437.h"

namespace vesk::term {
namespace {

constexpr int kW = kCellWidthPx;
constexpr int kH = kCellHeightPx;

struct CellPixels {
  std::array<uint8_t, kW * kH> px{};
  bool on(int x, int y) const { return x >= 0 && x < kW && y >= 0 && y < kH && px[y * kW + x]; }
};

char32_t quadrant_char(int bits) {
  static constexpr char32_t kQuadrants[16] = {U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C',
                                              U'\u259E', U'\u259B', U'\u2597', U'\u259A', U'\u2590', U'\u259C',
                                              U'\u2584', U'\u2599', U'\u259F', U'\u2588'};
  return kQuadrants[bits];
}

// Quadrant bits (upper left 1, upper right 2, lower left 4, lower right 8), or -1
// when some quarter is neither nearly empty nor nearly full.
int clean_quadrants(const CellPixels& c) {
  constexpr int kQuarter = (kW / 2) * (kH / 2);
  int bits = 0;
  for (int q = 0; q < 4; ++q) {
    const int x0 = (q & 1) * kW / 2, y0 = (q >> 1) * kH / 2;
    int n = 0;
    for (int y = y0; y < y0 + kH / 2; ++y)
      for (int x = x0; x < x0 + kW / 2; ++x) n += c.on(x, y);
    if (n >= kQuarter - 3) {
      bits |= 1 << q;
    } else if (n > 3) {
      return -1;
    }
  }
  return bits == 0 ? -1 : bits;
}

// Which edges a wire crosses: a lit pixel on the edge with one of the same colour
// just beyond it, in the neighbouring cell. Looking beyond the edge is what tells
// a corner from a line running on into the next cell.
struct Arms {
  bool left = false, right = false, top = false, bottom = false;
};

Arms find_arms(const Console& con, int x0, int y0, int fg) {
  auto is_fg = [&](int x, int y) {
    return x >= 0 && x < kWidthPx && y >= 0 && y < kHeightPx && (con.pixel(x, y) & 15) == fg;
  };
  auto crosses = [&](int ax, int ay, int step_x, int step_y, int out_x, int out_y) {
    for (int i = 0; i < (step_x != 0 ? kW : kH); ++i) {
      const int x = ax + i * step_x, y = ay + i * step_y;
      if (!is_fg(x, y)) continue;
      for (int d = -1; d <= 1; ++d)
        if (is_fg(x + out_x + d * step_x, y + out_y + d * step_y)) return true;
    }
    return false;
  };
  Arms a;
  a.left = crosses(x0, y0, 0, 1, -1, 0);
  a.right = crosses(x0 + kW - 1, y0, 0, 1, 1, 0);
  a.top = crosses(x0, y0, 1, 0, 0, -1);
  a.bottom = crosses(x0, y0 + kH - 1, 1, 0, 0, 1);
  return a;
}

int busiest_row(const CellPixels& c) {
  int best = 0, best_n = -1;
  for (int y = 0; y < kH; ++y) {
    int n = 0;
    for (int x = 0; x < kW; ++x) n += c.on(x, y);
    if (n > best_n) best = y, best_n = n;
  }
  return best;
}

int busiest_col(const CellPixels& c) {
  int best = 0, best_n = -1;
  for (int x = 0; x < kW; ++x) {
    int n = 0;
    for (int y = 0; y < kH; ++y) n += c.on(x, y);
    if (n > best_n) best = x, best_n = n;
  }
  return best;
}

// A box-drawing character when the lit pixels are straight wires leaving through
// the edges and meeting at one point; 0 otherwise.
char32_t line_char(const CellPixels& c, Arms arms) {
  const bool left = arms.left, right = arms.right, top = arms.top, bottom = arms.bottom;
  if (!(left || right || top || bottom)) return 0;
  const int yh = busiest_row(c), xv = busiest_col(c);
  const bool has_h = left || right, has_v = top || bottom;
  // The ideal wires: each arm from its edge to the meeting point.
  CellPixels ideal;
  auto lit = [&](int x, int y) { ideal.px[y * kW + x] = 1; };
  // Without a crossing wire the meeting point is where the one wire ends.
  int jx = xv, jy = yh;
  if (!has_v) {
    jx = right ? kW - 1 : 0;
    for (int x = 0; x < kW; ++x)
      if (c.on(x, yh)) jx = right ? std::min(jx, x) : std::max(jx, x);
  }
  if (!has_h) {
    jy = bottom ? kH - 1 : 0;
    for (int y = 0; y < kH; ++y)
      if (c.on(xv, y)) jy = bottom ? std::min(jy, y) : std::max(jy, y);
  }
  if (left)
    for (int x = 0; x <= (right ? kW - 1 : jx); ++x) lit(x, yh);
  if (right)
    for (int x = (left ? 0 : jx); x < kW; ++x) lit(x, yh);
  if (top)
    for (int y = 0; y <= (bottom ? kH - 1 : jy); ++y) lit(xv, y);
  if (bottom)
    for (int y = (top ? 0 : jy); y < kH; ++y) lit(xv, y);
  int ideal_n = 0, covered = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if (ideal.on(x, y)) {
        ++ideal_n;
        covered += c.on(x, y);
      }
      if (!c.on(x, y)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = ideal.on(x + dx, y + dy);
      if (!near) return 0;
    }
  }
  if (covered * 4 < ideal_n * 3) return 0;
  // Indexed by arms: left 1, right 2, top 4, bottom 8.
  static constexpr char32_t kBox[16] = {0,         U'\u2574', U'\u2576', U'\u2500', U'\u2575', U'\u2518',
                                        U'\u2514', U'\u2534', U'\u2577', U'\u2510', U'\u250C', U'\u252C',
                                        U'\u2502', U'\u2524', U'\u251C', U'\u253C'};
  return kBox[(left ? 1 : 0) | (right ? 2 : 0) | (top ? 4 : 0) | (bottom ? 8 : 0)];
}

char32_t braille_char(const CellPixels& c) {
  // Dot bits by (column, row) of the 2 x 4 dot grid; each dot stands for 4 x 4 pixels.
  static constexpr int kDotBit[2][4] = {{0, 1, 2, 6}, {3, 4, 5, 7}};
  int bits = 0;
  for (int dc = 0; dc < 2; ++dc)
    for (int dr = 0; dr < 4; ++dr) {
      bool any = false;
      for (int y = dr * 4; y < dr * 4 + 4 && !any; ++y)
        for (int x = dc * 4; x < dc * 4 + 4 && !any; ++x) any = c.on(x, y);
      if (any) bits |= 1 << kDotBit[dc][dr];
    }
  return U'\u2800' + static_cast<char32_t>(bits);
}

}  // namespace

ScreenCell drawn_cell(const Console& con, int row, int col) {
  const int x0 = (col - 1) * kW, y0 = (row - 1) * kH;
  std::array<int, 16> counts{};
  for (int y = y0; y < y0 + kH; ++y)
    for (int x = x0; x < x0 + kW; ++x) ++counts[con.pixel(x, y) & 15];
  const int bg = static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
  // Candidates for the drawing colour, commonest first; black last, as black is
  // what lies outside the drawn areas.
  std::array<int, 16> order{};
  int n = 0;
  for (int i = 1; i < 16; ++i)
    if (i != bg && counts[i] > 0) order[n++] = i;
  std::stable_sort(order.begin(), order.begin() + n, [&](int a, int b) { return counts[a] > counts[b]; });
  if (bg != 0 && counts[0] > 0) order[n++] = 0;

  ScreenCell cell;
  cell.pen = Pen{7, static_cast<uint8_t>(bg), false};
  if (n == 0) return cell;
  auto pixels_of = [&](int color) {
    CellPixels lit;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) lit.px[y * kW + x] = (con.pixel(x0 + x, y0 + y) & 15) == color;
    return lit;
  };
  // In a cell of three colours (a wire between two fills) the colour that makes a
  // clean shape wins over the commonest one.
  for (int i = 0; i < n; ++i) {
    const CellPixels lit = pixels_of(order[i]);
    cell.pen.fg = static_cast<uint8_t>(order[i]);
    if (const int q = clean_quadrants(lit); q >= 0) {
      cell.ch = quadrant_char(q);
      return cell;
    }
    if (const char32_t line = line_char(lit, find_arms(con, x0, y0, order[i])); line != 0) {
      cell.ch = line;
      return cell;
    }
  }
  cell.pen.fg = static_cast<uint8_t>(order[0]);
  cell.ch = braille_char(pixels_of(order[0]));
  return cell;
}

char32_t nearest_cp437_shape(char32_t ch) {
  if (unicode_to_cp437(ch) >= 0) return ch;
  int dots = 0;
  if (ch >= U'\u2800' && ch <= U'\u28FF') {
    for (unsigned bits = ch - U'\u2800'; bits != 0; bits >>= 1) dots += bits & 1;
  } else if (ch >= U'\u2596' && ch <= U'\u259F') {
    // Quadrants not in the code page: one, three, or the two diagonal ones.
    dots = (ch == U'\u259A' || ch == U'\u259E')                                         ? 4
           : (ch == U'\u2596' || ch == U'\u2597' || ch == U'\u2598' || ch == U'\u259D') ? 2
                                                                                        : 6;
  } else if (ch == U'\u2574' || ch == U'\u2576') {
    return U'\u2500';
  } else if (ch == U'\u2575' || ch == U'\u2577') {
    return U'\u2502';
  } else {
    return U'?';
  }
  if (dots == 0) return U' ';
  if (dots <= 2) return U'\u2591';
  if (dots <= 5) return U'\u2592';
  return U'\u2593';
}

void limit_to_cp437(Frame& frame) {
  for (int i = 0; i < frame.rows * kCols; ++i) frame.cells[i].ch = nearest_cp437_shape(frame.cells[i].ch);
}

Frame graphics_cells_frame(const Console& con) {
  Frame f;
  f.rows = kGraphicsRows;
  for (int row = 1; row <= kGraphicsRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      const Cell text = con.at(row, col);
      if (text.glyph != ' ' && text.glyph != 0) {
        f.at(row, col) = ScreenCell{kCp437ToUnicode[text.glyph], Pen{cell_fg(text), 0, false}};
      } else {
        f.at(row, col) = drawn_cell(con, row, col);
      }
    }
  }
  f.cursor_visible = con.cursor_visible;
  f.cursor_row = std::clamp(con.row, 1, kGraphicsRows);
  f.cursor_col = std::clamp(con.col, 1, kCols);
  // The console draws its text cursor into the pixels; here the terminal's own
  // cursor shows it, so a blank text cell under it stays the empty cell it is.
  // Otherwise every typed character would repaint the cursor's block as well.
  if (f.cursor_visible) {
    const uint8_t glyph = con.at(f.cursor_row, f.cursor_col).glyph;
    if (glyph == ' ' || glyph == 0) f.at(f.cursor_row, f.cursor_col) = ScreenCell{};
  }
  f.cursor_shape = con.insert_mode ? CursorShape::Block : CursorShape::Underline;
  f.typing_pen = Pen{static_cast<uint8_t>(con.fg & 15), 0, false};
  return f;
}

namespace {

bool is_text(const Console& con, int row, int col) {
  return col >= 1 && col <= kCols && con.at(row, col).glyph != ' ' && con.at(row, col).glyph != 0;
}

// A space with writing just left and right of it.
bool inner_blank(const Console& con, int row, int col) {
  return !is_text(con, row, col) && is_text(con, row, col - 1) && is_text(con, row, col + 1);
}

}  // namespace

Frame squeezed_cells_frame(const Console& con, const std::vector<RowBand>& bands) {
  Console sq;
  sq.mode = ScreenMode::Graphics;
  sq.fg = con.fg;
  sq.insert_mode = con.insert_mode;
  sq.cursor_visible = false;
  for (size_t i = 0; i < bands.size() && i < static_cast<size_t>(kGraphicsRows); ++i) {
    const RowBand& b = bands[i];
    const int row = static_cast<int>(i) + 1, n = b.size();
    const int src_y0 = (b.first - 1) * kH, dst_y0 = (row - 1) * kH;
    int writing_row = 0;
    for (int src = b.first; src <= b.last; ++src)
      for (int col = 1; col <= kCols; ++col)
        if (con.at(src, col).glyph != ' ' && con.at(src, col).glyph != 0) writing_row = src;
    for (int col = 1; col <= kCols; ++col) {
      const int x0 = (col - 1) * kW;
      // The blank between two words of a label keeps the label's own pixels.
      if (writing_row != 0 && inner_blank(con, writing_row, col)) {
        for (int y = 0; y < kH; ++y)
          for (int x = x0; x < x0 + kW; ++x) sq.pixel(x, dst_y0 + y) = con.pixel(x, (writing_row - 1) * kH + y);
        continue;
      }
      std::array<int, 16> counts{};
      for (int y = src_y0; y < src_y0 + n * kH; ++y)
        for (int x = x0; x < x0 + kW; ++x) ++counts[con.pixel(x, y) & 15];
      const int common = static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
      for (int y = 0; y < kH; ++y)
        for (int x = x0; x < x0 + kW; ++x) {
          uint8_t px = static_cast<uint8_t>(common);
          for (int k = 0; k < n; ++k) {
            const uint8_t c = con.pixel(x, src_y0 + y * n + k);
            if ((c & 15) != common) {
              px = c;
              break;
            }
          }
          sq.pixel(x, dst_y0 + y) = px;
        }
    }
    if (writing_row != 0)
      for (int col = 1; col <= kCols; ++col) sq.at(row, col) = con.at(writing_row, col);
    for (int src = b.first; src <= b.last; ++src) {
      if (con.cursor_visible && con.row == src) {
        sq.cursor_visible = true;
        sq.row = row;
        sq.col = con.col;
      }
    }
  }
  Frame f = graphics_cells_frame(sq);
  f.rows = std::min(static_cast<int>(bands.size()), kGraphicsRows);
  return f;
}

}  // namespace vesk::term
