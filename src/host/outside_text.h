// Text that came from outside (typed values, option names, file names, a
// simulator's messages) on its way to a terminal: control characters are
// shown as escapes, so such text can never move the cursor, retitle the
// window or change colours.
#pragma once

#include <string>
#include <string_view>

namespace vesk {

// C0 controls and DEL as \xNN, C1 controls (U+0080-U+009F) as \u00NN, each
// byte of what read_utf8 finds broken or cut off (overlong forms such as an
// overlong C1, surrogates) as \xNN, and the backslash as \\ so that an escape
// is never ambiguous. Every whole character else is kept.
std::string escape_controls(std::string_view text);

}  // namespace vesk
