/*
 * Walks columns 1 to kCols of one console row and appends one character or digit per cell, so
 * position n in each result describes column n.
 */
#include "console/screen_text.h"

#include "console/cp437.h"

namespace vesk {

std::string row_utf8(const Console& con, int row) {
  std::string out;
  for (int col = 1; col <= kCols; ++col) append_utf8(out, kCp437ToUnicode[con.at(row, col).glyph]);
  return out;
}

namespace {
// The mask keeps the index inside the sixteen digits: 10 gives 'a', 16 gives '0'.
char hex_digit(int v) { return "0123456789abcdef"[v & 15]; }
}  // namespace

std::string row_fg_hex(const Console& con, int row) {
  std::string out;
  for (int col = 1; col <= kCols; ++col) out += hex_digit(cell_fg(con.at(row, col)));
  return out;
}

std::string row_bg_hex(const Console& con, int row) {
  std::string out;
  for (int col = 1; col <= kCols; ++col) out += hex_digit(cell_bg(con.at(row, col)));
  return out;
}

}  // namespace vesk
