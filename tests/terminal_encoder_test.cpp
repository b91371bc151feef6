// The shadow diff encoder, checked by replaying its bytes into libvterm: random
// frame sequences must leave the emulator showing exactly the last frame, and
// typing into a real read_line must cost only a few bytes per key.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/graphics.h"
#include "console/host.h"
#include "console/line_entry.h"
#include "host/terminal/diff_encoder.h"
#include "host/terminal/screen_frame.h"
#include "support/vterm_replay.h"

namespace vesk::term {
namespace {

using testing::VtermScreen;

void expect_shows(const VtermScreen& vt, const Frame& f, ColorMode mode) {
  int bad = 0;
  for (int row = 1; row <= f.rows && bad < 5; ++row) {
    for (int col = 1; col <= kCols && bad < 5; ++col) {
      const ScreenCell want = f.at(row, col);
      const testing::ShownCell got = vt.cell(row, col);
      bool ok = got.ch == want.ch && got.blink == want.pen.blink;
      if (mode == ColorMode::TrueColor) {
        ok = ok && got.fg_rgb == kPalette[want.pen.fg] && got.bg_rgb == kPalette[want.pen.bg];
      } else if (mode == ColorMode::Ansi256) {
        ok = ok && got.fg_index == nearest_256(want.pen.fg) && got.bg_index == nearest_256(want.pen.bg);
      } else if (mode == ColorMode::Ansi16) {
        ok = ok && got.fg_index == pc_to_ansi(want.pen.fg) + (want.pen.fg >= 8 ? 8 : 0) &&
             got.bg_index == pc_to_ansi(want.pen.bg) + (want.pen.bg >= 8 ? 8 : 0);
      }
      if (!ok) {
        ++bad;
        ADD_FAILURE() << "cell " << row << "," << col << ": want U+" << std::hex << uint32_t(want.ch) << " fg "
                      << int(want.pen.fg) << " bg " << int(want.pen.bg) << ", shows U+" << uint32_t(got.ch)
                      << " fg " << got.fg_rgb << " bg " << got.bg_rgb;
      }
    }
  }
  EXPECT_EQ(vt.cursor_visible(), f.cursor_visible);
  if (f.cursor_visible) {
    EXPECT_EQ(vt.cursor_row(), f.cursor_row);
    EXPECT_EQ(vt.cursor_col(), f.cursor_col);
  }
}

Frame random_change(Frame f, std::mt19937& rng) {
  static constexpr char32_t kChars[] = {U' ', U'a', U'Z', U'\u2550', U'\u2551', U'\u03a9', U'\u2591', U'\u263a'};
  std::uniform_int_distribution<int> any_row(1, f.rows), any_col(1, kCols), color(0, 15), bg(0, 7),
      len(1, 30), pick(0, 7), coin(0, 3);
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
      if (step == 100) f.rows = kGraphicsRows;     // the switch to the graphics screen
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
class EncodingHost : public Host {
 public:
  explicit EncodingHost(std::vector<Key> keys) : keys_(std::move(keys)), vt(kTextRows, kCols) {}
  Key read_key(const Console& con) override {
    const Frame f = text_frame(con);
    const Encoded enc = encode(shadow_, f, EncodeMode{});
    vt.feed(enc.bytes);
    shadow_ = enc.state;
    frame_bytes.push_back(enc.bytes);
    expect_shows(vt, f, ColorMode::TrueColor);
    if (next_ >= keys_.size()) throw ProgramExit{3};
    return keys_[next_++];
  }
  std::vector<std::string> frame_bytes;

 private:
  std::vector<Key> keys_;
  size_t next_ = 0;
  TermState shadow_;

 public:
  VtermScreen vt;
};

TEST(TerminalEncoder, TypingCostsAFewBytesPerKey) {
  Console con;
  EncodingHost host({char_key('1'), char_key('2'), char_key('.'), char_key('5'), char_key(130),
                     key(KeyCode::Ins), char_key('x'), key(KeyCode::Enter)});
  con.host = &host;
  set_colors(con, 15, 1);
  clear_screen(con);
  move_cursor(con, 10, 13);
  write_inline(con, "Input voltage (in volts)=");
  read_line(con, "");
  ASSERT_EQ(host.frame_bytes.size(), 8u);
  EXPECT_GT(host.frame_bytes[0].size(), 1000u);  // the first frame is the whole screen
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

}  // namespace
}  // namespace vesk::term
