// The span fill against a plain pixel-by-pixel fill on shapes where span fills go
// wrong: random walls with gaps, U-turns, one-pixel passages, spirals, the
// surface edges, and a fill colour equal to the border's.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "console/console.h"
#include "console/graphics.h"

namespace vesk {
namespace {

// Reachability over non-border pixels, four neighbours, one pixel at a time.
std::vector<uint8_t> reference_fill(std::vector<uint8_t> px, int x, int y, int fill, int border) {
  const auto b = static_cast<uint8_t>(border & 0x0F);
  if (x < 0 || y < 0 || x >= kWidthPx || y >= kHeightPx || px[y * kWidthPx + x] == b) return px;
  std::vector<bool> seen(px.size(), false);
  std::vector<int> stack{y * kWidthPx + x};
  seen[stack.back()] = true;
  while (!stack.empty()) {
    const int at = stack.back();
    stack.pop_back();
    px[at] = static_cast<uint8_t>(fill & 0x0F);
    const int ax = at % kWidthPx, ay = at / kWidthPx;
    const int next[4][2] = {{ax - 1, ay}, {ax + 1, ay}, {ax, ay - 1}, {ax, ay + 1}};
    for (const auto& n : next) {
      if (n[0] < 0 || n[1] < 0 || n[0] >= kWidthPx || n[1] >= kHeightPx) continue;
      const int i = n[1] * kWidthPx + n[0];
      if (seen[i] || px[i] == b) continue;
      seen[i] = true;
      stack.push_back(i);
    }
  }
  return px;
}

void expect_same_as_reference(Console& con, int x, int y, int fill, int border) {
  const std::vector<uint8_t> want = reference_fill(con.pixels, x, y, fill, border);
  flood_fill(con, x, y, fill, border);
  size_t differ = 0;
  for (size_t i = 0; i < want.size(); ++i) differ += want[i] != con.pixels[i];
  EXPECT_EQ(differ, 0u) << "seed " << x << "," << y << " fill " << fill << " border " << border;
}

TEST(FloodFillShapes, RandomWallsAndSpecksMatchThePixelFill) {
  // Inside a 200 x 150 frame, so that each round stays quick under the sanitizers.
  constexpr int kLeft = 100, kTop = 100, kRight = 299, kBottom = 249;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> colour(0, 15), any_x(kLeft + 1, kRight - 1), any_y(kTop + 1, kBottom - 1),
      len(1, 80), coin(0, 1);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    Console con;
    set_mode(con, ScreenMode::Graphics);
    draw_rect(con, kLeft, kTop, kRight, kBottom, 15);
    // Walls of the border colour (15), some with gaps, over specks of every colour.
    for (int i = 0; i < 600; ++i) con.pixel(any_x(rng), any_y(rng)) = static_cast<uint8_t>(colour(rng));
    for (int w = 0; w < 30; ++w) {
      const int x = any_x(rng), y = any_y(rng), n = len(rng);
      for (int k = 0; k < n; ++k) {
        const int px = coin(rng) ? x + k : x, py = coin(rng) ? y : y + k;
        if (px < kRight && py < kBottom && k % 37 != 36) con.pixel(px, py) = 15;
      }
    }
    const int fill = round % 8 == 0 ? 15 : colour(rng);  // now and then the border colour itself
    expect_same_as_reference(con, any_x(rng), any_y(rng), fill, 15);
  }
}

TEST(FloodFillShapes, SpiralsCombsAndEdgesMatchThePixelFill) {
  Console con;
  set_mode(con, ScreenMode::Graphics);
  // A square spiral: the fill must wind its way in through a one-pixel corridor.
  int x0 = 100, y0 = 100, x1 = 300, y1 = 300;
  while (x1 - x0 > 4) {
    draw_rect(con, x0, y0, x1, y0, 15);
    draw_rect(con, x1, y0, x1, y1, 15);
    draw_rect(con, x0, y1, x1, y1, 15);
    draw_rect(con, x0, y0 + 2, x0, y1, 15);
    x0 += 2;
    y0 += 2;
    x1 -= 2;
    y1 -= 2;
    draw_rect(con, x0 - 2, y0, x0, y0, 15);
  }
  // A comb whose teeth hang from the top edge: each gap is a U-turn.
  for (int x = 400; x < 600; x += 3) draw_rect(con, x, 0, x, 200, 15);
  // One-pixel openings in a wall along the right edge.
  for (int y = 0; y < kHeightPx; ++y)
    if (y % 50 != 0) con.pixel(620, y) = 15;
  expect_same_as_reference(con, 200, 200, 4, 15);
  expect_same_as_reference(con, 401, 100, 2, 15);
  expect_same_as_reference(con, 639, 479, 17, 15);  // colour numbers above 15 wrap
  expect_same_as_reference(con, 0, 0, 6, 15);
}

}  // namespace
}  // namespace vesk
