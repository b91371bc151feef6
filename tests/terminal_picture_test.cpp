// The graphics screen's picture sent as changes: the changed cells found as a few
// rectangles, sixel rectangles kept off the rows below the picture, and random
// edits and real typing at the component panel replayed into a pixel terminal,
// which must then show the next surface pixel for pixel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "app/program.h"
#include "console/console.h"
#include "console/graphics.h"
#include "console/key_script.h"
#include "host/terminal/cell_fallback.h"
#include "host/terminal/diff_encoder.h"
#include "host/terminal/painter.h"
#include "host/terminal/picture_diff.h"
#include "support/pixel_decoders.h"
#include "support/program_snapshot.h"

namespace vesk::term {
namespace {

using Pixels = std::vector<uint8_t>;

Pixels blank() { return Pixels(static_cast<size_t>(kWidthPx) * kHeightPx, 0); }

void paint_rect(Pixels& px, PixelRect r, uint8_t color) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) px[static_cast<size_t>(y) * kWidthPx + x] = color;
}

TEST(TerminalPicture, ChangedCellsBecomeAFewRectangles) {
  struct Case {
    const char* what;
    std::vector<PixelRect> edits;  // each filled with colour 4
    std::vector<PixelRect> want;
  } cases[] = {
      {"one pixel", {{20, 33, 1, 1}}, {{16, 32, 8, 16}}},
      {"a pixel in the last cell", {{639, 479, 1, 1}}, {{632, 464, 8, 16}}},
      {"two cells two apart on a row", {{0, 0, 1, 1}, {24, 0, 1, 1}}, {{0, 0, 32, 16}}},
      {"two cells far apart", {{0, 0, 1, 1}, {320, 0, 1, 1}}, {{0, 0, 8, 16}, {320, 0, 8, 16}}},
      {"a column of cells", {{100, 20, 2, 40}}, {{96, 16, 8, 48}}},
      {"an L shape", {{8, 16, 40, 1}, {8, 16, 1, 40}}, {{8, 16, 40, 48}}},
      {"two rows apart", {{0, 0, 1, 1}, {0, 40, 1, 1}}, {{0, 0, 8, 16}, {0, 32, 8, 16}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pixels after = blank();
    for (const PixelRect& r : c.edits) paint_rect(after, r, 4);
    EXPECT_EQ(changed_rects(blank(), after, kCellWidthPx, kCellHeightPx), c.want);
  }
  EXPECT_TRUE(changed_rects(blank(), blank(), 8, 16).empty());
  // Cells that do not divide the picture: the last column and row are clipped.
  Pixels after = blank();
  paint_rect(after, {639, 479, 1, 1}, 2);
  EXPECT_EQ(changed_rects(blank(), after, 9, 18), (std::vector<PixelRect>{{639, 468, 1, 12}}));
}

TEST(TerminalPicture, SixelRectanglesNeverReachBelowThePicture) {
  for (int cell_h : {16, 17, 18, 20, 24}) {
    for (int y = 0; y < kHeightPx; y += cell_h) {
      for (int rows : {1, 2, 4}) {
        const PixelRect r{80, y, 16, std::min(rows * cell_h, kHeightPx - y)};
        const PixelRect s = sixel_safe_rect(r, cell_h);
        SCOPED_TRACE(std::to_string(cell_h) + " px cells, y " + std::to_string(y));
        EXPECT_EQ(s.y % cell_h, 0);
        EXPECT_LE(s.y, r.y);
        EXPECT_EQ(s.y + s.h >= r.y + r.h, true);
        EXPECT_LE(s.y + (s.h + 5) / 6 * 6, kHeightPx);
        if (r.y + (r.h + 5) / 6 * 6 <= kHeightPx) {
          EXPECT_EQ(s, r);  // only moved when it must be
        }
      }
    }
  }
}

// What the pixel terminal shows of the picture, compared with the surface:
// exact for kitty, sixel colours within 2 per channel (they are whole percents).
// `left` and `top`: where the picture's corner is on the terminal, in pixels;
// `width` and `height`: the size it is shown at (scaled to the nearest pixel).
int wrong_pixels(const testing::PixelTerminal& term, const Pixels& want, bool exact, int left = 0, int top = 0,
                 int shown_width = kWidthPx, int shown_height = kHeightPx) {
  const std::vector<uint32_t> shown = term.shown();
  const int width = term.width_px(), height = term.height_px();
  int bad = 0;
  uint32_t last_got = 0, last_need = 0;
  bool last_ok = true;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t got = shown[static_cast<size_t>(y) * width + x];
      // Outside the picture the screen stays blank.
      const int px = x - left, py = y - top;
      const uint32_t need = px >= 0 && py >= 0 && px < shown_width && py < shown_height
                                ? kPalette[want[static_cast<size_t>(py * kHeightPx / shown_height) * kWidthPx +
                                                px * kWidthPx / shown_width]]
                                : 0;
      if (got != last_got || need != last_need) {
        last_got = got;
        last_need = need;
        last_ok = got == need;
        if (!exact) {
          last_ok = true;
          for (int shift : {16, 8, 0})
            last_ok = last_ok && std::abs(int(got >> shift & 0xFF) - int(need >> shift & 0xFF)) <= 2;
        }
      }
      bad += !last_ok;
    }
  return bad;
}

// Small edits like the program's (a glyph, the text cursor, a wire, a pixel),
// now and then a big fill, and now and then a terminal that forgot the picture.
void random_edit(Pixels& px, PictureShadow& shadow, std::mt19937& rng) {
  std::uniform_int_distribution<int> any_x(0, kWidthPx - 1), any_y(0, kHeightPx - 1), color(0, 15), kind(0, 19);
  const int k = kind(rng);
  const uint8_t c = static_cast<uint8_t>(color(rng));
  if (k == 0) {
    paint_rect(px, {0, any_y(rng) / 2, kWidthPx, kHeightPx / 2}, c);  // big: goes whole
  } else if (k == 1) {
    shadow.pixels.clear();  // as after Ctrl+L or a resize
  } else if (k < 8) {
    const int x = any_x(rng) / 8 * 8, y = any_y(rng) / 16 * 16;
    for (int dy = 0; dy < 16; ++dy)
      for (int dx = 0; dx < 8; ++dx)
        if ((dx * 7 + dy * 3 + c) % 5 == 0) px[static_cast<size_t>(y + dy) * kWidthPx + x + dx] ^= c;
  } else if (k < 14) {
    const int x = any_x(rng), y = any_y(rng);
    paint_rect(px, {x, y, std::min(60, kWidthPx - x), 1}, c);
  } else {
    for (int n = 0; n < 1 + k % 4; ++n) px[static_cast<size_t>(any_y(rng)) * kWidthPx + any_x(rng)] = c;
  }
}

TEST(TerminalPicture, RandomEditsReplayPixelForPixel) {
  struct Case {
    GraphicsOutput output;
    int cell_w, cell_h, rows, cols;
  } cases[] = {
      // The picture's own cells with the spare row a sixel terminal needs, and
      // terminals whose cells are not the picture's.
      {GraphicsOutput::Sixel, 8, 16, 31, 80},  {GraphicsOutput::Kitty, 8, 16, 30, 80},
      {GraphicsOutput::Sixel, 10, 20, 25, 64}, {GraphicsOutput::Kitty, 9, 18, 27, 72},
      {GraphicsOutput::Sixel, 7, 17, 30, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.output == GraphicsOutput::Sixel ? "sixel " : "kitty ") + std::to_string(c.cell_w) +
                 "x" + std::to_string(c.cell_h));
    std::mt19937 rng(11);
    testing::PixelTerminal term(c.rows, c.cols, c.cell_w, c.cell_h);
    const PictureMode mode{c.output, c.cell_w, c.cell_h};
    PictureShadow shadow;
    Pixels px = blank();
    paint_rect(px, {40, 40, 300, 200}, 1);
    size_t patch_bytes = 0, patches = 0;
    for (int step = 0; step < 100; ++step) {
      SCOPED_TRACE(step);
      random_edit(px, shadow, rng);
      const bool was_known = !shadow.pixels.empty();
      const PictureUpdate u = encode_picture(shadow, px, mode);
      term.feed(u.bytes);
      shadow = u.shadow;
      ASSERT_EQ(term.error, "");
      ASSERT_EQ(wrong_pixels(term, px, c.output == GraphicsOutput::Kitty), 0);
      ASSERT_LE(term.sixel_bottom_px, kHeightPx);
      ASSERT_EQ(term.kitty_images(), c.output == GraphicsOutput::Kitty ? shadow.patches.size() + 1 : 0);
      if (was_known && !u.bytes.empty() && u.bytes.find("\x1b[H") == std::string::npos) {
        patch_bytes += u.bytes.size();
        ++patches;
      }
    }
    EXPECT_GT(patches, 70u);  // most edits went out as patches
    std::printf("[ picture  ] %zu patch frames, %zu bytes each on average\n", patches, patch_bytes / patches);
  }
}

TEST(TerminalPicture, WholePictureWhenPatchesCannotBeTrusted) {
  Pixels before = blank();
  paint_rect(before, {0, 0, 100, 100}, 3);
  Pixels small = before;
  small[5000] = 9;
  Pixels large = before;
  paint_rect(large, {0, 0, kWidthPx, kHeightPx / 2}, 2);
  const PictureShadow known{before, {}, kKittyFirstPatchId};
  const PictureShadow unknown{};
  PictureShadow worn = known;
  worn.next_patch_id = kKittyFirstPatchId + kKittyMaxPatches;
  struct Case {
    const char* what;
    const PictureShadow* shadow;
    const Pixels* next;
    PictureMode mode;
    bool whole, clears;
  } cases[] = {
      {"small change", &known, &small, {GraphicsOutput::Sixel, 8, 16}, false, false},
      {"terminal forgot the picture", &unknown, &small, {GraphicsOutput::Sixel, 8, 16}, true, true},
      {"cell size not known", &known, &small, {GraphicsOutput::Sixel, 0, 0}, true, false},
      {"half the picture changed", &known, &large, {GraphicsOutput::Kitty, 8, 16}, true, false},
      {"kitty patches used up", &worn, &small, {GraphicsOutput::Kitty, 8, 16}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PictureUpdate u = encode_picture(*c.shadow, *c.next, c.mode);
    EXPECT_EQ(u.bytes.find("\x1b[H") != std::string::npos, c.whole);
    EXPECT_EQ(u.bytes.find("\x1b[2J") != std::string::npos, c.clears);
    EXPECT_EQ(u.shadow.pixels, *c.next);
    if (c.whole) {
      EXPECT_TRUE(u.shadow.patches.empty());
    }
  }
  EXPECT_EQ(encode_picture(known, before, {GraphicsOutput::Kitty, 8, 16}).bytes, "");
}

TEST(TerminalPicture, WholeKittyPictureTakesThePatchesAway) {
  testing::PixelTerminal term(30, 80, 8, 16);
  const PictureMode mode{GraphicsOutput::Kitty, 8, 16};
  PictureShadow shadow;
  Pixels px = blank();
  for (int i = 0; i < 6; ++i) {
    px[static_cast<size_t>(i) * 40 * kWidthPx + i * 50] = static_cast<uint8_t>(i + 1);
    const PictureUpdate u = encode_picture(shadow, px, mode);
    term.feed(u.bytes);
    shadow = u.shadow;
  }
  EXPECT_EQ(term.kitty_images(), 6u);  // the base and five patches
  shadow.pixels.clear();               // Ctrl+L
  term.feed(encode_picture(shadow, px, mode).bytes);
  EXPECT_EQ(term.error, "");
  EXPECT_EQ(term.kitty_images(), 1u);
  EXPECT_EQ(wrong_pixels(term, px, true), 0);
}

// The painter as the front end drives it, frame by frame: the terminal's cell
// size comes from its window size, the text screen in between takes every kitty
// image away, and a window size with a margin in it (not a whole number of
// cells) sends whole pictures.
// A whole picture: a sixel image of the surface's size, or the kitty base image (id 1).
bool whole(const std::string& bytes) {
  return bytes.find("\"1;1;640;480") != std::string::npos || bytes.find(",i=1,") != std::string::npos;
}

class PainterFrames : public ::testing::Test {
 protected:
  std::string paint(Painter& painter, const Console& con, TermSize size) {
    EXPECT_EQ(painter.paint(con, size), Shown::Whole);
    return painter.take_output();
  }
};

TEST_F(PainterFrames, PatchesOnlyWhereTheCellSizeIsKnown) {
  for (GraphicsOutput output : {GraphicsOutput::Sixel, GraphicsOutput::Kitty}) {
    SCOPED_TRACE(output == GraphicsOutput::Sixel ? "sixel" : "kitty");
    Painter painter(EncodeMode{}, false);
    painter.set_graphics(output);
    testing::PixelTerminal term(31, 80, 8, 16);
    const TermSize cells{31, 80, 640, 496};
    Console con;
    set_mode(con, ScreenMode::Graphics);
    paint_rect(con.pixels, {100, 100, 200, 100}, 2);
    std::string frame = paint(painter, con, cells);
    EXPECT_TRUE(whole(frame));
    term.feed(frame);
    con.pixel(150, 150) = 14;
    const std::string patch = paint(painter, con, cells);
    EXPECT_LT(patch.size(), 300u);
    term.feed(patch);
    Console text;
    term.feed(paint(painter, text, cells));
    con.pixel(151, 150) = 14;
    term.feed(paint(painter, con, cells));  // whole again, onto a cleared screen
    con.pixel(152, 150) = 14;
    frame = paint(painter, con, cells);
    EXPECT_LT(frame.size(), 300u);
    term.feed(frame);
    EXPECT_EQ(term.error, "");
    // At its own size in the top left corner (30 of the 31 rows: centring leaves none above).
    EXPECT_EQ(wrong_pixels(term, con.pixels, output == GraphicsOutput::Kitty), 0);
    // A window of odd pixels says nothing of the cells: the picture goes whole.
    con.pixel(153, 150) = 14;
    EXPECT_TRUE(whole(paint(painter, con, TermSize{31, 80, 650, 500})));
  }
}

// A terminal with room for twice the picture gets a sixel picture of twice the
// size, centred, and patches placed at whole cells of it: with cells of 10 x 20
// a picture pixel is half a cell's width; with 9 x 18 two cells make 9 of them.
TEST_F(PainterFrames, SixelAtTheLargestWholeScaleThatFits) {
  struct Case {
    int rows, cols, cell_w, cell_h;
    int left_px, top_px;
  } cases[] = {
      // 130 x 50 cells of 10 x 20: 1280 x 960 is 128 x 48 cells, one column and
      // one row (of the two, the other spare for the cursor) before it.
      {50, 130, 10, 20, 10, 20},
      // 150 x 56 cells of 9 x 18: 1280 x 960 is 143 (142.2) x 54 (53.3) cells;
      // 3 columns before, and the row: (56 - 54) / 2 = 1, but 56 - 54 - 1 = 1.
      {56, 150, 9, 18, 27, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cell_w) + "x" + std::to_string(c.cell_h));
    Painter painter(EncodeMode{}, false);
    painter.set_graphics(GraphicsOutput::Sixel);
    testing::PixelTerminal term(c.rows, c.cols, c.cell_w, c.cell_h);
    const TermSize size{c.rows, c.cols, c.cols * c.cell_w, c.rows * c.cell_h};
    Console con;
    set_mode(con, ScreenMode::Graphics);
    paint_rect(con.pixels, {100, 100, 200, 100}, 2);
    const std::string first = paint(painter, con, size);
    EXPECT_NE(first.find("\"1;1;1280;960"), std::string::npos);
    term.feed(first);
    EXPECT_EQ(wrong_pixels(term, con.pixels, false, c.left_px, c.top_px, 1280, 960), 0);
    con.pixel(150, 150) = 14;
    con.pixel(639, 479) = 14;
    const std::string patch = paint(painter, con, size);
    EXPECT_EQ(patch.find("\"1;1;1280;960"), std::string::npos) << "sent whole";
    EXPECT_LT(patch.size(), 1500u);
    term.feed(patch);
    EXPECT_EQ(term.error, "");
    EXPECT_LE(term.sixel_bottom_px, c.top_px + 960);
    EXPECT_EQ(wrong_pixels(term, con.pixels, false, c.left_px, c.top_px, 1280, 960), 0);
  }
}

// Kitty keeps the picture's shape too: with cells of 10 x 19 (kitty's at 12
// points), 160 x 52 cells (1600 x 988) hold twice the picture, 128 x 51 (50.5)
// cells, 16 columns in and no row above (52 - 51 = 1, halved). Too low for 1x
// (80 x 25 of them is 800 x 475) it is shown in cells.
TEST_F(PainterFrames, KittyAtAWholeScaleCentred) {
  Painter painter(EncodeMode{}, false);
  painter.set_graphics(GraphicsOutput::Kitty);
  testing::PixelTerminal term(52, 160, 10, 19);
  const TermSize size{52, 160, 1600, 988};
  Console con;
  set_mode(con, ScreenMode::Graphics);
  paint_rect(con.pixels, {100, 100, 200, 100}, 2);
  term.feed(paint(painter, con, size));
  EXPECT_EQ(wrong_pixels(term, con.pixels, true, 160, 0, 1280, 960), 0);
  con.pixel(150, 150) = 14;
  con.pixel(639, 479) = 14;
  const std::string patch = paint(painter, con, size);
  EXPECT_LT(patch.size(), 1500u);
  term.feed(patch);
  EXPECT_EQ(term.error, "");
  EXPECT_EQ(wrong_pixels(term, con.pixels, true, 160, 0, 1280, 960), 0);
  EXPECT_FALSE(Painter::pixels_fit(GraphicsOutput::Kitty, TermSize{25, 80, 800, 475}));
}

TEST_F(PainterFrames, CellSizeFromTheWindowOrTheTerminalsAnswer) {
  // xterm's window size counts its 2-pixel border: 110 x 40 cells of 6 x 13.
  const TermSize xterm{40, 110, 664, 524};
  // A window whose size in pixels says nothing of its cells.
  const TermSize odd{40, 110, 700, 524};
  Painter painter(EncodeMode{}, false);
  painter.set_graphics(GraphicsOutput::Sixel);
  testing::PixelTerminal term(40, 110, 6, 13);
  Console con;
  set_mode(con, ScreenMode::Graphics);
  term.feed(paint(painter, con, xterm));
  // Where the cells are known the picture is centred: 107 x 37 cells of 6 x 13
  // in 110 x 40 leave one column and one row (of the three) before it.
  struct Step {
    const char* what;
    TermSize size;
    CellSizePx answer;
    bool whole;
    int left_px, top_px;
  } steps[] = {
      {"xterm, no answer", xterm, {}, false, 6, 13},
      {"odd window, no answer", odd, {}, true, 0, 0},
      {"odd window, answered: centred again", odd, {6, 13}, true, 6, 13},
      {"odd window, answered", odd, {6, 13}, false, 6, 13},
      {"an answer the window cannot hold", odd, {8, 16}, true, 0, 0},
  };
  int x = 300;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    painter.set_cell_size(step.answer);
    con.pixel(x++, 300) = 4;
    const std::string frame = paint(painter, con, step.size);
    EXPECT_EQ(whole(frame), step.whole);
    term.feed(frame);
    EXPECT_EQ(wrong_pixels(term, con.pixels, false, step.left_px, step.top_px), 0);
  }
}

// Whatever size the terminal claims, the picture stays within a few megapixels:
// a 4K screen gets four times the picture (2560 x 1920, 4.9 megapixels), and
// sizes no screen has (the window's pixels, or the cells times the cell size
// answered, over 16384 a side) count as unsaid, so the picture goes at its own size.
TEST(TerminalPicture, PictureSizeIsBoundedWhateverTheTerminalSays) {
  Console con;
  set_mode(con, ScreenMode::Graphics);
  paint_rect(con.pixels, {100, 100, 200, 100}, 2);
  struct Case {
    const char* what;
    TermSize size;
    CellSizePx answer;
    const char* raster;
  } cases[] = {
      {"a 4K screen", {135, 480, 3840, 2160}, {}, "\"1;1;2560;1920"},
      {"a 4K screen, cells answered", {135, 480, 3840, 2160}, {8, 16}, "\"1;1;2560;1920"},
      {"32000 x 32000 pixels", {2000, 4000, 32000, 32000}, {}, "\"1;1;640;480"},
      {"65528 x 65528 pixels", {8191, 8191, 65528, 65528}, {}, "\"1;1;640;480"},
      {"65535 x 65535 cells of 256 x 256", {65535, 65535, 0, 0}, {256, 256}, "\"1;1;640;480"},
      {"65535 x 65535 cells, no pixels", {65535, 65535, 0, 0}, {}, "\"1;1;640;480"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (GraphicsOutput output : {GraphicsOutput::Sixel, GraphicsOutput::Kitty}) {
      Painter painter(EncodeMode{}, false);
      painter.set_graphics(output);
      painter.set_cell_size(c.answer);
      ASSERT_EQ(painter.paint(con, c.size), Shown::Whole);
      const std::string out = painter.take_output();
      // Not more than the biggest picture's pixels in bytes, whichever protocol.
      EXPECT_LT(out.size(), 2560u * 1920u);
      if (output == GraphicsOutput::Sixel) {
        EXPECT_NE(out.find(c.raster), std::string::npos) << out.substr(0, 120);
      } else {
        const auto pic = testing::decode_kitty(out);
        ASSERT_TRUE(pic.ok);
        const std::string raster(c.raster);
        EXPECT_EQ(std::to_string(pic.width_px) + ";" + std::to_string(pic.height_px), raster.substr(5));
      }
    }
  }
}

// The real program up to the component panel's prompt, then typing there: every
// wait is shown through the picture encoder (and the cell fallback's diff) into
// a pixel terminal, and what each typed key cost is kept.
class PanelTypingHost : public testing::ScriptHost {
 public:
  PanelTypingHost(std::vector<Key> keys, GraphicsOutput output)
      : ScriptHost(std::move(keys)), output_(output), term(31, 80, 8, 16) {}
  Key read_key(const Console& con) override {
    if (con.mode == ScreenMode::Graphics) {
      if (output_ == GraphicsOutput::Cells) {
        const Encoded enc = encode(cells_, graphics_cells_frame(con), EncodeMode{});
        cells_ = enc.state;
        frame_bytes.push_back(enc.bytes.size());
      } else {
        const PictureUpdate u = encode_picture(picture_, con.pixels, PictureMode{output_, 8, 16});
        picture_ = u.shadow;
        term.feed(u.bytes);
        frame_bytes.push_back(u.bytes.size());
        EXPECT_EQ(term.error, "");
        EXPECT_EQ(wrong_pixels(term, con.pixels, output_ == GraphicsOutput::Kitty), 0) << frame_bytes.size();
        EXPECT_LE(term.sixel_bottom_px, kHeightPx);
      }
    }
    return ScriptHost::read_key(con);
  }
  std::vector<size_t> frame_bytes;  // one per wait on the graphics screen

 private:
  GraphicsOutput output_;
  PictureShadow picture_;
  TermState cells_;

 public:
  testing::PixelTerminal term;
};

TEST(TerminalPicture, TypingAtThePanelPromptCostsAPatchNotAPicture) {
  // The panel's wait, then five characters, two taken back, and one more.
  const std::string script = "{Enter}1{Enter}12{Enter}5{Enter}1{Enter}10{Enter}abcde{Backspace}{Backspace}x";
  struct Case {
    GraphicsOutput output;
    const char* name;
    size_t most_bytes_per_key;
  } cases[] = {
      // The whole picture is over 3000 bytes in either protocol.
      {GraphicsOutput::Sixel, "sixel", 400},
      {GraphicsOutput::Kitty, "kitty", 400},
      {GraphicsOutput::Cells, "cells", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelTypingHost host(*parse_key_script(script, nullptr), c.output);
    Console con;
    con.host = &host;
    Program program;
    program.drive_c = testing::kBuildDriveC;
    run_program(con, program);
    ASSERT_EQ(host.frame_bytes.size(), 9u);  // the panel, then one frame per key
    EXPECT_GT(host.frame_bytes[0], 3000u);
    size_t typed = 0;
    for (size_t i = 1; i < host.frame_bytes.size(); ++i) {
      SCOPED_TRACE(i);
      if (i <= 5) {
        EXPECT_LE(host.frame_bytes[i], c.most_bytes_per_key);
        typed += host.frame_bytes[i];
      } else {
        EXPECT_LE(host.frame_bytes[i], c.output == GraphicsOutput::Cells ? 60u : 400u);  // Backspace and after
      }
    }
    std::printf("[ picture  ] %s: first frame %zu bytes, a typed character %zu bytes on average\n", c.name,
                host.frame_bytes[0], typed / 5);
  }
}

}  // namespace
}  // namespace vesk::term
