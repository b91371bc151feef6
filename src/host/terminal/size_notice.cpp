// The too-small notice.
#include "host/terminal/size_notice.h"

#include <algorithm>
#include <array>

#include "console/graphics.h"
#include "host/terminal/escapes.h"

namespace vesk::term {

std::string size_notice(int need_cols, TermSize have, bool pixels) {
  const std::string size = std::to_string(have.cols) + " x " + std::to_string(have.rows);
  const std::string px = std::to_string(have.width_px) + " x " + std::to_string(have.height_px);
  const std::array<std::string, 4> lines = {
      "This screen needs a terminal " + std::to_string(need_cols) + " characters wide" +
          (pixels ? " (or " + std::to_string(kWidthPx) + " x " + std::to_string(kHeightPx) + " pixels)" : "") +
          ".",
      "It has " + size + (pixels ? " characters, " + px + " pixels" : "") + ": please enlarge it.",
      "The screen comes back as soon as it fits.", "Keys wait until then. Ctrl+C ends the program."};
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
