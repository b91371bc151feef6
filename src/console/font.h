// The embedded 8 x 16 code page 437 font (generated at build time).
#pragma once

#include <cstdint>

namespace vesk {

// 16 rows of the glyph, most significant bit leftmost.
const uint8_t* glyph_rows(uint8_t code);

}  // namespace vesk
