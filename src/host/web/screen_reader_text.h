// What the page tells a screen reader at each wait for input: the canvas is
// only pixels, so the rows of the screen go into an ARIA live region as text.
// Pure: the page only copies the result into the document.
#pragma once

#include <string>

#include "console/console.h"
#include "console/host.h"

namespace vesk {

// The rows of the screen as shown (on the graphics screen, the text written on
// it: the labels, the component list and the prompt), one line each, without
// the blanks at the end of a row or the empty rows below the last text.
std::string screen_reader_text(const Console& con);

// The wait that ends a design pass: the prompt under the finished schematic,
// the one line the program reads on the graphics screen.
bool design_pass_finished(const Console& con, WaitKind kind);

}  // namespace vesk
