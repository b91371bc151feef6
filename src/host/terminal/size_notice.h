// What the terminal shows while it is too small for the screen the program needs.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vesk::term {

struct TermSize {
  int rows = 0;
  int cols = 0;
  int width_px = 0;  // 0 when the terminal does not say
  int height_px = 0;
};

// A picture's need in pixels and what the terminal's text area has.
struct PixelNeed {
  int need_width = 0;
  int need_height = 0;
  int have_width = 0;
  int have_height = 0;
};

// The notice's sentences, each wrapped to `cols` (at least one character a line).
std::vector<std::string> notice_lines(int need_cols, TermSize have, const std::optional<PixelNeed>& pixels);

// A cleared screen with the notice's lines centred: what the screen needs (its
// width: rows that do not fit are left out), or the pixels where a picture would
// do, what the terminal has, and what keys do meanwhile.
std::string size_notice(int need_cols, TermSize have, const std::optional<PixelNeed>& pixels);

}  // namespace vesk::term
