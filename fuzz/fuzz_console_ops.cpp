// The text-screen operations in any order with any arguments, legal or not, in
// both modes. An argument out of range stops the run with "Illegal function
// call" and status 255, and a legal one never does; set colours are kept;
// clear_screen blanks the text window in the current colours and leaves the
// last row of the text screen alone; write_line ends in column 1; an item that
// fits is written on the cursor's row; the console stays valid throughout.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/screen_text.h"
#include "fuzz_support.h"

namespace {

using namespace vesk;

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  int small() { return static_cast<int8_t>(byte()); }  // -128..127, so out of range too
  std::string text() {
    std::string t;
    for (int n = byte() % 100; n > 0 && !done(); --n) t += static_cast<char>(byte());
    return t;
  }
  float number() {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = bits << 8 | byte();
    return std::bit_cast<float>(bits);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Runs one operation; `legal` says whether its arguments are in range.
void run_op(Console& con, Reader& in, bool& legal) {
  const int last = kCols * kTextRows;
  switch (in.byte() % 10) {
    case 0: set_mode(con, in.byte() & 1 ? ScreenMode::Graphics : ScreenMode::Text); break;
    case 1: {
      const int fg = in.small();
      legal = fg >= 0 && fg <= (con.mode == ScreenMode::Text ? 31 : 15);
      const int bg = con.bg;
      set_colors(con, fg);
      FUZZ_CHECK(con.fg == fg && con.bg == bg);
      break;
    }
    case 2: {
      const int fg = in.small();
      const int bg = in.small();
      legal = con.mode == ScreenMode::Text && fg >= 0 && fg <= 31 && bg >= 0 && bg <= 15;
      set_colors(con, fg, bg);
      FUZZ_CHECK(con.fg == fg && con.bg == bg);
      break;
    }
    case 3: {
      std::array<Cell, kCols> bottom{};
      std::memcpy(bottom.data(), &con.cells[last - kCols], sizeof bottom);
      clear_screen(con);
      FUZZ_CHECK(con.row == 1 && con.col == 1);
      const Cell blank{
          ' ', static_cast<uint8_t>(con.mode == ScreenMode::Graphics
                                        ? 0
                                        : ((con.bg & 7) << 4) | (con.fg & 15) | (con.fg >= 16 ? 0x80 : 0))};
      for (int i = 0; i < kCols * con.window_last_row(); ++i) FUZZ_CHECK(con.cells[i] == blank);
      if (con.mode == ScreenMode::Text)
        FUZZ_CHECK(std::memcmp(bottom.data(), &con.cells[last - kCols], sizeof bottom) == 0);
      break;
    }
    case 4: {
      const int row = in.small();
      const int col = in.small();
      legal = row >= 1 && row <= con.rows() && col >= 1 && col <= kCols;
      move_cursor(con, row, col);
      FUZZ_CHECK(con.row == row && con.col == col);
      break;
    }
    case 5:
      write_line(con, in.text());
      FUZZ_CHECK(con.col == 1);
      break;
    case 6: {
      const std::string t = in.text();
      const int row = con.row;
      const int col = con.col;
      write_inline(con, t);
      if (col <= kCols && col + static_cast<int>(t.size()) <= kCols + 1) {
        FUZZ_CHECK(con.row == row && con.col == col + static_cast<int>(t.size()));
      }
      break;
    }
    case 7: {
      const float v = in.number();
      const std::string text = format_number(v);
      FUZZ_CHECK(!text.empty() && text.size() <= 13 && (text[0] == ' ' || text[0] == '-'));
      write_number(con, v);
      break;
    }
    case 8: {
      const int count = in.small();
      const int code = in.small() * 3;  // beyond 255 and below 0 as well
      legal = count >= 0 && code >= 0 && code <= 255;
      const std::string s = repeat_char(con, count, code);
      FUZZ_CHECK(s == std::string(static_cast<size_t>(count), static_cast<char>(code)));
      break;
    }
    default: beep(con); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Console& con = fuzz::fresh_console();
  fuzz::KeyFeedHost host({key(KeyCode::Enter)});
  con.host = &host;
  Reader in(data, size);
  while (!in.done()) {
    bool legal = true;
    try {
      run_op(con, in, legal);
    } catch (const ProgramExit& exit) {
      FUZZ_CHECK(!legal);
      FUZZ_CHECK(exit.status == 255);
      bool shown = false;
      for (int row = 1; row <= con.rows(); ++row) {
        shown = shown || row_utf8(con, row).starts_with("Illegal function call in module MOBRAVIK at address ");
      }
      FUZZ_CHECK(shown);
      return 0;
    }
    FUZZ_CHECK(legal);
    fuzz::check_console(con);
  }
  fuzz::check_pixels(con);
  return 0;
}
