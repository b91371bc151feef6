// Code page 437 to Unicode, for everything that shows cells as text.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vesk {

// Code point of each CP437 byte; 0 maps to U+0020 so it shows as a blank.
extern const std::array<char32_t, 256> kCp437ToUnicode;

// The CP437 byte for a code point, or -1 when the code page has no such character.
int unicode_to_cp437(char32_t cp);

void append_utf8(std::string& out, char32_t cp);
std::string cp437_to_utf8(const std::string& bytes);

}  // namespace vesk
