// The drawing operations of the graphics screen. Pixels off the surface are skipped.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/console.h"

namespace vesk {

// The 16 PC colours as 0xRRGGBB.
extern const unsigned kPalette[16];

void draw_rect(Console& con, int x1, int y1, int x2, int y2);
void draw_rect(Console& con, int x1, int y1, int x2, int y2, int color);
void flood_fill(Console& con, int x, int y, int fill_color, int border_color);
void draw_circle(Console& con, int cx, int cy, int radius);
void draw_circle(Console& con, int cx, int cy, int radius, int color);
void set_pen(Console& con, int x, int y);
void draw_path(Console& con, std::string_view pen_path);
// Reads the pen move at `at` in a draw_path string ("D30", "F5"), moves (x, y)
// by it and steps `at` past it. False at the end or at a malformed move.
bool read_pen_move(std::string_view pen_path, size_t& at, int& x, int& y);

// Text in graphics mode: one glyph over its whole cell, and the XOR text cursor.
void draw_glyph_cell(Console& con, int row, int col, uint8_t glyph, int color);
void xor_glyph_cell(Console& con, int row, int col, uint8_t glyph, int color);
// Scrolls pixel rows of text rows 1..29 up by one text row.
void scroll_graphics_window(Console& con);

}  // namespace vesk
