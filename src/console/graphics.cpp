// The drawing operations of the graphics screen: the palette, outlines of
// rectangles and circles, the bounded fill, and the pen with its move strings.
// Pixels that fall off the 640 x 480 surface are skipped; nothing here fails.
#include "console/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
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
    {'U', 0, -1}, {'D', 0, 1}, {'L', -1, 0}, {'R', 1, 0}, {'E', 1, -1}, {'F', 1, 1}, {'G', -1, 1}, {'H', -1, -1},
};

// Keeps pen arithmetic inside the signed 16-bit range of screen points.
constexpr int kMaxPenCount = 32767;

// The scans of flood_fill over one row: eight pixels at a time, as one 64-bit
// word, where they are all open (neither border nor reached) or all closed,
// one at a time elsewhere. A reached pixel holds 0x80 plus the fill colour,
// which no colour number can be.
struct FillRow {
  const uint8_t* px;
  uint8_t border;
  uint8_t reached;

  static constexpr uint64_t kOnes = 0x0101010101010101ULL;
  static constexpr uint64_t kHigh = 0x8080808080808080ULL;

  bool open(int i) const { return px[i] != border && px[i] != reached; }
  // The high bit of each byte of t that is not zero.
  static uint64_t nonzero_bytes(uint64_t t) {
    constexpr uint64_t k7F = ~kHigh;
    return (((t & k7F) + k7F) | t) & kHigh;
  }
  // The high bit of each open pixel of the eight from i.
  uint64_t open8(int i) const {
    uint64_t w;
    std::memcpy(&w, px + i, sizeof w);
    return nonzero_bytes(w ^ (kOnes * border)) & nonzero_bytes(w ^ (kOnes * reached));
  }
  // The first pixel at or after `from` (before `to`) that is not open, or `to`.
  int open_run_end(int from, int to) const {
    while (from + 8 <= to && open8(from) == kHigh) from += 8;
    while (from < to && open(from)) ++from;
    return from;
  }
  // The first open pixel at or after `from` (before `to`), or `to`.
  int closed_run_end(int from, int to) const {
    while (from + 8 <= to && open8(from) == 0) from += 8;
    while (from < to && !open(from)) ++from;
    return from;
  }
  // The first pixel of the open run that ends at `at`, not before `row_start`.
  int open_run_start(int row_start, int at) const {
    while (at - 8 >= row_start && open8(at - 8) == kHigh) at -= 8;
    while (at > row_start && open(at - 1)) --at;
    return at;
  }
};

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
  const auto fill = static_cast<uint8_t>(fill_color & 0x0F);
  if (con.pixel(x, y) == border) return;
  // The region is decided by reachability alone, so pixels that already hold
  // the fill colour are crossed like any other. Reached pixels carry a mark
  // until the end, so each is visited once without a mask.
  // Filled a row span at a time: the schematic's field covers most of the
  // screen, and a pixel-at-a-time stack would be slow and large.
  uint8_t* const px = con.pixels.data();
  const auto reached = static_cast<uint8_t>(0x80 | fill);
  const FillRow r{px, border, reached};
  struct Seed {
    int x;
    int y;
  };
  std::vector<Seed> seeds{{x, y}};
  int top = y;
  int bottom = y;
  while (!seeds.empty()) {
    const Seed s = seeds.back();
    seeds.pop_back();
    const int row = s.y * kWidthPx;
    if (!r.open(row + s.x)) continue;
    const int left = r.open_run_start(row, row + s.x) - row;
    const int right = r.open_run_end(row + s.x, row + kWidthPx) - row;  // one past
    std::fill(px + row + left, px + row + right, reached);
    top = std::min(top, s.y);
    bottom = std::max(bottom, s.y);
    // One seed for each run of open pixels above and below the span.
    for (const int ny : {s.y - 1, s.y + 1}) {
      if (ny < 0 || ny >= kHeightPx) continue;
      const int next_row = ny * kWidthPx;
      for (int i = next_row + left; i < next_row + right;) {
        if (r.open(i)) {
          seeds.push_back({i - next_row, ny});
          i = r.open_run_end(i, next_row + right);
        } else {
          i = r.closed_run_end(i, next_row + right);
        }
      }
    }
  }
  // Every other pixel is a colour number already, so dropping the mark bit
  // leaves it as it is.
  for (int i = top * kWidthPx; i < (bottom + 1) * kWidthPx; ++i) px[i] &= 0x0F;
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

bool read_pen_move(std::string_view pen_path, size_t& at, int& x, int& y) {
  if (at >= pen_path.size()) return false;
  const PenMove* move = nullptr;
  for (const PenMove& m : kPenMoves) {
    if (m.letter == pen_path[at]) move = &m;
  }
  // A move string the screens never pass: what came before stands.
  if (move == nullptr) return false;
  size_t i = at + 1;
  if (i >= pen_path.size() || pen_path[i] < '0' || pen_path[i] > '9') return false;
  int count = 0;
  while (i < pen_path.size() && pen_path[i] >= '0' && pen_path[i] <= '9') {
    count = count * 10 + (pen_path[i] - '0');
    if (count > kMaxPenCount) count = kMaxPenCount;
    ++i;
  }
  at = i;
  x += move->dx * count;
  y += move->dy * count;
  return true;
}

void draw_path(Console& con, std::string_view pen_path) {
  size_t at = 0;
  int x2 = con.pen_x;
  int y2 = con.pen_y;
  while (read_pen_move(pen_path, at, x2, y2)) {
    draw_segment(con, con.pen_x, con.pen_y, x2, y2, con.fg);
    con.pen_x = x2;
    con.pen_y = y2;
  }
}

}  // namespace vesk
