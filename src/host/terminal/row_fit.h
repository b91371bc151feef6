// A screen on a terminal with fewer rows than it has: rows that are blank or
// repeat the row above are left out (most screens have several), and the cursor
// moves with its row. A drawing (the graphics screen in cells) may then lose
// rows without writing, those most like the row kept above them first, so the
// schematic is squeezed rather than cut. When that is not enough, the rows
// around the cursor are shown with one line saying how many are hidden. Pure.
#pragma once

#include <string>
#include <vector>

#include "host/terminal/frame.h"

namespace vesk::term {

// The fewest terminal rows a screen is shown on at all: a row of it and the marker.
inline constexpr int kMinRows = 2;

struct RowFit {
  std::vector<int> rows;  // the frame's rows shown, top to bottom (1-based)
  int hidden_above = 0;   // with a marker: rows left out above and below the ones shown
  int hidden_below = 0;
  bool marker() const { return hidden_above + hidden_below > 0; }
};

// Which rows of `frame` a terminal of `term_rows` rows shows (term_rows >= kMinRows).
// `drawing_only[row]` (when given, 1-based, frame.rows + 1 long) marks rows that
// hold no writing and may be squeezed out.
RowFit fit_rows(const Frame& frame, int term_rows, const std::vector<bool>* drawing_only = nullptr);

// Consecutive rows of a drawing shown as one terminal row.
struct RowBand {
  int first = 0;  // 1-based, inclusive
  int last = 0;
  int size() const { return last - first + 1; }
};

// A drawing's rows merged into bands until it fits `term_rows` (or no two more
// can be merged): at most one row of a band holds writing or the cursor
// (`locked`, 1-based, frame.rows + 1 long), and neighbours that differ least
// are merged first, so blank and repeated rows go before any other.
std::vector<RowBand> squeeze_bands(const Frame& frame, int term_rows, const std::vector<bool>& locked);

// The marker line's text for a fit, at most kCols characters, ASCII only.
std::string marker_text(const RowFit& fit);

// The frame as the terminal shows it: the rows of `fit`, the marker in the top
// or bottom row, the cursor on its row's new place.
Frame fitted_frame(const Frame& frame, const RowFit& fit);

}  // namespace vesk::term
