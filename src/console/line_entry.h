// Typed line entry: the prompt, the editing keys, the echo on the console, and the
// taking of the value from the finished line ("Redo from start" on a bad one).
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace vesk {

inline constexpr size_t kMaxLineLength = 255;

// Writes the prompt, reads and edits one line up to Enter, returns its value.
std::string read_line(Console& con, std::string_view prompt);

// The value of a finished line as read_line returns it, or false when the line
// must be typed again (a comma outside quotes, or text after a closing quote).
bool take_line_value(std::string_view line, std::string& value);

// True when the first character, upper-cased, is "M".
bool is_menu_request(std::string_view text);

}  // namespace vesk
