// The window's picture of the console (cells, cursor, blink, graphics, the fit
// into a window) and its reading of SDL keyboard events. No display needed.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/font.h"
#include "host/render_frame.h"
#ifdef VESK_HAVE_WINDOW
#include "host/window/key_map.h"
#endif

namespace vesk {
namespace {

// The display's colours as 0xRRGGBB, written out independently of the console.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kBlue = 0x0000AA;
constexpr uint32_t kYellow = 0xFFFF55;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kPcColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                     0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

uint32_t at_px(const std::vector<uint32_t>& rgb, int x, int y) {
  return rgb[static_cast<size_t>(y) * kWidthPx + x];
}

// Checks the 8 x 16 pixels of a cell: glyph `code` in fg on bg, except the
// scan lines [cursor_first_y, cursor_last_y], which must be all cursor colour.
void expect_cell(const std::vector<uint32_t>& rgb, int row, int col, uint8_t code, uint32_t fg, uint32_t bg,
                 int cursor_first_y = -1, int cursor_last_y = -1, uint32_t cursor = 0) {
  const uint8_t* glyph = glyph_rows(code);
  int wrong = 0;
  for (int y = 0; y < kCellHeightPx; ++y) {
    for (int x = 0; x < kCellWidthPx; ++x) {
      const bool in_cursor = y >= cursor_first_y && y <= cursor_last_y;
      const uint32_t want = in_cursor ? cursor : (glyph[y] & (0x80 >> x)) ? fg : bg;
      if (at_px(rgb, (col - 1) * 8 + x, (row - 1) * 16 + y) != want) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "cell row " << row << " col " << col;
}

TEST(WindowRender, TextCellsShowTheirGlyphAndColoursInTheirOwnCell) {
  Console con;
  con.at(3, 5) = Cell{'A', 0x1E};    // yellow on blue
  con.at(25, 80) = Cell{'Z', 0x9F};  // the last cell; bg bits only 0-7
  std::vector<uint32_t> rgb;
  render_frame(con, true, rgb);
  ASSERT_EQ(rgb.size(), size_t{640} * 400);
  ASSERT_EQ(frame_height_px(con), 400);
  expect_cell(rgb, 3, 5, 'A', kYellow, kBlue);
  expect_cell(rgb, 25, 80, 'Z', kWhite, kBlue);
  // Everything else is the blank light-grey-on-black screen.
  int lit = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool in_a = x >= 32 && x < 40 && y >= 32 && y < 48;
      const bool in_z = x >= 632 && y >= 384;
      if (!in_a && !in_z && at_px(rgb, x, y) != kBlack) ++lit;
    }
  }
  EXPECT_EQ(lit, 0);
}

TEST(WindowRender, BlinkingCharactersShowOnlyInTheOnHalf) {
  Console con;
  con.at(1, 1) = Cell{'B', 0x9E};  // blinking yellow on blue
  con.at(1, 2) = Cell{'B', 0x1E};  // same, steady
  std::vector<uint32_t> on;
  std::vector<uint32_t> off;
  render_frame(con, true, on);
  render_frame(con, false, off);
  expect_cell(on, 1, 1, 'B', kYellow, kBlue);
  expect_cell(off, 1, 1, ' ', kBlue, kBlue);
  expect_cell(off, 1, 2, 'B', kYellow, kBlue);
}

struct CursorCase {
  const char* name;
  int col;  // the console's cursor column (81: past the row end)
  bool visible;
  bool insert;
  bool phase;
  int shown_col;  // where the cursor shows
  int first_y;    // its scan lines; -1 when not shown
  int last_y;
};

void PrintTo(const CursorCase& tc, std::ostream* os) { *os << tc.name; }

class WindowCursor : public ::testing::TestWithParam<CursorCase> {};

TEST_P(WindowCursor, ShowsInTheCellsForegroundWhileReadLineWaits) {
  const CursorCase tc = GetParam();
  Console con;
  con.row = 12;
  con.col = tc.col;
  con.cursor_visible = tc.visible;
  con.insert_mode = tc.insert;
  con.at(12, tc.shown_col) = Cell{'x', 0x1F};  // white on blue
  std::vector<uint32_t> rgb;
  render_frame(con, tc.phase, rgb);
  expect_cell(rgb, 12, tc.shown_col, 'x', kWhite, kBlue, tc.first_y, tc.last_y, kWhite);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowCursor,
    ::testing::Values(CursorCase{"underline", 10, true, false, true, 10, 13, 14},
                      CursorCase{"hidden_in_off_half", 10, true, false, false, 10, -1, -1},
                      CursorCase{"insert_lower_half", 10, true, true, true, 10, 8, 15},
                      CursorCase{"past_row_end_shows_in_col_80", 81, true, false, true, 80, 13, 14},
                      CursorCase{"not_waiting", 10, false, false, true, 10, -1, -1}),
    [](const ::testing::TestParamInfo<CursorCase>& param_info) { return std::string(param_info.param.name); });

TEST(WindowRender, GraphicsSurfaceShowsEveryPixelInThePcPalette) {
  Console con;
  con.mode = ScreenMode::Graphics;
  for (int y = 0; y < kHeightPx; ++y) {
    for (int x = 0; x < kWidthPx; ++x) con.pixel(x, y) = static_cast<uint8_t>((x / 3 + y) % 16);
  }
  // The surface already holds its own cursor; the window adds none and nothing blinks.
  con.cursor_visible = true;
  con.at(1, 1) = Cell{'A', 0x8F};
  std::vector<uint32_t> on;
  std::vector<uint32_t> off;
  render_frame(con, true, on);
  render_frame(con, false, off);
  ASSERT_EQ(frame_height_px(con), 480);
  ASSERT_EQ(on.size(), size_t{640} * 480);
  int wrong = 0;
  for (int y = 0; y < kHeightPx; ++y) {
    for (int x = 0; x < kWidthPx; ++x) {
      if (at_px(on, x, y) != kPcColours[(x / 3 + y) % 16]) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(on, off);
}

struct FitCase {
  int out_w;
  int out_h;
  int frame_h;
  FrameFit want;
};

TEST(WindowRender, FrameIsScaledByWholeNumbersAndCentred) {
  const FitCase cases[] = {
      {1280, 960, 400, {0, 80, 2, 1280, 800}},      // text in the window made for graphics
      {1280, 960, 480, {0, 0, 2, 1280, 960}},       // graphics fills it
      {1920, 1080, 480, {320, 60, 2, 1280, 960}},   // full HD: pillar and letter box
      {1919, 1439, 480, {319, 239, 2, 1280, 960}},  // a pixel short of 3x: stays at 2x
      {2560, 1600, 400, {0, 0, 4, 2560, 1600}},
      {700, 500, 480, {30, 10, 1, 640, 480}},
      // The smallest window: text at 1x, graphics shrunk to its height (640 x 400 / 480 = 533).
      {640, 400, 400, {0, 0, 1, 640, 400}},
      {640, 400, 480, {53, 0, 0, 533, 400}},
  };
  for (const FitCase& tc : cases) {
    const FrameFit got = fit_frame(tc.out_w, tc.out_h, 640, tc.frame_h);
    SCOPED_TRACE(::testing::Message() << tc.out_w << "x" << tc.out_h << " frame height " << tc.frame_h);
    EXPECT_EQ(got.scale, tc.want.scale);
    EXPECT_EQ(got.x_px, tc.want.x_px);
    EXPECT_EQ(got.y_px, tc.want.y_px);
    EXPECT_EQ(got.w_px, tc.want.w_px);
    EXPECT_EQ(got.h_px, tc.want.h_px);
  }
}

// A window smaller than the graphics screen (its own minimum, 640 x 400, or one
// forced smaller) shows the picture shrunk: every line a pixel thin still shows
// in every column (or row) it crosses, over the fill around it.
TEST(WindowRender, ShrunkFrameKeepsThinLines) {
  std::vector<uint32_t> frame(640u * 480u, kBlue);
  for (int y = 300; y < 420; ++y)
    for (int x = 8; x < 180; ++x) frame[static_cast<size_t>(y) * 640 + x] = kBlack;  // a filled box
  const int rows[] = {117, 130, 241, 246, 251, 350};
  const int cols[] = {256, 337, 419, 600};
  for (int y : rows)
    for (int x = 100; x < 500; ++x) frame[static_cast<size_t>(y) * 640 + x] = kWhite;
  for (int x : cols)
    for (int y = 20; y < 460; ++y) frame[static_cast<size_t>(y) * 640 + x] = kWhite;
  for (const auto& size : {std::pair{533, 400}, std::pair{400, 300}, std::pair{320, 240}}) {
    const int w = size.first, h = size.second;
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const std::vector<uint32_t> small = shrink_frame(frame, 640, 480, w, h);
    ASSERT_EQ(small.size(), static_cast<size_t>(w) * h);
    auto at = [&](int x, int y) { return small[static_cast<size_t>(y) * w + x]; };
    // Each line: an output row (or column) by its place, give or take one, lit all along.
    auto row_lit = [&](int oy, int from, int to) {
      for (int x = from; x < to; ++x)
        if (at(x, oy) != kWhite) return false;
      return true;
    };
    auto col_lit = [&](int ox, int from, int to) {
      for (int y = from; y < to; ++y)
        if (at(ox, y) != kWhite) return false;
      return true;
    };
    for (int y : rows) {
      const int oy = y * h / 480;
      const int from = 100 * w / 640 + 1, to = 500 * w / 640 - 1;
      EXPECT_TRUE(row_lit(oy - 1, from, to) || row_lit(oy, from, to) || row_lit(std::min(oy + 1, h - 1), from, to))
          << "line at y " << y;
    }
    for (int x : cols) {
      const int ox = x * w / 640;
      const int from = 20 * h / 480 + 1, to = 460 * h / 480 - 1;
      EXPECT_TRUE(col_lit(ox - 1, from, to) || col_lit(ox, from, to) || col_lit(std::min(ox + 1, w - 1), from, to))
          << "line at x " << x;
    }
    // The fills stay what they were away from the lines.
    EXPECT_EQ(at(10 * w / 640, 400 * h / 480), kBlack);
    EXPECT_EQ(at(620 * w / 640, 10 * h / 480), kBlue);
  }
}

#ifdef VESK_HAVE_WINDOW

struct KeyDownCase {
  const char* name;
  SDL_Keycode sym;
  uint16_t mod;
  KeyAction action;
  Key key;
};

void PrintTo(const KeyDownCase& tc, std::ostream* os) { *os << tc.name; }

class WindowKeyDown : public ::testing::TestWithParam<KeyDownCase> {};

TEST_P(WindowKeyDown, MapsToTheProgramsKey) {
  const KeyDownCase tc = GetParam();
  const MappedKey got = map_key_down(tc.sym, tc.mod);
  EXPECT_EQ(got.action, tc.action);
  if (tc.action == KeyAction::Deliver) {
    EXPECT_EQ(got.key, tc.key);
  }
}

constexpr uint16_t kNum = KMOD_NUM;
constexpr Key kNone{};

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowKeyDown,
    ::testing::Values(
        KeyDownCase{"enter", SDLK_RETURN, 0, KeyAction::Deliver, key(KeyCode::Enter)},
        KeyDownCase{"keypad_enter", SDLK_KP_ENTER, kNum, KeyAction::Deliver, key(KeyCode::Enter)},
        KeyDownCase{"esc", SDLK_ESCAPE, 0, KeyAction::Deliver, key(KeyCode::Esc)},
        KeyDownCase{"tab", SDLK_TAB, 0, KeyAction::Deliver, key(KeyCode::Tab)},
        KeyDownCase{"shift_tab", SDLK_TAB, KMOD_LSHIFT, KeyAction::Deliver, key(KeyCode::Other)},
        KeyDownCase{"backspace", SDLK_BACKSPACE, 0, KeyAction::Deliver, key(KeyCode::Backspace)},
        KeyDownCase{"del", SDLK_DELETE, 0, KeyAction::Deliver, key(KeyCode::Del)},
        KeyDownCase{"ins", SDLK_INSERT, 0, KeyAction::Deliver, key(KeyCode::Ins)},
        KeyDownCase{"home", SDLK_HOME, 0, KeyAction::Deliver, key(KeyCode::Home)},
        KeyDownCase{"end", SDLK_END, 0, KeyAction::Deliver, key(KeyCode::End)},
        KeyDownCase{"left", SDLK_LEFT, 0, KeyAction::Deliver, key(KeyCode::Left)},
        KeyDownCase{"shifted_right", SDLK_RIGHT, KMOD_RSHIFT, KeyAction::Deliver, key(KeyCode::Right)},
        KeyDownCase{"up", SDLK_UP, 0, KeyAction::Deliver, key(KeyCode::Up)},
        KeyDownCase{"page_down", SDLK_PAGEDOWN, 0, KeyAction::Deliver, key(KeyCode::PgDn)},
        KeyDownCase{"ctrl_left", SDLK_LEFT, KMOD_LCTRL, KeyAction::Deliver, key(KeyCode::CtrlLeft)},
        KeyDownCase{"ctrl_right", SDLK_RIGHT, KMOD_RCTRL, KeyAction::Deliver, key(KeyCode::CtrlRight)},
        KeyDownCase{"ctrl_end", SDLK_END, KMOD_LCTRL, KeyAction::Deliver, key(KeyCode::CtrlEnd)},
        KeyDownCase{"ctrl_home", SDLK_HOME, KMOD_LCTRL, KeyAction::Deliver, key(KeyCode::CtrlHome)},
        KeyDownCase{"ctrl_up", SDLK_UP, KMOD_LCTRL, KeyAction::Deliver, key(KeyCode::Other)},
        KeyDownCase{"ctrl_c", 'c', KMOD_LCTRL, KeyAction::Deliver, key(KeyCode::CtrlC)},
        KeyDownCase{"ctrl_shift_c", 'c', KMOD_LCTRL | KMOD_LSHIFT, KeyAction::Deliver, key(KeyCode::CtrlC)},
        KeyDownCase{"ctrl_break", SDLK_PAUSE, KMOD_RCTRL, KeyAction::Deliver, key(KeyCode::CtrlBreak)},
        KeyDownCase{"ctrl_other_letter", 'x', KMOD_LCTRL, KeyAction::Deliver, key(KeyCode::Other)},
        KeyDownCase{"f1", SDLK_F1, 0, KeyAction::Deliver, key(KeyCode::F1)},
        KeyDownCase{"f12", SDLK_F12, 0, KeyAction::Deliver, key(KeyCode::F12)},
        KeyDownCase{"shift_f5", SDLK_F5, KMOD_LSHIFT, KeyAction::Deliver, key(KeyCode::Other)},
        KeyDownCase{"alt_letter", 'x', KMOD_LALT, KeyAction::Deliver, Key{KeyCode::Alt, 'x'}},
        KeyDownCase{"alt_digit", '7', KMOD_RALT, KeyAction::Deliver, Key{KeyCode::Alt, '7'}},
        KeyDownCase{"alt_arrow", SDLK_LEFT, KMOD_LALT, KeyAction::Deliver, key(KeyCode::Other)},
        KeyDownCase{"alt_enter", SDLK_RETURN, KMOD_LALT, KeyAction::ToggleFullScreen, kNone},
        // Character keys type through their text event, AltGr (Ctrl+Alt) too.
        KeyDownCase{"letter", 'a', 0, KeyAction::None, kNone},
        KeyDownCase{"shifted_letter", 'a', KMOD_LSHIFT, KeyAction::None, kNone},
        KeyDownCase{"space", SDLK_SPACE, 0, KeyAction::None, kNone},
        KeyDownCase{"altgr", 'q', KMOD_LCTRL | KMOD_RALT, KeyAction::None, kNone},
        KeyDownCase{"modifier_alone", SDLK_LSHIFT, KMOD_LSHIFT, KeyAction::None, kNone},
        // The keypad: digits with Num Lock, the editing keys without it.
        KeyDownCase{"keypad_digit", SDLK_KP_7, kNum, KeyAction::None, kNone},
        KeyDownCase{"keypad_home", SDLK_KP_7, 0, KeyAction::Deliver, key(KeyCode::Home)},
        KeyDownCase{"keypad_shift_num_lock", SDLK_KP_1, kNum | KMOD_LSHIFT, KeyAction::Deliver, key(KeyCode::End)},
        KeyDownCase{"keypad_left", SDLK_KP_4, 0, KeyAction::Deliver, key(KeyCode::Left)},
        KeyDownCase{"keypad_ctrl_right", SDLK_KP_6, KMOD_LCTRL, KeyAction::Deliver, key(KeyCode::CtrlRight)},
        KeyDownCase{"keypad_ctrl_end", SDLK_KP_1, KMOD_LCTRL, KeyAction::Deliver, key(KeyCode::CtrlEnd)},
        KeyDownCase{"keypad_ins", SDLK_KP_0, 0, KeyAction::Deliver, key(KeyCode::Ins)},
        KeyDownCase{"keypad_del", SDLK_KP_PERIOD, 0, KeyAction::Deliver, key(KeyCode::Del)},
        KeyDownCase{"keypad_page_up", SDLK_KP_9, 0, KeyAction::Deliver, key(KeyCode::PgUp)}),
    [](const ::testing::TestParamInfo<KeyDownCase>& param_info) { return std::string(param_info.param.name); });

TEST(WindowText, TypedCharactersBecomeCodePage437) {
  EXPECT_EQ(map_text_input("a"), std::vector<Key>{char_key('a')});
  EXPECT_EQ(map_text_input("\xC3\xA9"), std::vector<Key>{char_key(130)});            // e acute
  EXPECT_EQ(map_text_input("\xC2\xBD"), std::vector<Key>{char_key(171)});            // one half
  EXPECT_EQ(map_text_input("\xCE\xA9"), std::vector<Key>{char_key(234)});            // capital omega
  EXPECT_EQ(map_text_input("\xE2\x82\xAC"), std::vector<Key>{key(KeyCode::Other)});  // euro: not in the code page
  EXPECT_EQ(map_text_input("1,5"), (std::vector<Key>{char_key('1'), char_key(','), char_key('5')}));
  EXPECT_EQ(map_text_input("\xC3"), std::vector<Key>{key(KeyCode::Other)});  // cut short: one broken character
}

// Each press gives one key, whether SDL sends a key event, a text event or both.
TEST(WindowText, EachPressGivesExactlyOneKey) {
  TypeAhead keys;
  keys.key_down('a', 0);
  keys.text("a");
  keys.key_down('a', KMOD_LALT);
  keys.text("a");  // X11 sends the letter for Alt+a as text as well
  keys.key_down(SDLK_RETURN, 0);
  keys.key_down(SDLK_LSHIFT, KMOD_LSHIFT);
  keys.key_down('b', KMOD_LSHIFT);
  keys.text("B");
  keys.key_down('c', KMOD_LCTRL);
  keys.key_down('q', KMOD_LCTRL | KMOD_RALT);
  keys.text("@");
  keys.text("\xC3\xBC");  // from an input method, with no key event
  EXPECT_TRUE(keys.key_down(SDLK_RETURN, KMOD_LALT));
  keys.text("x");  // whatever text Alt+Enter brings is not typed either
  const std::vector<Key> want = {char_key('a'),       Key{KeyCode::Alt, 'a'}, key(KeyCode::Enter), char_key('B'),
                                 key(KeyCode::CtrlC), char_key('@'),          char_key(129)};
  std::vector<Key> got;
  while (!keys.empty()) got.push_back(keys.pop());
  EXPECT_EQ(got, want);
}

#endif  // VESK_HAVE_WINDOW

}  // namespace
}  // namespace vesk
