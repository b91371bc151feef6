// The console's cells as text: each row's characters in UTF-8 and its colours as
// hex digits. This is what the headless runner prints and what golden files hold.
#pragma once

#include <string>

#include "console/console.h"

namespace vesk {

std::string row_utf8(const Console& con, int row);
std::string row_fg_hex(const Console& con, int row);  // 80 digits 0-f
std::string row_bg_hex(const Console& con, int row);  // 80 digits 0-7

}  // namespace vesk
