// Colour detection from the environment's strings and the PC-colour mapping of
// each mode, replayed into libvterm where the mapping is about what shows.
#include <gtest/gtest.h>

#include <string_view>

#include "console/graphics.h"
#include "host/terminal/color_mode.h"
#include "support/vterm_replay.h"

namespace vesk::term {
namespace {

TEST(TerminalColors, DetectionFromEnvironment) {
  struct Case {
    std::string_view term, colorterm, no_color;
    ColorMode want;
  } cases[] = {
      {"xterm-256color", "truecolor", "", ColorMode::TrueColor},
      {"xterm-256color", "24bit", "", ColorMode::TrueColor},
      {"xterm-256color", "", "", ColorMode::Ansi256},
      {"tmux-256color", "", "", ColorMode::Ansi256},
      {"xterm-kitty", "", "", ColorMode::TrueColor},
      {"xterm-direct", "", "", ColorMode::TrueColor},
      {"xterm", "", "", ColorMode::Ansi16},
      {"linux", "", "", ColorMode::Ansi16},
      {"screen", "", "", ColorMode::Ansi16},
      {"dumb", "", "", ColorMode::Mono},
      {"xterm-256color", "truecolor", "1", ColorMode::Mono},
      {"xterm-256color", "truecolor", "", ColorMode::TrueColor},  // NO_COLOR set but empty counts as unset
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " / " + std::string(c.colorterm) + " / " + std::string(c.no_color));
    EXPECT_EQ(color_mode_from(c.term, c.colorterm, c.no_color), c.want);
  }
  // GNU screen erases in its own colours; tmux sets TERM=screen too but paints the pen's.
  EXPECT_FALSE(erase_paints_background("screen", ""));
  EXPECT_FALSE(erase_paints_background("screen.xterm-256color", ""));
  EXPECT_TRUE(erase_paints_background("screen", "/tmp/tmux-0/default,1,0"));
  EXPECT_TRUE(erase_paints_background("xterm-256color", ""));
  EXPECT_EQ(parse_color_option("16"), ColorMode::Ansi16);
  EXPECT_EQ(parse_color_option("256"), ColorMode::Ansi256);
  EXPECT_EQ(parse_color_option("truecolor"), ColorMode::TrueColor);
  EXPECT_EQ(parse_color_option("auto"), std::nullopt);
}

testing::ShownCell shown(Pen pen, ColorMode mode) {
  testing::VtermScreen vt(1, 2);
  vt.feed(sgr_for(pen, mode) + "x");
  return vt.cell(1, 1);
}

TEST(TerminalColors, TrueColorIsThePaletteExactly) {
  for (uint8_t c = 0; c < 16; ++c) {
    const auto cell = shown(Pen{c, static_cast<uint8_t>(15 - c), false}, ColorMode::TrueColor);
    EXPECT_EQ(cell.fg_rgb, kPalette[c]) << int(c);
    EXPECT_EQ(cell.bg_rgb, kPalette[15 - c]) << int(c);
  }
}

TEST(TerminalColors, SixteenColoursSwapBlueAndRed) {
  // PC 1 is blue and 4 red; ANSI numbers them the other way round.
  struct Case {
    uint8_t pc;
    int ansi;
  } cases[] = {{0, 0}, {1, 4},  {2, 2},   {3, 6},   {4, 1},  {5, 5},   {6, 3},   {7, 7},
               {8, 8}, {9, 12}, {10, 10}, {11, 14}, {12, 9}, {13, 13}, {14, 11}, {15, 15}};
  for (const Case& c : cases) {
    const auto cell = shown(Pen{c.pc, c.pc, false}, ColorMode::Ansi16);
    EXPECT_EQ(cell.fg_index, c.ansi) << int(c.pc);
    EXPECT_EQ(cell.bg_index, c.ansi) << int(c.pc);
  }
}

TEST(TerminalColors, TwoFiftySixPicksTheNearestCubeOrGrey) {
  EXPECT_EQ(nearest_256(0), 16);    // black
  EXPECT_EQ(nearest_256(15), 231);  // white
  EXPECT_EQ(nearest_256(1), 19);    // 00 00 AA -> 0,0,175
  EXPECT_EQ(nearest_256(6), 130);   // brown AA 55 00 -> 175,95,0
  EXPECT_EQ(nearest_256(8), 240);   // dark grey 55 -> grey ramp 88
  EXPECT_EQ(nearest_256(14), 227);  // yellow FF FF 55 -> 255,255,95
}

TEST(TerminalColors, MonochromeStillShowsHighlightedText) {
  // White on blue is the program's plain text; black on cyan or grey is a highlight.
  const auto plain = shown(Pen{15, 1, false}, ColorMode::Mono);
  EXPECT_FALSE(plain.reverse);
  EXPECT_TRUE(plain.bold);
  EXPECT_EQ(plain.fg_index, -1);  // no colour at all, only attributes
  EXPECT_TRUE(shown(Pen{0, 3, false}, ColorMode::Mono).reverse);
  EXPECT_TRUE(shown(Pen{1, 7, false}, ColorMode::Mono).reverse);
  EXPECT_FALSE(shown(Pen{7, 0, false}, ColorMode::Mono).reverse);
  EXPECT_FALSE(shown(Pen{7, 0, false}, ColorMode::Mono).bold);
}

TEST(TerminalColors, BlinkIsSent) {
  EXPECT_TRUE(shown(Pen{14, 1, true}, ColorMode::TrueColor).blink);
  EXPECT_FALSE(shown(Pen{14, 1, false}, ColorMode::TrueColor).blink);
}

}  // namespace
}  // namespace vesk::term
