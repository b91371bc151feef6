// The terminal's frame encoder on arbitrary frame sequences: every change, in
// every colour mode, replayed into an in-memory terminal (libvterm) must leave
// it showing exactly the frame: each character and colour, the cursor where the
// frame puts it and shown only when the frame shows it. Now and then the shadow
// is forgotten, as after a resize, or the screen grows to the graphics rows.
#include <cstdint>

#include "console/cp437.h"
#include "console/graphics.h"
#include "fuzz_support.h"
#include "host/terminal/diff_encoder.h"
#include "support/vterm_replay.h"

using namespace vesk;
using namespace vesk::term;

// Input: a mode byte, then frames of 8 bytes each: row, column, run length,
// glyph (CP437), foreground and background (with blink), cursor, and a control
// byte (forget the shadow, switch to 30 rows).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static constexpr ColorMode kModes[] = {ColorMode::TrueColor, ColorMode::Ansi256, ColorMode::Ansi16};
  const ColorMode mode = kModes[data[0] % 3];
  const EncodeMode encode_mode{mode, (data[0] & 4) == 0};
  testing::VtermScreen vt(kGraphicsRows, kCols);
  TermState shadow;
  Frame f;
  for (size_t at = 1; at + 8 <= size; at += 8) {
    const uint8_t* p = data + at;
    const int row = 1 + p[0] % f.rows;
    const int col = 1 + p[1] % kCols;
    const Pen pen{static_cast<uint8_t>(p[4] & 15), static_cast<uint8_t>(p[5] & 7), (p[5] & 8) != 0};
    const char32_t ch = p[3] == 0 ? U' ' : kCp437ToUnicode[p[3]];
    for (int i = 0; i < p[2] % 100; ++i) {
      const int c = (col - 1 + i) % kCols + 1;
      const int r = (row - 1 + (col - 1 + i) / kCols) % f.rows + 1;
      f.at(r, c) = ScreenCell{ch, pen};
    }
    f.cursor_visible = (p[6] & 1) != 0;
    f.cursor_shape = (p[6] & 2) != 0 ? CursorShape::Block : CursorShape::Underline;
    f.cursor_row = 1 + (p[6] >> 2) % f.rows;
    f.cursor_col = 1 + p[7] % kCols;
    if (p[5] & 0x10) shadow.known = false;
    if (p[5] & 0x20) f.rows = kGraphicsRows;
    f.typing_pen = pen;
    const Encoded enc = encode(shadow, f, encode_mode);
    vt.feed(enc.bytes);
    shadow = enc.state;
    FUZZ_CHECK(testing::cells_shown_otherwise(vt, f, mode) == 0 && testing::cursor_as_in(vt, f));
  }
  return 0;
}
