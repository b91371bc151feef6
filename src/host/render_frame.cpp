// The console as the display shows it; see render_frame.h.
#include "host/render_frame.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "console/font.h"
#include "console/graphics.h"

namespace vesk {
namespace {

constexpr int kTextHeightPx = kTextRows * kCellHeightPx;

// The text cursor's scan lines within a cell: the PC's two-line underline
// (lines 13 and 14), or the lower half of the cell while insert mode is on.
constexpr int kUnderlineFirstY = 13;
constexpr int kUnderlineLastY = 14;
constexpr int kHalfBlockFirstY = kCellHeightPx / 2;

void render_cell(Cell cell, bool blink_phase, int row_0, int col_0, std::vector<uint32_t>& rgb) {
  const uint32_t bg = kPalette[cell_bg(cell)];
  // A blinking character spends the off half in its background colour.
  const uint32_t fg = cell_blink(cell) && !blink_phase ? bg : kPalette[cell_fg(cell)];
  const uint8_t* glyph = glyph_rows(cell.glyph);
  for (int y = 0; y < kCellHeightPx; ++y) {
    uint32_t* out = &rgb[static_cast<size_t>(row_0 * kCellHeightPx + y) * kWidthPx + col_0 * kCellWidthPx];
    const uint8_t bits = glyph[y];
    for (int x = 0; x < kCellWidthPx; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
  }
}

void render_text_cursor(const Console& con, std::vector<uint32_t>& rgb) {
  // Past the row end (column 81) the cursor shows in column 80.
  const int row_0 = std::clamp(con.row, 1, kTextRows) - 1;
  const int col_0 = std::clamp(con.col, 1, kCols) - 1;
  const uint32_t color = kPalette[cell_fg(con.at(row_0 + 1, col_0 + 1))];
  const int first_y = con.insert_mode ? kHalfBlockFirstY : kUnderlineFirstY;
  const int last_y = con.insert_mode ? kCellHeightPx - 1 : kUnderlineLastY;
  for (int y = first_y; y <= last_y; ++y) {
    uint32_t* out = &rgb[static_cast<size_t>(row_0 * kCellHeightPx + y) * kWidthPx + col_0 * kCellWidthPx];
    std::fill(out, out + kCellWidthPx, color);
  }
}

}  // namespace

int frame_height_px(const Console& con) { return con.mode == ScreenMode::Text ? kTextHeightPx : kHeightPx; }

void render_frame(const Console& con, bool blink_phase, std::vector<uint32_t>& rgb) {
  rgb.resize(static_cast<size_t>(kWidthPx) * frame_height_px(con));
  if (con.mode == ScreenMode::Graphics) {
    std::transform(con.pixels.begin(), con.pixels.end(), rgb.begin(),
                   [](uint8_t color) { return static_cast<uint32_t>(kPalette[color & 0x0F]); });
    return;
  }
  for (int row = 1; row <= kTextRows; ++row) {
    for (int col = 1; col <= kCols; ++col) render_cell(con.at(row, col), blink_phase, row - 1, col - 1, rgb);
  }
  if (con.cursor_visible && blink_phase) render_text_cursor(con, rgb);
}

FrameFit fit_frame(int out_w_px, int out_h_px, int frame_w_px, int frame_h_px) {
  FrameFit fit;
  fit.scale = std::min(out_w_px / frame_w_px, out_h_px / frame_h_px);
  if (fit.scale >= 1) {
    fit.w_px = frame_w_px * fit.scale;
    fit.h_px = frame_h_px * fit.scale;
  } else if (out_w_px * frame_h_px < out_h_px * frame_w_px) {
    fit.w_px = std::max(1, out_w_px);
    fit.h_px = std::max(1, frame_h_px * out_w_px / frame_w_px);
  } else {
    fit.w_px = std::max(1, frame_w_px * out_h_px / frame_h_px);
    fit.h_px = std::max(1, out_h_px);
  }
  fit.x_px = (out_w_px - fit.w_px) / 2;
  fit.y_px = (out_h_px - fit.h_px) / 2;
  return fit;
}

std::vector<uint32_t> shrink_frame(const std::vector<uint32_t>& rgb, int w, int h, int out_w, int out_h) {
  // The frame's colours are the palette's sixteen: count each.
  std::array<int, 16> count{};
  auto index_of = [](uint32_t c) {
    return static_cast<int>(std::find(std::begin(kPalette), std::end(kPalette), c) - std::begin(kPalette));
  };
  std::vector<uint8_t> idx(rgb.size());
  for (size_t i = 0; i < rgb.size(); ++i) {
    const int k = index_of(rgb[i]);
    idx[i] = static_cast<uint8_t>(k < 16 ? k : 0);
    ++count[idx[i]];
  }
  std::vector<uint32_t> out(static_cast<size_t>(out_w) * out_h);
  for (int oy = 0; oy < out_h; ++oy) {
    const int y0 = oy * h / out_h, y1 = std::max(y0 + 1, (oy + 1) * h / out_h);
    for (int ox = 0; ox < out_w; ++ox) {
      const int x0 = ox * w / out_w, x1 = std::max(x0 + 1, (ox + 1) * w / out_w);
      int best = idx[static_cast<size_t>(y0) * w + x0];
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const int k = idx[static_cast<size_t>(y) * w + x];
          if (count[k] < count[best]) best = k;
        }
      out[static_cast<size_t>(oy) * out_w + ox] = kPalette[best];
    }
  }
  return out;
}

}  // namespace vesk
