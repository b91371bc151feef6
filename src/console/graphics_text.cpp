// Text on the graphics screen: glyphs over whole 8 x 16 cells, the XOR cursor,
// and the pixel scroll of the text window.
#include <algorithm>
#include <cstring>

#include "console/font.h"
#include "console/graphics.h"

namespace vesk {

void draw_glyph_cell(Console& con, int row, int col, uint8_t glyph, int color) {
  const uint8_t* bits = glyph_rows(glyph);
  const int x0 = (col - 1) * kCellWidthPx;
  const int y0 = (row - 1) * kCellHeightPx;
  for (int dy = 0; dy < kCellHeightPx; ++dy) {
    for (int dx = 0; dx < kCellWidthPx; ++dx) {
      const bool on = (bits[dy] >> (7 - dx)) & 1;
      con.pixel(x0 + dx, y0 + dy) = on ? static_cast<uint8_t>(color) : 0;
    }
  }
}

void xor_glyph_cell(Console& con, int row, int col, uint8_t glyph, int color) {
  const uint8_t* bits = glyph_rows(glyph);
  const int x0 = (col - 1) * kCellWidthPx;
  const int y0 = (row - 1) * kCellHeightPx;
  for (int dy = 0; dy < kCellHeightPx; ++dy) {
    for (int dx = 0; dx < kCellWidthPx; ++dx) {
      if ((bits[dy] >> (7 - dx)) & 1) con.pixel(x0 + dx, y0 + dy) ^= static_cast<uint8_t>(color & 0x0F);
    }
  }
}

void scroll_graphics_window(Console& con) {
  // Pixel rows 16..463 move up by 16; 448..463 become 0; row 30 (464..479) stays.
  const int window_px = (kGraphicsRows - 1) * kCellHeightPx;  // 464
  uint8_t* base = con.pixels.data();
  std::memmove(base, base + kCellHeightPx * kWidthPx, static_cast<size_t>(window_px - kCellHeightPx) * kWidthPx);
  std::fill(base + static_cast<size_t>(window_px - kCellHeightPx) * kWidthPx,
            base + static_cast<size_t>(window_px) * kWidthPx, uint8_t{0});
}

}  // namespace vesk
