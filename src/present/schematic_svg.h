// The schematic screen as an SVG drawing: the shapes of the schematic's
// drawing tables as vector lines, circles and filled rectangles, and the text
// cells of the screen as monospace text at their cell positions, on a
// 640 x 480 canvas in the PC colours. Pure text, no I/O.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace vesk {

// `screen` is the graphics screen as the component panel left it; only its
// text cells are read, the artwork comes from the tables of `polarity`.
// Circuit draws the negative regulator as the exports wire it, with the part
// labels moved to match; Screen draws it as the screen does.
enum class SvgWiring { Screen, Circuit };
std::string schematic_svg(std::string_view polarity, const Console& screen, SvgWiring wiring = SvgWiring::Screen);

}  // namespace vesk
