// The program's spine: the title screen once, then menu and design passes.
#include "app/main_loop.h"

#include "app/design_pass.h"
#include "app/screens.h"
#include "console/number_parse.h"

namespace vesk {

void main_loop_pass(Console& con, Program& program) {
  reset_design(program);
  show_main_menu(con, program);
  program.selection_value = parse_number(con, program.selection_text);
  if (program.selection_value == kPositiveSelection || program.selection_value == kNegativeSelection) {
    enter_parameters(con, program.design, selection_polarity(program.selection_value));
    finish_design_pass(con, program);
  } else if (program.selection_value == kEndSelection) {
    clear_screen(con);
    end_program(con);
  } else {
    show_selection_error(con);
  }
}

int run_program(Console& con, Program& program) {
  try {
    show_title_screen(con, program);
    for (;;) main_loop_pass(con, program);
  } catch (const ProgramExit& exit) {
    con.cursor_visible = false;
    return exit.status;
  }
}

}  // namespace vesk
