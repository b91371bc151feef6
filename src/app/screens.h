// The text screens of the program flow.
#pragma once

#include <string_view>

#include "app/program.h"
#include "console/console.h"

namespace vesk {

void show_title_screen(Console& con, Program& program);
void show_main_menu(Console& con, Program& program);
void show_selection_error(Console& con);
// polarity "P" or "N"
void enter_parameters(Console& con, DesignState& design, std::string_view polarity);

}  // namespace vesk
