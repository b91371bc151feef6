// The graphics surface, or a rectangle of it, as PNG bytes in memory: indexed,
// compressed as tightly as zlib goes. Files and terminal pictures both start
// from these bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"

namespace vesk {

struct PngRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

enum class PngPalette {
  // 4 bits a pixel, the palette index being the colour number: what the PNG
  // files hold, for tools that read the colour numbers back.
  ColorNumbers,
  // Only the colours the rectangle uses, at 1, 2 or 4 bits a pixel: for a
  // terminal, which sees only colours (a small patch then carries no unused
  // palette entries).
  UsedColors,
};

// `pixels` holds rows `width_px` wide, colour numbers 0-15. Empty when libpng
// fails (it only can for want of memory).
std::string encode_png(const std::vector<uint8_t>& pixels, int width_px, PngRect rect,
                       PngPalette palette = PngPalette::ColorNumbers);

// The PNG of the whole surface of `con` (whatever mode it is in), colour numbers
// as palette indices; empty on failure, with the reason in `error` when given.
std::vector<uint8_t> encode_surface_png(const Console& con, std::string* error);

}  // namespace vesk
