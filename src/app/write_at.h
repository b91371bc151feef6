// Every text of the program's screens stands at a fixed row and column.
#pragma once

#include <string_view>

#include "console/console.h"

namespace vesk {

inline void write_at(Console& con, int row, int col, std::string_view text) {
  move_cursor(con, row, col);
  write_line(con, text);
}

}  // namespace vesk
