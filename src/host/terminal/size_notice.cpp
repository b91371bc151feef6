// The too-small notice.
#include "host/terminal/size_notice.h"

#include <algorithm>
#include <utility>

#include "host/terminal/escapes.h"

namespace vesk::term {
namespace {

std::string by(int a, int b) { return std::to_string(a) + " x " + std::to_string(b); }

// Word-wrapped to `width`; a word longer than that is cut across lines.
void wrap_into(std::vector<std::string>& lines, const std::string& text, int width) {
  const size_t w = static_cast<size_t>(std::max(1, width));
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    const size_t end = std::min(text.find(' ', i), text.size());
    std::string word = text.substr(i, end - i);
    i = end + 1;
    while (word.size() > w) {
      if (!line.empty()) lines.push_back(std::exchange(line, {}));
      lines.push_back(word.substr(0, w));
      word.erase(0, w);
    }
    if (!line.empty() && line.size() + 1 + word.size() > w) lines.push_back(std::exchange(line, {}));
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
}

}  // namespace

std::vector<std::string> notice_lines(int need_cols, TermSize have, const std::optional<PixelNeed>& pixels) {
  std::string needs = "This screen needs a terminal " + std::to_string(need_cols) + " characters wide";
  std::string has = "It has " + by(have.cols, have.rows) + " characters";
  if (pixels) {
    needs += ", or " + by(pixels->need_width, pixels->need_height) + " pixels";
    has += ", " + by(pixels->have_width, pixels->have_height) + " pixels";
  }
  std::vector<std::string> lines;
  for (const std::string& sentence :
       {needs + ".", has + ": please enlarge it.", std::string("The screen comes back as soon as it fits."),
        std::string("Keys typed now are ignored. Ctrl+C ends the program.")})
    wrap_into(lines, sentence, have.cols);
  return lines;
}

std::string size_notice(int need_cols, TermSize have, const std::optional<PixelNeed>& pixels) {
  const std::vector<std::string> lines = notice_lines(need_cols, have, pixels);
  std::string out = std::string(esc::kSgrReset) + std::string(esc::kCursorHide) + std::string(esc::kHome) +
                    std::string(esc::kClearScreen);
  const int top = std::max(1, (have.rows - static_cast<int>(lines.size())) / 2 + 1);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int row = top + static_cast<int>(i);
    if (row > have.rows) break;
    const int col = std::max(1, (have.cols - static_cast<int>(lines[i].size())) / 2 + 1);
    out += esc::cursor_to(row, col) + lines[i];
  }
  return out;
}

}  // namespace vesk::term
