// The program's spine: the title screen once, then menu and design passes.
#include "app/main_loop.h"

#include "app/screens.h"
#include "console/number_parse.h"
#include "design/compute.h"
#include "present/component_panel.h"
#include "present/schematic.h"

namespace vesk {

void main_loop_pass(Console& con, Program& program) {
  reset_design(program);
  show_main_menu(con, program);
  program.selection_value = parse_number(con, program.selection_text);
  if (program.selection_value == 1 || program.selection_value == 2) {
    enter_parameters(con, program.design, program.selection_value == 1 ? "P" : "N");
    compute_design(con, program.design, program.drive_c);
    draw_schematic(con, program.design);
    show_component_panel(con, program.design, program.selection_text);
  } else if (program.selection_value == 3) {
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
