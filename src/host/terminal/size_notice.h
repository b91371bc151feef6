// What the terminal shows while it is too small for the screen the program needs.
#pragma once

#include <string>

namespace vesk::term {

struct TermSize {
  int rows = 0;
  int cols = 0;
  int width_px = 0;  // 0 when the terminal does not say
  int height_px = 0;
};

// A cleared screen saying what the screen needs (its width: rows that do not fit
// are left out) and what the terminal has, in pixels as well when the screen
// would be a picture; centred, clipped to fit.
std::string size_notice(int need_cols, TermSize have, bool pixels);

}  // namespace vesk::term
