// What the program's text screens share: the frame of the menu and entry
// screens (title bar, footer) and the double-line boxes.
#pragma once

#include <string_view>

#include "console/console.h"

namespace vesk {

// Clears to the text screen in the program's colours and writes the title bar
// on row 2 and `footer` on the bottom row, white on blue; ends in those colours.
void draw_program_frame(Console& con, std::string_view footer);

// A double-line frame with its corners at columns left and right of rows top
// and bottom, in the current colours; the inside is left as it is.
void draw_double_box(Console& con, int top, int bottom, int left, int right);

}  // namespace vesk
