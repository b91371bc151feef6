// The too-small notice and the resize request.
#include "host/terminal/size_notice.h"
#include "host/terminal/escapes.h"

#include <algorithm>
#include <array>

namespace vesk::term {

std::string size_notice(int need_cols, int need_rows, TermSize have) {
  const std::array<std::string, 3> lines = {
      "This screen needs a terminal of " + std::to_string(need_cols) + " x " + std::to_string(need_rows) + ".",
      "It has " + std::to_string(have.cols) + " x " + std::to_string(have.rows) + ": please enlarge it.",
      "The screen comes back as soon as it fits."};
  std::string out = std::string(esc::kSgrReset) + std::string(esc::kCursorHide) + std::string(esc::kHome) +
                    std::string(esc::kClearScreen);
  const int top = std::max(1, (have.rows - static_cast<int>(lines.size())) / 2 + 1);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int row = top + static_cast<int>(i);
    if (row > have.rows) break;
    const std::string text = lines[i].substr(0, static_cast<size_t>(std::max(0, have.cols)));
    const int col = std::max(1, (have.cols - static_cast<int>(text.size())) / 2 + 1);
    out += esc::cursor_to(row, col) + text;
  }
  return out;
}

}  // namespace vesk::term
