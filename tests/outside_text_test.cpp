// Outside text on its way to a terminal: controls escaped, the rest kept.
#include "host/outside_text.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(EscapeControls, ControlsBecomeEscapesAndTheRestIsKept) {
  struct Case {
    const char* what;
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {"plain", "12 V, 1.5 A", "12 V, 1.5 A"},
      {"a title change", "\x1b]0;TITLE\a12", "\\x1b]0;TITLE\\x0712"},
      {"line feed, carriage return, tab, DEL", "a\nb\rc\td\x7f", "a\\x0ab\\x0dc\\x09d\\x7f"},
      {"a NUL", std::string("a\0b", 3), "a\\x00b"},
      {"a backslash, so escapes stay unambiguous", "C:\\x1b", "C:\\\\x1b"},
      {"UTF-8 kept: ohm sign, euro sign, emoji", "\u03a9 \u20ac \U0001F50C", "\u03a9 \u20ac \U0001F50C"},
      {"C1 CSI as UTF-8",
       "\xc2\x9b"
       "31m",
       "\\u009b31m"},
      {"C1 CSI as a raw byte",
       "\x9b"
       "31m",
       "\\x9b31m"},
      {"bytes that cannot lead", "\xc0\xaf \xff", "\\xc0\\xaf \\xff"},
      {"a cut-off character, then an escape", "\xe2\x82\x1b", "\\xe2\\x82\\x1b"},
      {"a cut-off character at the end", "5 V\xe2\x82", "5 V\\xe2\\x82"},
      {"C1 NEL as UTF-8, and a no-break space kept",
       "a\xc2\x85\xc2\xa0"
       "b",
       "a\\u0085\xc2\xa0"
       "b"},
      // Overlong forms: a terminal that decodes loosely would read U+009B, the
      // C1 CSI, from the first, and '/' from the second.
      {"an overlong C1 CSI", "\xe0\x82\x9b[31m", "\\xe0\\x82\\x9b[31m"},
      {"an overlong slash", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
      {"a surrogate half", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"a broken character does not swallow the good one after it", "\xe2\x82\u03a9", "\\xe2\\x82\u03a9"},
  };
  for (const Case& c : cases) EXPECT_EQ(escape_controls(c.text), c.want) << c.what;
}

}  // namespace
}  // namespace vesk
