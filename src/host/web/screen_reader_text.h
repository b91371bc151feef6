// What the page tells a screen reader: the canvas is only pixels, so the
// screen's rows go into the document as text, and at each wait for input the
// live region is given what changed since the last one. Pure: the page only
// copies the results into the document.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"

namespace vesk {

// The rows of the screen as shown (on the graphics screen, the text written on
// it: the labels, the component list and the prompt), as a reader should say
// them: box drawing and block characters are blanks, a run of blanks is one,
// no blanks at either end.
std::vector<std::string> spoken_rows(const Console& con);

// The rows one a line, without the empty rows below the last text.
std::string screen_reader_text(const std::vector<std::string>& rows);

// What changed between the rows at the last wait and now: each row whose text
// differs, in order, one a line. The row the answer was typed on at the last
// wait (answer_row, 1-based; 0 for none) is left out while it only gained the
// answer, which the text field has already echoed.
std::string screen_announcement(const std::vector<std::string>& before, const std::vector<std::string>& now,
                                int answer_row);

}  // namespace vesk
