// The shadow diff encoder, checked by replaying its bytes into libvterm: random
// frame sequences must leave the emulator showing exactly the last frame, and
// typing into a real read_line must cost only a few bytes per key.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/program.h"
#include "app/screens.h"
#include "console/console.h"
#include "console/graphics.h"
#include "console/host.h"
#include "console/key_script.h"
#include "console/line_entry.h"
#include "host/terminal/cell_fallback.h"
#include "host/terminal/diff_encoder.h"
#include "host/terminal/screen_frame.h"
#include "support/program_snapshot.h"
#include "support/vterm_replay.h"

namespace vesk::term {
namespace {

using testing::VtermScreen;

void expect_shows(const VtermScreen& vt, const Frame& f, ColorMode mode) {
  EXPECT_EQ(testing::frame_differences(vt, f, mode), "");
  EXPECT_TRUE(testing::cursor_as_in(vt, f));
}

Frame random_change(Frame f, std::mt19937& rng) {
  static constexpr char32_t kChars[] = {U' ', U'a', U'Z', U'\u2550', U'\u2551', U'\u03a9', U'\u2591', U'\u263a'};
  std::uniform_int_distribution<int> any_row(1, f.rows), any_col(1, kCols), color(0, 15), bg(0, 7), len(1, 30),
      pick(0, 7), coin(0, 3);
  const int patches = 1 + coin(rng) * 3;
  for (int p = 0; p < patches; ++p) {
    const int row = any_row(rng), col = any_col(rng), n = len(rng);
    const Pen pen{static_cast<uint8_t>(color(rng)), static_cast<uint8_t>(bg(rng)), coin(rng) == 0};
    for (int i = 0; i < n; ++i) {
      const int c = (col - 1 + i) % kCols + 1;
      f.at(row, c) = ScreenCell{kChars[pick(rng)], pen};
    }
  }
  f.cursor_visible = coin(rng) != 0;
  f.cursor_row = any_row(rng);
  f.cursor_col = any_col(rng);
  f.cursor_shape = coin(rng) == 0 ? CursorShape::Block : CursorShape::Underline;
  return f;
}

TEST(TerminalEncoder, RandomFramesReplayExactly) {
  for (ColorMode mode : {ColorMode::TrueColor, ColorMode::Ansi256, ColorMode::Ansi16}) {
    std::mt19937 rng(7);
    VtermScreen vt(kGraphicsRows, kCols);
    TermState shadow;
    Frame f;
    for (int step = 0; step < 200; ++step) {
      SCOPED_TRACE(step);
      f = random_change(f, rng);
      if (step % 50 == 25) shadow.known = false;  // as after a resize or Ctrl+L
      if (step == 100) f.rows = kGraphicsRows;    // the switch to the graphics screen
      const Encoded enc = encode(shadow, f, EncodeMode{mode, true});
      vt.feed(enc.bytes);
      shadow = enc.state;
      expect_shows(vt, f, mode);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(TerminalEncoder, UnchangedFrameSendsNothing) {
  Frame f;
  f.at(3, 3).ch = U'x';
  const Encoded first = encode(TermState{}, f, EncodeMode{});
  EXPECT_EQ(encode(first.state, f, EncodeMode{}).bytes, "");
}

TEST(TerminalEncoder, BigFrameIsSynchronizedWithTheCursorHidden) {
  Frame f;
  f.cursor_visible = true;
  const std::string bytes = encode(TermState{}, f, EncodeMode{}).bytes;
  EXPECT_EQ(bytes.rfind("\x1b[?2026h\x1b[?25l", 0), 0u);
  EXPECT_TRUE(bytes.ends_with("\x1b[?25h\x1b[?2026l"));
}

// A host that shows every wait for a key through the encoder, as the terminal
// front end does, and records what each frame cost.
class EncodingHost : public testing::ScriptHost {
 public:
  explicit EncodingHost(std::vector<Key> keys) : ScriptHost(std::move(keys)), vt(kTextRows, kCols) {}
  Key read_key(const Console& con) override {
    const Frame f = text_frame(con);
    const Encoded enc = encode(shadow_, f, EncodeMode{});
    vt.feed(enc.bytes);
    shadow_ = enc.state;
    frame_bytes.push_back(enc.bytes);
    expect_shows(vt, f, ColorMode::TrueColor);
    return ScriptHost::read_key(con);
  }
  std::vector<std::string> frame_bytes;

 private:
  TermState shadow_;

 public:
  VtermScreen vt;
};

TEST(TerminalEncoder, TypingCostsAFewBytesPerKey) {
  Console con;
  EncodingHost host({char_key('1'), char_key('2'), char_key('.'), char_key('5'), char_key(130), key(KeyCode::Ins),
                     char_key('x'), key(KeyCode::Enter)});
  con.host = &host;
  set_colors(con, 15, 1);
  clear_screen(con);
  move_cursor(con, 10, 13);
  write_inline(con, "Input voltage (in volts)=");
  read_line(con, "");
  ASSERT_EQ(host.frame_bytes.size(), 8u);
  EXPECT_NE(host.frame_bytes[0].find("\x1b[2J"), std::string::npos);  // the first frame is the whole screen
  for (size_t i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    // The cursor already stands where the character goes and the colours are set:
    // only the character itself (two bytes for e acute) is sent.
    EXPECT_LE(host.frame_bytes[i].size(), 2u) << host.frame_bytes[i];
  }
  // Ins changes only the cursor's shape.
  EXPECT_LE(host.frame_bytes[6].size(), 6u);
}

TEST(TerminalEncoder, CursorPastTheRowEndShowsInColumn80) {
  Console con;
  move_cursor(con, 5, 80);
  put_char(con, 'x');
  ASSERT_EQ(con.col, 81);
  con.cursor_visible = true;
  VtermScreen vt(kTextRows, kCols);
  const Frame f = text_frame(con);
  vt.feed(encode(TermState{}, f, EncodeMode{}).bytes);
  EXPECT_EQ(vt.cursor_row(), 5);
  EXPECT_EQ(vt.cursor_col(), 80);
  EXPECT_EQ(vt.cell(5, 80).ch, U'x');
}

TEST(TerminalEncoder, BottomRightCellDoesNotScroll) {
  Frame f;
  f.at(1, 1).ch = U'A';
  f.at(kTextRows, kCols).ch = U'Z';
  VtermScreen vt(kTextRows, kCols);
  vt.feed(encode(TermState{}, f, EncodeMode{}).bytes);
  EXPECT_EQ(vt.cell(1, 1).ch, U'A');
  EXPECT_EQ(vt.cell(kTextRows, kCols).ch, U'Z');
}

// Frames written as text, row by row from row 1; the rest blank. The cursor is
// shown at row 1, column 1 unless a case moves it.
Frame text_rows(std::initializer_list<std::u32string_view> rows) {
  Frame f;
  int r = 1;
  for (std::u32string_view text : rows) {
    for (size_t i = 0; i < text.size(); ++i) f.at(r, static_cast<int>(i) + 1).ch = text[i];
    ++r;
  }
  f.cursor_visible = true;
  return f;
}

// Each kind of change in the fewest bytes, worked out by hand, and replayed
// into libvterm on top of the frame before.
TEST(TerminalEncoder, EachKindOfChangeInTheFewestBytes) {
  const std::u32string x24(24, U'x');
  const std::u32string blanks20(20, U' ');
  struct Case {
    const char* what;
    Frame before;
    Frame after;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"the blank end of a row is erased", text_rows({U"", U"", U"hello world"}), text_rows({U"", U"", U"hello"}),
       "\x1b[3;7H\x1b[K\x1b[H"},
      {"a long run of blanks is erased and moved over", text_rows({U"", U"", x24}),
       text_rows({U"", U"", U"ab" + blanks20 + U"cd"}),
       "\x1b[?2026h\x1b[?25l\x1b[3Hab\x1b[20X\x1b[20Ccd\x1b[H\x1b[?25h\x1b[?2026l"},
      {"a short run of blanks is written", text_rows({U"", U"", U"xxxxxxx"}), text_rows({U"", U"", U"ab   cd"}),
       "\x1b[3Hab   cd\x1b[H"},
      {"cells between two changes are rewritten when that is shorter", text_rows({U"abcd"}), text_rows({U"XbcY"}),
       "XbcY\r"},
      {"and moved over when not", text_rows({U"a"}),
       text_rows({std::u32string(U"X") + std::u32string(28, U' ') + U"Y"}), "X\x1b[28CY\r"},
  };
  // Colours: only what differs from the pen the terminal has (white on black).
  struct PenCase {
    const char* what;
    Pen pen;
    std::string sgr;
  } pens[] = {
      {"a foreground only", Pen{14, 0, false}, "\x1b[38;2;255;255;85m"},
      {"a background only", Pen{7, 1, false}, "\x1b[48;2;0;0;170m"},
      {"blink only", Pen{7, 0, true}, "\x1b[5m"},
  };
  for (const PenCase& p : pens) {
    Frame after = text_rows({U"x"});
    after.at(1, 1).pen = p.pen;
    cases.push_back({p.what, text_rows({U""}), after, p.sgr + "x\r"});
  }
  // The cursor from row 5, column 10 by the shortest move.
  struct Move {
    int row, col;
    std::string bytes;
  } moves[] = {
      {5, 1, "\r"},        {6, 1, "\r\n"},   {6, 10, "\x1b[B"},       {5, 3, "\x1b[7D"},
      {5, 40, "\x1b[30C"}, {1, 1, "\x1b[H"}, {20, 40, "\x1b[20;40H"},
  };
  for (const Move& m : moves) {
    Frame before = text_rows({U""}), after = before;
    before.cursor_row = 5;
    before.cursor_col = 10;
    after.cursor_row = m.row;
    after.cursor_col = m.col;
    cases.push_back({"a cursor move", before, after, m.bytes});
  }
  // Column 80 leaves the cursor waiting to wrap, from where a carriage return
  // and line feed still reach the next row.
  Frame at_end = text_rows({U""});
  at_end.cursor_row = 5;
  at_end.cursor_col = 80;
  Frame wrote = at_end;
  wrote.at(5, 80).ch = U'z';
  wrote.cursor_row = 6;
  wrote.cursor_col = 1;
  cases.push_back({"after the last column", at_end, wrote, "z\r\n"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Encoded first = encode(TermState{}, c.before, EncodeMode{});
    const Encoded next = encode(first.state, c.after, EncodeMode{});
    EXPECT_EQ(next.bytes, c.bytes);
    VtermScreen vt(kTextRows, kCols);
    vt.feed(first.bytes + next.bytes);
    expect_shows(vt, c.after, ColorMode::TrueColor);
  }
}

// The real program through a positive and a negative design pass, every wait
// shown through the encoder in each colour mode (the component list in
// character cells), and once the terminal forgets what it shows: libvterm
// must show each frame exactly.
class PassHost : public testing::ScriptHost {
 public:
  PassHost(std::vector<Key> keys, EncodeMode mode)
      : ScriptHost(std::move(keys)), mode_(mode), vt(kGraphicsRows, kCols) {}
  Key read_key(const Console& con) override {
    const Frame f = con.mode == ScreenMode::Text ? text_frame(con) : graphics_cells_frame(con);
    if (keys_read() == 9) shadow_.known = false;  // as after Ctrl+L, on an entry screen
    const Encoded enc = encode(shadow_, f, mode_);
    vt.feed(enc.bytes);
    shadow_ = enc.state;
    expect_shows(vt, f, mode_.colors);
    // Without erasing in colour, blanks are written: no ECH, no EL.
    if (!mode_.erase) {
      EXPECT_FALSE(std::regex_search(enc.bytes, std::regex("\x1b\\[[0-9]*[XK]")));
    }
    return ScriptHost::read_key(con);
  }

 private:
  EncodeMode mode_;
  TermState shadow_;
  VtermScreen vt;
};

TEST(TerminalEncoder, EveryScreenOfADesignPassInEveryColourMode) {
  const auto keys = parse_key_script(
      "{Enter}1{Enter}20{Enter}12{Enter}1{Enter}5{Enter}{Enter}2{Enter}-20{Enter}-12{Enter}.5{Enter}10{Enter}{"
      "Enter}",
      nullptr);
  ASSERT_TRUE(keys.has_value());
  for (EncodeMode mode :
       {EncodeMode{ColorMode::Mono}, EncodeMode{ColorMode::Ansi16}, EncodeMode{ColorMode::Ansi256},
        EncodeMode{ColorMode::TrueColor}, EncodeMode{.colors = ColorMode::TrueColor, .erase = false}}) {
    SCOPED_TRACE(static_cast<int>(mode.colors) + (mode.erase ? 0 : 10));
    PassHost host(*keys, mode);
    Console con;
    con.host = &host;
    Program program;
    program.drive_c = testing::kBuildDriveC;
    try {
      show_title_screen(con, program);
      for (;;) main_loop_pass(con, program);
    } catch (const ProgramExit&) {
    }
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace vesk::term
