#include "app/text_screen.h"

#include <string>

namespace vesk {
namespace {

constexpr const char* kTitleBar =
    "                    VESK - EMITTER FOLLOWER VOLTAGE REGULATOR                   ";
constexpr int kTitleRow = 2;
constexpr int kFooterRow = 25;

// The code page's double-line box characters.
constexpr int kHorizontal = 205;
constexpr int kVertical = 186;
constexpr int kTopLeft = 201;
constexpr int kTopRight = 187;
constexpr int kBottomLeft = 200;
constexpr int kBottomRight = 188;

}  // namespace

void draw_program_frame(Console& con, std::string_view footer) {
  set_mode(con, ScreenMode::Text);
  set_colors(con, 0, 3);
  clear_screen(con);
  set_colors(con, 15, 1);
  write_at(con, kTitleRow, 1, kTitleBar);
  // A line end on the bottom row scrolls the window: the title ends up on row 1.
  write_at(con, kFooterRow, 1, footer);
}

void draw_double_box(Console& con, int top, int bottom, int left, int right) {
  const std::string rule = repeat_char(con, right - left - 1, kHorizontal);
  write_at(con, top, left + 1, rule);
  write_at(con, bottom, left + 1, rule);
  write_at(con, top, left, repeat_char(con, 1, kTopLeft));
  write_at(con, top, right, repeat_char(con, 1, kTopRight));
  for (int row = top + 1; row < bottom; ++row) {
    write_at(con, row, left, repeat_char(con, 1, kVertical));
    write_at(con, row, right, repeat_char(con, 1, kVertical));
  }
  write_at(con, bottom, left, repeat_char(con, 1, kBottomLeft));
  write_at(con, bottom, right, repeat_char(con, 1, kBottomRight));
}

}  // namespace vesk
