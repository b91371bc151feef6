// The graphics screen: entering the mode, the five drawing operations, text
// cells over the picture, the XOR cursor of line entry and the window scroll.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/graphics.h"
#include "console/host.h"
#include "console/line_entry.h"
#include "support/script_host.h"

namespace vesk {
namespace {

using Point = std::pair<int, int>;

// The result is a set, so comparing it with an expected set catches both missing and stray pixels
// anywhere on the surface, and an expected point may be inserted twice without harm.
std::set<Point> pixels_of(const Console& con, int color) {
  std::set<Point> out;
  for (int y = 0; y < kHeightPx; ++y) {
    for (int x = 0; x < kWidthPx; ++x) {
      if (con.pixel(x, y) == color) out.insert({x, y});
    }
  }
  return out;
}

size_t count_of(const Console& con, int color) {
  return static_cast<size_t>(std::count(con.pixels.begin(), con.pixels.end(), static_cast<uint8_t>(color)));
}

// Each test gets a new console already in graphics mode. A test that loops over cases enters the
// mode again for each, and relies on that to clear the surface and put the foreground, pen and
// cursor back.
class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override { set_mode(con, ScreenMode::Graphics); }
  Console con;
};

TEST(GraphicsModeTest, EnteringClearsSurfaceAndResetsState) {
  Console con;
  set_mode(con, ScreenMode::Graphics);
  // Every piece of state checked below is first moved off its starting value, so a reset that is
  // left out shows up.
  set_colors(con, 4);
  draw_rect(con, 10, 10, 100, 100);
  set_pen(con, 5, 5);
  move_cursor(con, 12, 40);
  set_mode(con, ScreenMode::Graphics);
  EXPECT_EQ(count_of(con, 0), con.pixels.size());
  EXPECT_EQ(con.fg, 15);
  EXPECT_EQ(con.pen_x, 320);
  EXPECT_EQ(con.pen_y, 240);
  EXPECT_EQ(con.row, 1);
  EXPECT_EQ(con.col, 1);
}

TEST(GraphicsModeTest, PaletteIsTheSixteenPcColours) {
  // Entry 6 breaks the regular pattern: red plus green at AA would give 0xAAAA00, but the PC
  // palette has brown, 0xAA5500.
  const unsigned expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(kPalette[i], expected[i]) << "colour " << i;
}

TEST_F(GraphicsTest, RectOutlineSetsExactlyItsEdges) {
  // Both corner orders give the same outline.
  for (auto [x1, y1, x2, y2] :
       {std::tuple{1, 18, 638, 463}, std::tuple{638, 463, 1, 18}, std::tuple{638, 18, 1, 463}}) {
    set_mode(con, ScreenMode::Graphics);
    draw_rect(con, x1, y1, x2, y2);
    std::set<Point> expected;
    for (int x = 1; x <= 638; ++x) expected.insert({x, 18}), expected.insert({x, 463});
    for (int y = 18; y <= 463; ++y) expected.insert({1, y}), expected.insert({638, y});
    // Two edges of 638 columns and two of 446 rows (463 - 18 + 1), less the four corners that both
    // share: 2164 pixels. This guards the expected set itself before it is used.
    EXPECT_EQ(expected.size(), size_t{2 * 638 + 2 * 446 - 4});
    EXPECT_EQ(pixels_of(con, 15), expected) << x1 << "," << y1 << " " << x2 << "," << y2;
  }
}

TEST_F(GraphicsTest, RectTakesAGivenColourAndSkipsOffSurfacePixels) {
  draw_rect(con, -5, -5, 4, 4, 9);
  // Only the right and bottom edges lie on the surface: 5 + 5 - 1 pixels.
  EXPECT_EQ(count_of(con, 9), 9u);
  EXPECT_EQ(con.pixel(4, 0), 9);
  EXPECT_EQ(con.pixel(0, 4), 9);
  // Just inside the corner at (4, 4), so it would be coloured if the rectangle were filled rather
  // than outlined.
  EXPECT_EQ(con.pixel(3, 3), 0);
}

TEST_F(GraphicsTest, FillTurnsExactlyTheInsideOfTheFrame) {
  draw_rect(con, 1, 18, 638, 463);
  flood_fill(con, 2, 19, 1, 15);
  // The inside runs from x = 2 to 637 and from y = 19 to 462, which is 636 by 444 pixels. Together
  // with the unchanged border count below, this rules out both a leak and a gap.
  EXPECT_EQ(count_of(con, 1), size_t{636 * 444});
  EXPECT_EQ(count_of(con, 15), size_t{2 * 638 + 2 * 446 - 4});
  EXPECT_EQ(con.pixel(2, 19), 1);
  EXPECT_EQ(con.pixel(637, 462), 1);
  EXPECT_EQ(con.pixel(0, 0), 0);
  EXPECT_EQ(con.pixel(639, 479), 0);
  EXPECT_EQ(con.pixel(1, 17), 0);
}

TEST_F(GraphicsTest, FillChangesNothingWhenTheSeedIsOnTheBorderOrOffTheSurface) {
  draw_rect(con, 1, 18, 638, 463);
  const std::vector<uint8_t> before = con.pixels;
  // Two seeds on the frame, a corner and the bottom edge, then one each beyond the left, right and
  // bottom of the surface. As no fill may change anything, the same picture serves all of them.
  for (Point seed : {Point{1, 18}, Point{300, 463}, Point{-1, 5}, Point{640, 5}, Point{5, 480}}) {
    flood_fill(con, seed.first, seed.second, 1, 15);
    EXPECT_EQ(con.pixels, before) << seed.first << "," << seed.second;
  }
}

TEST_F(GraphicsTest, FillCrossesPixelsOfAnyColourButTheBorder) {
  draw_rect(con, 10, 10, 50, 50);
  // A wall of the fill colour and one of another colour split the box in three;
  // neither may stop the fill, only the border colour does.
  draw_rect(con, 20, 11, 20, 49, 1);
  draw_rect(con, 30, 11, 30, 49, 4);
  // A fill that took pixels already in its own colour as done would stop at the wall at x = 20 and
  // never reach (45, 45).
  flood_fill(con, 12, 12, 1, 15);
  // The inside spans 11 to 49 both ways, 39 by 39 pixels, and both walls count towards it: one had
  // colour 1 already, the other is painted over.
  EXPECT_EQ(count_of(con, 1), size_t{39 * 39});
  EXPECT_EQ(count_of(con, 4), 0u);
  EXPECT_EQ(con.pixel(45, 45), 1);
}

TEST_F(GraphicsTest, FillIsBoundedByTheSurfaceEdges) {
  // The whole surface as one region: also shows the fill needs no deep recursion.
  set_pen(con, 300, 200);
  flood_fill(con, 0, 0, 2, 15);
  // The one pixel left out is the dot that set_pen plots in colour 15, which is also the border
  // colour here.
  EXPECT_EQ(count_of(con, 2), con.pixels.size() - 1);
  EXPECT_EQ(con.pixel(300, 200), 15);
}

TEST_F(GraphicsTest, CircleRadiiSetTheMidpointOutline) {
  // Offsets from the centre for one eighth of the circle; the loops below mirror them. The last
  // point of r2, {1, 2}, is itself a mirror of {2, 1}, and the set absorbs the repeat.
  const std::vector<Point> r2 = {{2, 0}, {2, 1}, {1, 2}};
  const std::vector<Point> r3 = {{3, 0}, {3, 1}, {2, 2}};
  const std::vector<Point> r20 = {{20, 0}, {20, 1}, {20, 2},  {20, 3},  {20, 4},  {19, 5},  {19, 6}, {19, 7},
                                  {18, 8}, {18, 9}, {17, 10}, {17, 11}, {16, 12}, {15, 13}, {14, 14}};
  struct Case {
    int radius;
    const std::vector<Point>* octant;
    size_t pixels;
  };
  // A point on an axis or on the diagonal has four mirror images, any other has eight. Radius 20
  // has {20, 0} and {14, 14} with four each and 13 others with eight: 8 + 104 = 112.
  for (const Case& c : {Case{2, &r2, 12}, Case{3, &r3, 16}, Case{20, &r20, 112}}) {
    set_mode(con, ScreenMode::Graphics);
    const int cx = 350;
    const int cy = 125;
    // A marked centre shows that drawing the circle neither plots nor clears it.
    con.pixel(cx, cy) = 6;
    draw_circle(con, cx, cy, c.radius);
    std::set<Point> expected;
    for (auto [x, y] : *c.octant) {
      for (auto [a, b] : {Point{x, y}, Point{y, x}}) {
        for (int sx : {-1, 1}) {
          for (int sy : {-1, 1}) expected.insert({cx + sx * a, cy + sy * b});
        }
      }
    }
    EXPECT_EQ(expected.size(), c.pixels);
    EXPECT_EQ(pixels_of(con, 15), expected) << "radius " << c.radius;
    EXPECT_EQ(con.pixel(cx, cy), 6) << "radius " << c.radius;
  }
}

TEST_F(GraphicsTest, CircleAtTheCornerKeepsItsOnSurfacePixels) {
  draw_circle(con, 0, 0, 3, 12);
  // Of the 16 pixels of radius 3, these five have no negative offset. Comparing the whole surface
  // also shows that the others were dropped, not wrapped round to another row or edge.
  EXPECT_EQ(pixels_of(con, 12), (std::set<Point>{{3, 0}, {0, 3}, {3, 1}, {1, 3}, {2, 2}}));
}

TEST_F(GraphicsTest, PenPathEmitterLeadAndRail) {
  set_pen(con, 356, 130);
  draw_path(con, "E13");
  // This starts where the last call left the pen: E13 goes from (356, 130) to (369, 117), and R120
  // from there to x = 489.
  draw_path(con, "R120");
  std::set<Point> expected;
  for (int k = 0; k <= 13; ++k) expected.insert({356 + k, 130 - k});
  for (int x = 369; x <= 489; ++x) expected.insert({x, 117});
  EXPECT_EQ(pixels_of(con, 15), expected);
  EXPECT_EQ(con.pen_x, 489);
  EXPECT_EQ(con.pen_y, 117);
}

TEST_F(GraphicsTest, PenPathDownSetsTheWholeColumn) {
  set_pen(con, 60, 300);
  draw_path(con, "D120");
  std::set<Point> expected;
  // A move of 120 sets 121 pixels, because the starting point is drawn too.
  for (int y = 300; y <= 420; ++y) expected.insert({60, y});
  EXPECT_EQ(pixels_of(con, 15), expected);
}

TEST_F(GraphicsTest, EveryPenLetterMovesItsWay) {
  struct Case {
    const char* path;
    int dx;
    int dy;
  };
  for (const Case& c : {Case{"U7", 0, -1}, Case{"D7", 0, 1}, Case{"L7", -1, 0}, Case{"R7", 1, 0},
                        Case{"E7", 1, -1}, Case{"F7", 1, 1}, Case{"G7", -1, 1}, Case{"H7", -1, -1}}) {
    set_mode(con, ScreenMode::Graphics);
    // This has to come after set_mode, which puts the foreground back to 15. A colour other than
    // 15 shows that the path uses the current one.
    set_colors(con, 3);
    set_pen(con, 100, 100);
    draw_path(con, c.path);
    std::set<Point> expected;
    for (int k = 0; k <= 7; ++k) expected.insert({100 + k * c.dx, 100 + k * c.dy});
    EXPECT_EQ(pixels_of(con, 3), expected) << c.path;
    EXPECT_EQ(con.pen_x, 100 + 7 * c.dx) << c.path;
    EXPECT_EQ(con.pen_y, 100 + 7 * c.dy) << c.path;
  }
}

TEST_F(GraphicsTest, PenPathWithSeveralMovesAndOffSurfaceEnds) {
  set_pen(con, 10, 10);
  draw_path(con, "R5D5");
  // Six pixels across and five more down, with the corner counted once.
  EXPECT_EQ(count_of(con, 15), 11u);
  EXPECT_EQ(con.pen_x, 15);
  EXPECT_EQ(con.pen_y, 15);

  set_mode(con, ScreenMode::Graphics);
  set_pen(con, 635, 10);
  draw_path(con, "R10");
  // Only x = 635 to 639 lie on the surface, but the pen still travels the full distance, to 645.
  EXPECT_EQ(count_of(con, 15), 5u);
  EXPECT_EQ(con.pen_x, 645);
  draw_path(con, "L15");  // back onto the surface from off it
  // From 645 the pen goes back to 630, so x = 630 to 639 are now set, five of them for the second
  // time.
  EXPECT_EQ(count_of(con, 15), 10u);
  EXPECT_EQ(con.pixel(629, 10), 0);
  EXPECT_EQ(con.pixel(630, 10), 15);
}

TEST_F(GraphicsTest, MalformedPenPathDrawsOnlyTheMovesBeforeIt) {
  // An unknown letter, a missing count, a lower-case letter, a negative count and an empty path.
  // The single pixel expected is the pen's own starting dot.
  for (const char* bad : {"X5", "R", "r5", "R-5", ""}) {
    set_mode(con, ScreenMode::Graphics);
    set_pen(con, 100, 100);
    draw_path(con, bad);
    EXPECT_EQ(count_of(con, 15), 1u) << bad;
    EXPECT_EQ(con.pen_x, 100) << bad;
  }
  // The surface is not cleared first, but the last round left only (100, 100), which this path
  // covers anyway. R5 gives x = 100 to 105, six pixels, and the D5 after the bad character is not
  // drawn.
  set_pen(con, 100, 100);
  draw_path(con, "R5?D5");
  EXPECT_EQ(count_of(con, 15), 6u);
  EXPECT_EQ(con.pen_x, 105);
  EXPECT_EQ(con.pen_y, 100);
}

// ---- text over the picture ----

TEST_F(GraphicsTest, TextStaysInsideItsCellsAndBlanksWhatWasUnder) {
  flood_fill(con, 0, 0, 1, 15);  // the whole surface blue
  const std::vector<uint8_t> before = con.pixels;
  set_colors(con, 14);
  write_inline(con, "AB");
  for (int y = 0; y < kHeightPx; ++y) {
    for (int x = 0; x < kWidthPx; ++x) {
      const bool in_text = x < 16 && y < 16;
      if (in_text) {
        EXPECT_TRUE(con.pixel(x, y) == 14 || con.pixel(x, y) == 0) << x << "," << y;
      } else if (con.pixel(x, y) != before[static_cast<size_t>(y) * kWidthPx + x]) {
        ADD_FAILURE() << "changed outside the text at " << x << "," << y;
        // One stray pixel is enough to fail; going on could report hundreds of thousands.
        return;
      }
    }
  }
  // Without this, two cells blanked to black with no letters in them would pass the loop above.
  EXPECT_GT(pixels_of(con, 14).size(), 10u);
}

TEST_F(GraphicsTest, CellRowsAndColumnsMapToPixels) {
  // Rows and columns count from 1 and a cell is 8 by 16 pixels, so this is the last cell of the
  // surface: x = 79 * 8 = 632, y = 29 * 16 = 464.
  move_cursor(con, 30, 80);
  write_inline(con, "\xDB");  // full block
  std::set<Point> expected;
  for (int y = 464; y <= 479; ++y) {
    for (int x = 632; x <= 639; ++x) expected.insert({x, y});
  }
  EXPECT_EQ(pixels_of(con, 15), expected);
}

TEST_F(GraphicsTest, XorCursorComesOffExactly) {
  // A cell of mixed colours, half blue and half text.
  flood_fill(con, 0, 0, 1, 15);
  move_cursor(con, 5, 10);
  set_colors(con, 13);
  write_inline(con, "Z");
  const std::vector<uint8_t> before = con.pixels;
  for (uint8_t glyph : {uint8_t{219}, uint8_t{220}}) {
    // One plain blue cell and the one holding the letter. Applying the same XOR twice restores any
    // colour: 1 ^ 13 = 12, and 12 ^ 13 = 1.
    xor_glyph_cell(con, 5, 11, glyph, 13);
    xor_glyph_cell(con, 5, 10, glyph, 13);
    // Proves that the cursor was really drawn, as otherwise the comparison after its removal would
    // mean nothing.
    EXPECT_NE(con.pixels, before);
    xor_glyph_cell(con, 5, 10, glyph, 13);
    xor_glyph_cell(con, 5, 11, glyph, 13);
    EXPECT_EQ(con.pixels, before) << "glyph " << int{glyph};
  }
}

TEST_F(GraphicsTest, XorLowerHalfBlockLeavesTheUpperRowsAlone) {
  flood_fill(con, 0, 0, 1, 15);
  xor_glyph_cell(con, 2, 3, 220, 14);
  // Upper rows keep blue; the lower rows are blue xor yellow.
  EXPECT_EQ(con.pixel(16, 16), 1);
  EXPECT_EQ(con.pixel(23, 31), 1 ^ 14);
  EXPECT_EQ(con.pixel(16, 31), 1 ^ 14);
}

TEST_F(GraphicsTest, LineEntryCursorIsAnXorBlockAndIsTakenAway) {
  flood_fill(con, 0, 0, 1, 15);
  set_colors(con, 14);
  // The surface at each key wait: Ins, then Enter.
  testing::ScriptHost host({key(KeyCode::Ins)}, testing::AfterScript::Enter);
  std::vector<std::vector<uint8_t>> seen;
  // Copies the surface while the cursor is showing, since read_line has taken it away again by the
  // time it returns.
  host.on_read = [&seen](const Console& shown) { seen.push_back(shown.pixels); };
  con.host = &host;
  move_cursor(con, 10, 1);
  const std::vector<uint8_t> before = con.pixels;
  EXPECT_EQ(read_line(con, ""), "");
  ASSERT_EQ(seen.size(), 2u);
  // Overwrite mode: the full cell at row 10, column 1 is blue xor yellow.
  auto at = [](const std::vector<uint8_t>& px, int x, int y) { return px[static_cast<size_t>(y) * kWidthPx + x]; };
  for (int y = 144; y < 160; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(at(seen[0], x, y), 1 ^ 14) << x << "," << y;
  }
  EXPECT_EQ(at(seen[0], 8, 150), 1);
  // Insert mode: the lower half block.
  EXPECT_EQ(at(seen[1], 3, 144), 1);
  EXPECT_EQ(at(seen[1], 3, 159), 1 ^ 14);
  // Enter on row 10 moves down without a scroll, so every pixel is back.
  EXPECT_EQ(con.pixels, before);
  // The console belongs to the fixture and outlives the local host, so it must not keep a pointer
  // to it.
  con.host = nullptr;
}

TEST_F(GraphicsTest, LineEndOnTheLastTwoRowsScrollsTheWindowPixels) {
  for (int start_row : {29, 30}) {
    set_mode(con, ScreenMode::Graphics);
    for (int y = 0; y < kHeightPx; ++y) {
      // Colours 1 to 15 repeat down the surface and never use 0, so blanked rows stand out. A
      // scroll by 16 rows shifts the pattern by one colour: row 0 goes from 1 to 2.
      for (int x = 0; x < kWidthPx; ++x) con.pixel(x, y) = static_cast<uint8_t>(1 + y % 15);
    }
    const std::vector<uint8_t> before = con.pixels;
    move_cursor(con, start_row, 7);
    write_line(con, "");
    EXPECT_EQ(con.row, 29);
    EXPECT_EQ(con.col, 1);
    for (int y = 0; y < kHeightPx; ++y) {
      // The window is text rows 1 to 29, pixel rows 0 to 463. Its contents move up 16 pixels, its
      // last text row (448 to 463) is blanked, and text row 30 below it stays as it was.
      const int from = y < 448 ? y + 16 : y;
      const uint8_t want = (y >= 448 && y < 464) ? 0 : before[static_cast<size_t>(from) * kWidthPx];
      // Each pixel row has a single colour, so a sample will do. Steps of 71 end exactly on x =
      // 639 and so include both side edges.
      for (int x = 0; x < kWidthPx; x += 71) {
        ASSERT_EQ(con.pixel(x, y), want) << "row " << start_row << " y " << y;
      }
    }
  }
}

TEST_F(GraphicsTest, LineEndAboveTheWindowBottomDoesNotScroll) {
  flood_fill(con, 0, 0, 1, 15);
  const std::vector<uint8_t> before = con.pixels;
  // The cursor moves onto row 29, the last of the window, which still needs no scroll.
  move_cursor(con, 28, 1);
  write_line(con, "");
  EXPECT_EQ(con.row, 29);
  EXPECT_EQ(con.pixels, before);
}

}  // namespace
}  // namespace vesk
