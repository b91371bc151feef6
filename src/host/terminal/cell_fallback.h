// The graphics screen shown in character cells, for terminals without pixels:
// text cells show their character, drawn cells become the block, box-drawing or
// Braille character that best matches their 8 x 16 pixels. Pure: console in, frame out.
#pragma once

#include <vector>

#include "console/console.h"

#include "host/terminal/frame.h"
#include "host/terminal/row_fit.h"

namespace vesk::term {

// The character and colours for one drawn cell (no text in it).
ScreenCell drawn_cell(const Console& con, int row, int col);

// The whole 80 x 30 graphics screen as cells, the text cursor included.
Frame graphics_cells_frame(const Console& con);

// The graphics screen as cells with each band of rows in one row: a band's
// pixel rows resampled into one cell row, each pixel taking a colour other
// than its cell's commonest from the rows it stands for where there is one, so
// a line one pixel thin survives; the writing of the band's row that has any.
Frame squeezed_cells_frame(const Console& con, const std::vector<RowBand>& bands);

// For terminals whose font has only the code page 437 characters (the Linux
// console): Braille and quadrant patterns become shades or half blocks, the
// half lines full ones.
char32_t nearest_cp437_shape(char32_t ch);
void limit_to_cp437(Frame& frame);

}  // namespace vesk::term
