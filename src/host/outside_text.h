// Text that came from outside (typed values, option names, file names, a
// simulator's messages) on its way to a terminal: control characters are
// shown as escapes, so such text can never move the cursor, retitle the
// window or change colours.
#pragma once

#include <string>
#include <string_view>

namespace vesk {

// C0 controls and DEL as \xNN, C1 controls (U+0080-U+009F) as \u00NN, bytes
// that cannot start or continue a UTF-8 character as \xNN, and the backslash
// as \\ so that an escape is never ambiguous. Everything else is kept.
std::string escape_controls(std::string_view text);

}  // namespace vesk
