// Code page 437 to Unicode, for everything that shows cells as text, and UTF-8
// both ways, for everything that takes typed text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/keys.h"

namespace vesk {

// Code point of each CP437 byte; 0 maps to U+0020 so it shows as a blank.
extern const std::array<char32_t, 256> kCp437ToUnicode;

// The CP437 byte for a code point, or -1 when the code page has no such character.
int unicode_to_cp437(char32_t cp);

void append_utf8(std::string& out, char32_t cp);
std::string cp437_to_utf8(const std::string& bytes);

enum class Utf8Status : uint8_t {
  Whole,    // a character: cp holds it, used its length
  Partial,  // the bytes end inside a character that may still come whole
  Broken,   // no character
};

struct Utf8Char {
  Utf8Status status = Utf8Status::Broken;
  char32_t cp = 0;
  size_t used = 0;  // bytes taken from the front, at least 1
};

// Reads the UTF-8 character at the front of `bytes` (which must not be empty).
// The one rule for broken input: a byte that cannot start a character is one
// broken character, and so is a start with the bytes that fitted it up to the
// first one that does not; that byte is left to start the next character, so a
// good character after a broken one is never swallowed. Overlong forms,
// surrogates and values past U+10FFFF are broken. Partial takes every byte.
Utf8Char read_utf8(std::string_view bytes);

// The key a typed character gives: its code page 437 byte, or the Other key for
// a character the code page lacks or one that stands in a control position.
Key key_for_char(char32_t cp);

}  // namespace vesk
