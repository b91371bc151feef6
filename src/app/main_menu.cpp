// The main menu and the selection error screen.
#include <string>

#include "app/screens.h"
#include "app/text_screen.h"
#include "console/line_entry.h"

namespace vesk {
namespace {

constexpr const char* kMenuFooter =
    "                 Make a selection from the MAIN MENU then <ENTER>.              ";
constexpr const char* kMenuHeading = "               MAIN MENU              ";
constexpr const char* kMenuLines[] = {
    "    (1) Positive voltage regulation.    ",
    "    (2) Negitive voltage regulation.    ",
    "    (3) End this program.               ",
    "        Selection is                    ",
};
constexpr const char* kSelectionError = "You must select 1, 2, or 3 from the MAIN MENU";
constexpr const char* kReturnPrompt = "Press <ENTER> to return to the MAIN MENU.";

}  // namespace

void show_main_menu(Console& con, Program& program) {
  draw_program_frame(con, kMenuFooter);

  set_colors(con, 14, 9);
  draw_double_box(con, 5, 7, 20, 59);
  write_at(con, 6, 21, kMenuHeading);

  set_colors(con, 0, 7);
  for (int row = 8; row <= 16; row += 2) write_at(con, row, 20, std::string(40, ' '));
  set_colors(con, 0, 0);
  for (int row = 6; row <= 17; ++row) write_at(con, row, 60, "  ");
  write_at(con, 17, 22, std::string(40, ' '));

  set_colors(con, 0, 7);
  int row = 9;
  for (const char* line : kMenuLines) {
    write_at(con, row, 20, line);
    row += 2;
  }
  set_colors(con, 15, 1);
  write_at(con, 15, 41, "   ");
  move_cursor(con, 15, 42);
  program.selection_text = read_line(con, "");
}

void show_selection_error(Console& con) {
  set_colors(con, 15);
  clear_screen(con);
  beep(con);
  write_at(con, 11, 15, kSelectionError);
  move_cursor(con, 13, 18);
  read_line(con, kReturnPrompt);
}

}  // namespace vesk
