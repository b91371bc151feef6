// The drawing operations of the graphics screen: the palette, outlines of
// rectangles and circles, the bounded fill, and the pen with its move strings.
// Pixels that fall off the 640 x 480 surface are skipped; nothing here fails.
#include "console/graphics.h"

#include <cstdlib>
#include <vector>

namespace vesk {

// Display levels 0, 21, 42 and 63 of 63 per channel.
const unsigned kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

bool on_surface(int x, int y) { return x >= 0 && x < kWidthPx && y >= 0 && y < kHeightPx; }

void plot(Console& con, int x, int y, int color) {
  if (on_surface(x, y)) con.pixel(x, y) = static_cast<uint8_t>(color & 0x0F);
}

int sign(int v) { return (v > 0) - (v < 0); }

// Both ends included. Horizontal, vertical and 45-degree segments step one pixel
// per axis unit; other slopes take the usual Bresenham line, which the screens
// never draw.
void draw_segment(Console& con, int x1, int y1, int x2, int y2, int color) {
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int sx = sign(x2 - x1);
  const int sy = sign(y2 - y1);
  int err = dx + dy;
  for (;;) {
    plot(con, x1, y1, color);
    if (x1 == x2 && y1 == y2) return;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

struct PenMove {
  char letter;
  int dx;
  int dy;
};

constexpr PenMove kPenMoves[] = {
    {'U', 0, -1}, {'D', 0, 1},  {'L', -1, 0}, {'R', 1, 0},
    {'E', 1, -1}, {'F', 1, 1},  {'G', -1, 1}, {'H', -1, -1},
};

// Keeps pen arithmetic inside the signed 16-bit range of screen points.
constexpr int kMaxPenCount = 32767;

}  // namespace

void draw_rect(Console& con, int x1, int y1, int x2, int y2) { draw_rect(con, x1, y1, x2, y2, con.fg); }

void draw_rect(Console& con, int x1, int y1, int x2, int y2, int color) {
  draw_segment(con, x1, y2, x2, y2, color);  // bottom
  draw_segment(con, x1, y1, x2, y1, color);  // top
  draw_segment(con, x2, y1, x2, y2, color);  // right
  draw_segment(con, x1, y1, x1, y2, color);  // left
}

void flood_fill(Console& con, int x, int y, int fill_color, int border_color) {
  if (!on_surface(x, y)) return;
  const auto border = static_cast<uint8_t>(border_color & 0x0F);
  if (con.pixel(x, y) == border) return;
  // The region is decided by reachability alone, so pixels that already hold
  // the fill colour are crossed like any other; the mask keeps each visited once.
  std::vector<uint8_t> visited(static_cast<size_t>(kWidthPx) * kHeightPx, 0);
  std::vector<int> stack;
  stack.push_back(y * kWidthPx + x);
  visited[static_cast<size_t>(y) * kWidthPx + x] = 1;
  while (!stack.empty()) {
    const int at = stack.back();
    stack.pop_back();
    const int px = at % kWidthPx;
    const int py = at / kWidthPx;
    con.pixel(px, py) = static_cast<uint8_t>(fill_color & 0x0F);
    const int next[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
    for (const auto& n : next) {
      if (!on_surface(n[0], n[1])) continue;
      const size_t i = static_cast<size_t>(n[1]) * kWidthPx + n[0];
      if (visited[i] || con.pixels[i] == border) continue;
      visited[i] = 1;
      stack.push_back(static_cast<int>(i));
    }
  }
}

void draw_circle(Console& con, int cx, int cy, int radius) { draw_circle(con, cx, cy, radius, con.fg); }

void draw_circle(Console& con, int cx, int cy, int radius, int color) {
  int x = radius;
  int y = 0;
  int d = 1 - radius;
  for (;;) {
    plot(con, cx + x, cy - y, color);
    plot(con, cx - y, cy - x, color);
    plot(con, cx - x, cy + y, color);
    plot(con, cx + y, cy + x, color);
    plot(con, cx + y, cy - x, color);
    plot(con, cx - x, cy - y, color);
    plot(con, cx - y, cy + x, color);
    plot(con, cx + x, cy + y, color);
    if (y >= x) return;
    if (d < 0) {
      d += 2 * y + 3;
    } else {
      d += 2 * (y - x) + 5;
      --x;
    }
    ++y;
  }
}

void set_pen(Console& con, int x, int y) {
  plot(con, x, y, con.fg);
  con.pen_x = x;
  con.pen_y = y;
}

void draw_path(Console& con, std::string_view pen_path) {
  size_t i = 0;
  while (i < pen_path.size()) {
    const PenMove* move = nullptr;
    for (const PenMove& m : kPenMoves) {
      if (m.letter == pen_path[i]) move = &m;
    }
    // A move string the screens never pass: draw what came before and stop.
    if (move == nullptr) return;
    ++i;
    if (i >= pen_path.size() || pen_path[i] < '0' || pen_path[i] > '9') return;
    int count = 0;
    while (i < pen_path.size() && pen_path[i] >= '0' && pen_path[i] <= '9') {
      count = count * 10 + (pen_path[i] - '0');
      if (count > kMaxPenCount) count = kMaxPenCount;
      ++i;
    }
    const int x2 = con.pen_x + move->dx * count;
    const int y2 = con.pen_y + move->dy * count;
    draw_segment(con, con.pen_x, con.pen_y, x2, y2, con.fg);
    con.pen_x = x2;
    con.pen_y = y2;
  }
}

}  // namespace vesk
