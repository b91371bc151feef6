// What the terminal can show besides ASCII: Unicode (a UTF-8 locale), or only
// ASCII and the DEC special graphics set for lines and boxes (any other locale),
// or ASCII alone. Pure functions of strings and frames.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/terminal/frame.h"

namespace vesk::term {

enum class Charset : uint8_t {
  Utf8,
  DecGraphics,  // ASCII, with lines and boxes from the DEC special graphics set
  Ascii,
};

// "utf-8", "ascii"; nullopt for "auto" or anything unknown.
std::optional<Charset> parse_charset_option(std::string_view text);

// From the locale's character set name (nl_langinfo(CODESET)).
Charset charset_from_codeset(std::string_view codeset);

// A cell character that stands for DEC special graphics character `byte`
// (0x5F-0x7E): the encoder sends it with the set switched in.
inline constexpr char32_t kDecGraphicsBase = 0xF0000;
inline constexpr bool is_dec_graphic(char32_t ch) {
  return ch >= kDecGraphicsBase + 0x5F && ch <= kDecGraphicsBase + 0x7E;
}

// The nearest character `charset` has for `ch` (a code page 437 character or
// one of the shapes the cell drawing uses).
char32_t nearest_in_charset(char32_t ch, Charset charset);
void limit_to_charset(Frame& frame, Charset charset);

}  // namespace vesk::term
