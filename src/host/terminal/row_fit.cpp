// The row-leaving-out rule. Rows go from the bottom up, so the top of a screen,
// where its title and questions are, keeps its place; the cursor's row always stays.
#include "host/terminal/row_fit.h"

#include <algorithm>

namespace vesk::term {
namespace {

bool blank_row(const Frame& f, int row) {
  const ScreenCell first = f.at(row, 1);
  for (int col = 1; col <= kCols; ++col) {
    const ScreenCell c = f.at(row, col);
    if (c.ch != U' ' || c.pen.bg != first.pen.bg) return false;
  }
  return true;
}

bool repeats_row_above(const Frame& f, int row) {
  if (row < 2) return false;
  for (int col = 1; col <= kCols; ++col)
    if (f.at(row, col) != f.at(row - 1, col)) return false;
  return true;
}

// The marker's colours: black on grey, like the PC's highlighted bar.
constexpr Pen kMarkerPen{0, 7, false};

int differing_cells(const Frame& f, int a, int b) {
  int n = 0;
  for (int col = 1; col <= kCols; ++col) n += f.at(a, col) != f.at(b, col);
  return n;
}

}  // namespace

RowFit fit_rows(const Frame& frame, int term_rows, const std::vector<bool>* drawing_only) {
  RowFit fit;
  std::vector<bool> keep(static_cast<size_t>(frame.rows) + 1, true);
  int left_out = 0;
  const int need = frame.rows - term_rows;
  auto is_cursor_row = [&](int row) { return frame.cursor_visible && row == frame.cursor_row; };
  for (int row = frame.rows; row >= 1 && left_out < need; --row) {
    if (is_cursor_row(row)) continue;
    if (blank_row(frame, row) || repeats_row_above(frame, row)) {
      keep[static_cast<size_t>(row)] = false;
      ++left_out;
    }
  }
  // Squeezing the drawing: the row that differs least from the row kept above it.
  while (drawing_only != nullptr && left_out < need) {
    int best = 0, best_diff = kCols + 1;
    int above = 0;
    for (int row = 1; row <= frame.rows; ++row) {
      if (!keep[static_cast<size_t>(row)]) continue;
      if (above > 0 && !is_cursor_row(row) && (*drawing_only)[static_cast<size_t>(row)]) {
        const int diff = differing_cells(frame, above, row);
        if (diff <= best_diff) {
          best = row;
          best_diff = diff;
        }
      }
      above = row;
    }
    if (best == 0) break;
    keep[static_cast<size_t>(best)] = false;
    ++left_out;
  }
  for (int row = 1; row <= frame.rows; ++row)
    if (keep[static_cast<size_t>(row)]) fit.rows.push_back(row);
  const int shown = static_cast<int>(fit.rows.size());
  if (shown <= term_rows) return fit;

  // Still too many: a window of them around the cursor, and the marker.
  const int window = term_rows - 1;
  int cursor_index = 0;
  if (frame.cursor_visible) {
    const auto at = std::lower_bound(fit.rows.begin(), fit.rows.end(), frame.cursor_row);
    cursor_index = static_cast<int>(at - fit.rows.begin());
  }
  // The cursor's row ends the window unless the window then starts above the top.
  const int first = std::clamp(cursor_index - window + 1, 0, shown - window);
  fit.hidden_above = first;
  fit.hidden_below = shown - first - window;
  fit.rows = std::vector<int>(fit.rows.begin() + first, fit.rows.begin() + first + window);
  return fit;
}

std::vector<RowBand> squeeze_bands(const Frame& frame, int term_rows, const std::vector<bool>& locked) {
  std::vector<RowBand> bands;
  for (int row = 1; row <= frame.rows; ++row) bands.push_back(RowBand{row, row});
  auto locks = [&](const RowBand& b) {
    int n = 0;
    for (int row = b.first; row <= b.last; ++row) n += locked[static_cast<size_t>(row)];
    return n;
  };
  // A band squeezed harder loses more of its shapes: its size counts against
  // merging it again, a little, so the squeeze spreads over the drawing.
  constexpr int kCostPerRow = 6;
  while (static_cast<int>(bands.size()) > term_rows) {
    size_t best = bands.size();
    int best_cost = 0;
    for (size_t i = 0; i + 1 < bands.size(); ++i) {
      const RowBand& a = bands[i];
      const RowBand& b = bands[i + 1];
      if (locks(a) + locks(b) > 1) continue;
      const int cost = differing_cells(frame, a.last, b.first) + kCostPerRow * (a.size() + b.size());
      // The lower of equal pairs: the top of the screen keeps its place longest.
      if (best == bands.size() || cost <= best_cost) {
        best = i;
        best_cost = cost;
      }
    }
    if (best == bands.size()) break;
    bands[best].last = bands[best + 1].last;
    bands.erase(bands.begin() + static_cast<long>(best) + 1);
  }
  return bands;
}

std::string marker_text(const RowFit& fit) {
  auto count = [](int n, const char* where) { return std::to_string(n) + (n == 1 ? " row " : " rows ") + where; };
  std::string text;
  if (fit.hidden_above > 0) text = count(fit.hidden_above, "above");
  if (fit.hidden_below > 0) text += (text.empty() ? "" : " and ") + count(fit.hidden_below, "below");
  text = "-- " + text + " hidden: enlarge the terminal to see the whole screen --";
  if (text.size() > static_cast<size_t>(kCols)) text.resize(static_cast<size_t>(kCols));
  return text;
}

Frame fitted_frame(const Frame& frame, const RowFit& fit) {
  Frame out = frame;
  const bool marker = fit.marker();
  // The marker sits on the side where rows are hidden below, else on top.
  const bool marker_on_top = marker && fit.hidden_below == 0;
  out.rows = static_cast<int>(fit.rows.size()) + (marker ? 1 : 0);
  const int first_row = marker_on_top ? 2 : 1;
  for (size_t i = 0; i < fit.rows.size(); ++i)
    for (int col = 1; col <= kCols; ++col)
      out.at(first_row + static_cast<int>(i), col) = frame.at(fit.rows[i], col);
  if (marker) {
    const int row = marker_on_top ? 1 : out.rows;
    const std::string text = marker_text(fit);
    const int start = (kCols - static_cast<int>(text.size())) / 2;
    for (int col = 1; col <= kCols; ++col) {
      const int i = col - 1 - start;
      const char ch = i >= 0 && i < static_cast<int>(text.size()) ? text[static_cast<size_t>(i)] : ' ';
      out.at(row, col) = ScreenCell{static_cast<char32_t>(ch), kMarkerPen};
    }
  }
  const auto at = std::find(fit.rows.begin(), fit.rows.end(), frame.cursor_row);
  if (at == fit.rows.end()) {
    out.cursor_visible = false;
    out.cursor_row = 1;
  } else {
    out.cursor_row = first_row + static_cast<int>(at - fit.rows.begin());
  }
  return out;
}

}  // namespace vesk::term
