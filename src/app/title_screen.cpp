// The title screen, shown once at start.
#include <string>

#include "app/screens.h"
#include "app/text_screen.h"
#include "console/line_entry.h"

namespace vesk {
namespace {

constexpr const char* kTitleBar =
    "                                      VESK                                      ";
constexpr const char* kBanner1 = "   EMITTER FOLLOWER VOLTAGE REGULATOR    ";
constexpr const char* kBanner2 = "   ZENER REFERENCE, BIPOLAR PASS DEVICE  ";
constexpr const char* kDescription[] = {
    "       This program computes the values  ", " of the components required to build an  ",
    " emitter follower voltage regulator.     ", " This design uses a zener diode as the   ",
    " regulation device, and a bipolar        ", " transistor as the current handling      ",
    " device.                                 ",
};
// Both boxes stand between these columns.
constexpr int kBoxLeft = 20;
constexpr int kBoxRight = 62;
constexpr const char* kPressEnter =
    "                            Press <ENTER> to continue.                          ";

// Two blanks right of the box on each side row, then a run under it.
void draw_shadow(Console& con, int first_row, int last_side_row, int bottom_row) {
  for (int row = first_row; row <= last_side_row; ++row) write_at(con, row, 63, "  ");
  write_at(con, bottom_row, 22, std::string(43, ' '));
}

}  // namespace

void show_title_screen(Console& con, Program& program) {
  set_colors(con, 1, 3);
  clear_screen(con);
  set_colors(con, 15, 1);
  write_at(con, 2, 1, kTitleBar);
  write_at(con, 6, 21, kBanner1);
  write_at(con, 7, 21, kBanner2);
  set_colors(con, 14, 9);
  draw_double_box(con, 5, 8, kBoxLeft, kBoxRight);
  draw_double_box(con, 11, 19, kBoxLeft, kBoxRight);
  set_colors(con, 0, 0);
  draw_shadow(con, 6, 8, 9);
  draw_shadow(con, 12, 20, 20);
  set_colors(con, 15, 1);
  int row = 12;
  for (const char* line : kDescription) write_at(con, row++, 21, line);
  write_at(con, 25, 1, kPressEnter);
  move_cursor(con, 25, 55);
  program.title_reply = read_line(con, "");
}

}  // namespace vesk
