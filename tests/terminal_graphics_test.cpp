// The graphics screen in a terminal: the choice between pixels and cells, the
// sixel and kitty pictures decoded back to pixels, and the cell fallback on a
// small drawn fixture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "console/console.h"
#include "console/graphics.h"
#include "host/terminal/cell_fallback.h"
#include "host/terminal/graphics_caps.h"
#include "host/terminal/painter.h"
#include "host/terminal/pixel_encoders.h"
#include "support/pixel_decoders.h"

namespace vesk::term {
namespace {

TEST(TerminalGraphics, ChoiceFromOptionMultiplexerAndAnswers) {
  GraphicsProbe none;
  GraphicsProbe sixel;
  note_device_attributes(sixel, "62;4;6;22");
  GraphicsProbe kitty;
  note_device_attributes(kitty, "62;22");
  note_kitty_reply(kitty, "i=31;OK");
  GraphicsProbe both = sixel;
  note_kitty_reply(both, "i=31;OK");

  EXPECT_TRUE(sixel.answered && sixel.sixel && !sixel.kitty);
  EXPECT_TRUE(kitty.kitty && !kitty.sixel);
  EXPECT_EQ(choose_graphics(std::nullopt, false, none), GraphicsOutput::Cells);
  EXPECT_EQ(choose_graphics(std::nullopt, false, sixel), GraphicsOutput::Sixel);
  EXPECT_EQ(choose_graphics(std::nullopt, false, kitty), GraphicsOutput::Kitty);
  EXPECT_EQ(choose_graphics(std::nullopt, false, both), GraphicsOutput::Kitty);
  EXPECT_EQ(choose_graphics(std::nullopt, true, both), GraphicsOutput::Cells);  // inside tmux
  EXPECT_EQ(choose_graphics(GraphicsOutput::Sixel, true, none), GraphicsOutput::Sixel);
  EXPECT_EQ(choose_graphics(GraphicsOutput::Cells, false, both), GraphicsOutput::Cells);
}

TEST(TerminalGraphics, AnswersThatDoNotCount) {
  GraphicsProbe p;
  note_device_attributes(p, "64;1;2;6;9;15;18;21;22");  // VTE: no 4
  note_kitty_reply(p, "i=31;ENOENT:unsupported");
  note_kitty_reply(p, "i=7;OK");  // someone else's image
  EXPECT_TRUE(p.answered);
  EXPECT_FALSE(p.sixel);
  EXPECT_FALSE(p.kitty);
  note_device_attributes(p, "4");  // a class of 4 is not the sixel feature
  EXPECT_FALSE(p.sixel);
}

TEST(TerminalGraphics, CellSizeAnswer) {
  struct Case {
    const char* params;
    int width, height;  // 0: not taken
  } cases[] = {
      {"6;16;8", 8, 16},  {"6;13;6", 6, 13}, {"6;0;0", 0, 0}, {"4;480;640", 0, 0},       {"6;16", 0, 0},
      {"6;16;8;1", 0, 0}, {"6;1x;8", 0, 0},  {"6;;8", 0, 0},  {"6;99999999999;8", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    const auto cell = parse_cell_size_reply(c.params);
    EXPECT_EQ(cell.has_value(), c.width > 0);
    if (cell) {
      EXPECT_EQ(cell->width, c.width);
      EXPECT_EQ(cell->height, c.height);
    }
  }
}

TEST(TerminalGraphics, MultiplexerDetection) {
  EXPECT_TRUE(inside_multiplexer("xterm-256color", "/tmp/tmux-0/default,1,0", ""));
  EXPECT_TRUE(inside_multiplexer("xterm", "", "1234.pts-0.host"));
  EXPECT_TRUE(inside_multiplexer("screen-256color", "", ""));
  EXPECT_TRUE(inside_multiplexer("tmux-256color", "", ""));
  EXPECT_FALSE(inside_multiplexer("xterm-kitty", "", ""));
}

std::vector<uint8_t> random_picture(int w, int h) {
  std::mt19937 rng(3);
  std::vector<uint8_t> px(static_cast<size_t>(w) * h);
  // Runs of colour like a drawing, with single odd pixels among them.
  uint8_t c = 0;
  for (auto& p : px) {
    if (rng() % 9 == 0) c = static_cast<uint8_t>(rng() % 16);
    p = rng() % 50 == 0 ? static_cast<uint8_t>(rng() % 16) : c;
  }
  return px;
}

TEST(TerminalGraphics, SixelDecodesToTheSamePixels) {
  // An odd height leaves a part band at the bottom.
  const int w = 64, h = 31;
  const auto px = random_picture(w, h);
  const auto pic = testing::decode_sixel(encode_sixel(px, w, h));
  ASSERT_TRUE(pic.ok);
  ASSERT_EQ(pic.width_px, w);
  ASSERT_EQ(pic.height_px, h);
  EXPECT_FALSE(pic.painted_outside);  // the part band's spare rows stay unpainted
  for (int i = 0; i < w * h; ++i) {
    const unsigned want = kPalette[px[i]];
    // Sixel colours are whole percents: each channel within 2 of the palette.
    for (int shift : {16, 8, 0}) {
      const int got_c = static_cast<int>(pic.rgb[i] >> shift & 0xFF);
      const int want_c = static_cast<int>(want >> shift & 0xFF);
      ASSERT_LE(std::abs(got_c - want_c), 2) << "pixel " << i;
    }
  }
}

// A band is covered in one run of its field colour and the rest painted over
// it; a colour stops after its last pixel, and the colour once chosen holds
// into the next band. Colour registers are numbered by how many pixels have
// the colour. Worked out by hand for a blue field 10 x 7 with a red column at
// x = 3: blue is register 0, red 1; band 1 is rows 0-5 ('~' all six bits, '?'
// none), band 2 row 6 only ('@' the top bit).
TEST(TerminalGraphics, SixelCoversEachBandThenPaintsWhatIsLeft) {
  std::vector<uint8_t> px(10 * 7, 1);
  for (int y = 0; y < 7; ++y) px[static_cast<size_t>(y) * 10 + 3] = 4;
  EXPECT_EQ(encode_sixel(px, 10, 7),
            "\x1bP0;1q\"1;1;10;7#0;2;0;0;67#1;2;67;0;0"
            "#0!10~$#1???~-"
            "#0!10@$#1???@\x1b\\");
  // Red is the field of band 2, so that band starts in the colour band 1 ended in.
  for (int x = 0; x < 10; ++x) px[60 + static_cast<size_t>(x)] = x == 3 ? 1 : 4;
  EXPECT_EQ(encode_sixel(px, 10, 7),
            "\x1bP0;1q\"1;1;10;7#0;2;0;0;67#1;2;67;0;0"
            "#0!10~$#1???~-"
            "!10@$#0???@\x1b\\");
}

TEST(TerminalGraphics, KittyDecodesToTheExactPalette) {
  const auto px = random_picture(kWidthPx, kHeightPx);
  const std::string bytes = encode_kitty(px, kWidthPx, kHeightPx);
  EXPECT_NE(bytes.find("m=1;"), std::string::npos);  // big enough to need chunks
  const auto pic = testing::decode_kitty(bytes);
  ASSERT_TRUE(pic.ok);
  ASSERT_EQ(pic.width_px, kWidthPx);
  ASSERT_EQ(pic.height_px, kHeightPx);
  for (size_t i = 0; i < px.size(); ++i) ASSERT_EQ(pic.rgb[i], kPalette[px[i]]) << i;
}

// Cell (row, col) covers x 8(col-1).., y 16(row-1)..; lines are drawn through cell
// middles the way the schematic draws its wires.
class CellFallback : public ::testing::Test {
 protected:
  Console con;
  void SetUp() override {
    set_mode(con, ScreenMode::Graphics);
    set_colors(con, 15);
  }
  static int x_of(int col) { return (col - 1) * kCellWidthPx; }
  // A pen path of one move, e.g. pen_move('R', 40).
  static std::string pen_move(char direction, int count) {
    std::string path(1, direction);
    path += std::to_string(count);
    return path;
  }
  static int y_of(int row) { return (row - 1) * kCellHeightPx; }
  char32_t ch(int row, int col) { return drawn_cell(con, row, col).ch; }
};

TEST_F(CellFallback, WiresBecomeBoxDrawingLines) {
  // A wire along row 5 from column 2 to column 10, then down to row 12,
  // with a branch up from column 6.
  set_pen(con, x_of(2) + 3, y_of(5) + 7);
  draw_path(con, pen_move('R', x_of(10) - x_of(2)));
  draw_path(con, pen_move('D', y_of(12) - y_of(5)));
  set_pen(con, x_of(6) + 3, y_of(5) + 7);
  draw_path(con, pen_move('U', y_of(5) - y_of(2)));
  EXPECT_EQ(ch(5, 2), U'\u2576');  // the wire starts here: right half only
  EXPECT_EQ(ch(5, 4), U'\u2500');
  EXPECT_EQ(ch(5, 6), U'\u2534');  // the branch up
  EXPECT_EQ(ch(5, 10), U'\u2510');
  EXPECT_EQ(ch(8, 10), U'\u2502');
  EXPECT_EQ(ch(3, 6), U'\u2502');
  EXPECT_EQ(drawn_cell(con, 5, 4).pen, (Pen{15, 0, false}));
}

TEST_F(CellFallback, LineOnACellEdgeIsNotACorner) {
  // A rectangle whose sides run on the first and last pixels of cells.
  draw_rect(con, x_of(3), y_of(3), x_of(9) - 1 + 8, y_of(7) + 15);
  EXPECT_EQ(ch(3, 3), U'\u250C');
  EXPECT_EQ(ch(3, 5), U'\u2500');
  EXPECT_EQ(ch(5, 3), U'\u2502');
  EXPECT_EQ(ch(7, 9), U'\u2518');
}

TEST_F(CellFallback, FillsShowAsBackgroundAndTheirEdgesAsBlocks) {
  draw_rect(con, x_of(2), y_of(2) + 8, x_of(12) + 3, y_of(8) + 7);
  flood_fill(con, x_of(5), y_of(5), 1, 15);
  const ScreenCell inside = drawn_cell(con, 5, 5);
  EXPECT_EQ(inside.ch, U' ');
  EXPECT_EQ(inside.pen.bg, 1);
  // The wire along the blue fill's top runs through the middle of row 2.
  EXPECT_EQ(ch(2, 5), U'\u2500');
  EXPECT_EQ(drawn_cell(con, 2, 5).pen.fg, 15);
}

TEST_F(CellFallback, HalfFilledCellIsAQuadrantBlock) {
  for (int y = y_of(4); y < y_of(4) + 8; ++y)
    for (int x = x_of(4); x < x_of(4) + 8; ++x) con.pixel(x, y) = 4;
  const ScreenCell cell = drawn_cell(con, 4, 4);
  EXPECT_EQ(cell.ch, U'\u2580');  // upper half block
  EXPECT_EQ(cell.pen.fg, 4);
  EXPECT_EQ(cell.pen.bg, 0);
}

TEST_F(CellFallback, CurvesBecomeBraille) {
  draw_circle(con, x_of(20), y_of(10), 20);
  const char32_t c = ch(10, 17);  // on the left of the circle's outline
  EXPECT_GE(c, U'\u2801');
  EXPECT_LE(c, U'\u28FF');
}

TEST_F(CellFallback, TextCellsShowTheirCharacterOnBlack) {
  flood_fill(con, 0, 0, 1, 15);
  set_colors(con, 14);
  move_cursor(con, 2, 3);
  write_inline(con, "R1");
  const Frame f = graphics_cells_frame(con);
  EXPECT_EQ(f.rows, kGraphicsRows);
  EXPECT_EQ(f.at(2, 3), (ScreenCell{U'R', Pen{14, 0, false}}));
  EXPECT_EQ(f.at(2, 4), (ScreenCell{U'1', Pen{14, 0, false}}));
  EXPECT_EQ(f.at(2, 5).pen.bg, 1);
}

TEST(TerminalGraphics, LinuxConsoleFontGetsShadesForPatterns) {
  struct Case {
    char32_t in, out;
  } cases[] = {
      {U'\u28FF', U'\u2593'}, {U'\u2801', U'\u2591'}, {U'\u2800', U' '},      {U'\u281B', U'\u2592'},
      {U'\u2598', U'\u2591'}, {U'\u259A', U'\u2592'}, {U'\u259B', U'\u2593'}, {U'\u2580', U'\u2580'},
      {U'\u2576', U'\u2500'}, {U'\u2577', U'\u2502'}, {U'\u250C', U'\u250C'}, {U'A', U'A'},
  };
  for (const Case& c : cases) EXPECT_EQ(nearest_cp437_shape(c.in), c.out) << std::hex << uint32_t(c.in);
}

TEST(TerminalGraphics, PixelsOnlyWhereThePictureFits) {
  struct Case {
    GraphicsOutput out;
    TermSize size;
    bool fits;
  } cases[] = {
      {GraphicsOutput::Cells, {40, 100, 1000, 800}, false},
      // Kitty shows the picture at a whole scale where the pixels are known (it
      // needs no spare row), and over the text screens' 80 x 25 cells where not.
      {GraphicsOutput::Kitty, {25, 80, 320, 200}, false},
      {GraphicsOutput::Kitty, {24, 80, 640, 480}, true},
      {GraphicsOutput::Kitty, {25, 80, 800, 475}, false},  // 10 x 19 cells
      {GraphicsOutput::Kitty, {26, 80, 800, 494}, true},
      {GraphicsOutput::Kitty, {40, 79, 1264, 1280}, true},
      {GraphicsOutput::Kitty, {25, 80, 0, 0}, true},
      {GraphicsOutput::Kitty, {24, 80, 0, 0}, false},
      // Sixel pixels are counted when the terminal says how many it has.
      {GraphicsOutput::Sixel, {30, 80, 639, 600}, false},
      {GraphicsOutput::Sixel, {30, 80, 640, 480}, false},  // no spare row (16 pixels)
      {GraphicsOutput::Sixel, {31, 80, 640, 496}, true},
      // xterm -ti vt340 at 80 x 30 with its 6 x 13 font and 2-pixel border.
      {GraphicsOutput::Sixel, {30, 80, 484, 394}, false},
      // Not said: the picture when the cells of the screen fit.
      {GraphicsOutput::Sixel, {30, 80, 0, 0}, true},
      {GraphicsOutput::Sixel, {29, 100, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.rows) + "x" + std::to_string(c.size.cols) + " " +
                 std::to_string(c.size.width_px) + "x" + std::to_string(c.size.height_px));
    EXPECT_EQ(Painter::pixels_fit(c.out, c.size), c.fits);
  }
}

}  // namespace
}  // namespace vesk::term
