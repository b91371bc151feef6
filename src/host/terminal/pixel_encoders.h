// The 640 x 480 surface of colour numbers as terminal pixel graphics: a sixel
// image with the 16-colour palette, or a kitty graphics upload of a PNG file, of
// the whole surface or of one rectangle of it. Pure: pixels in, bytes
// out; the caller places the cursor first.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::term {

// A rectangle of the surface in pixels.
struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

std::string encode_sixel(const std::vector<uint8_t>& pixels, int width_px, int height_px);

// One rectangle of a surface `width_px` wide as a sixel image of exactly that
// size. Sixel bands are six pixels high: the rows of the last band below the
// rectangle are left unpainted, and P2 = 1 makes unpainted pixels keep what the
// terminal showed, so nothing outside the rectangle changes.
std::string encode_sixel_rect(const std::vector<uint8_t>& pixels, int width_px, PixelRect rect);
// The PC's 16 colours as 0xRRGGBB.
std::array<uint32_t, 16> pc_palette();
// The same with the colours of `palette` (0xRRGGBB for colours 0-15) instead of the PC's.
std::string encode_sixel_rect(const std::vector<uint8_t>& pixels, int width_px, PixelRect rect,
                              const std::array<uint32_t, 16>& palette);

// Transmits and shows the image as id 1 at the cursor without moving it; a new
// upload with the same id replaces the old picture. Replies are suppressed.
std::string encode_kitty(const std::vector<uint8_t>& pixels, int width_px, int height_px);
// The same with more keys for where it goes ("c=80,r=25": scaled over those cells).
std::string encode_kitty_placed(const std::vector<uint8_t>& pixels, int width_px, int height_px,
                                std::string_view placement);

// One rectangle as its own image `id`, shown at the cursor above lower z-indices.
std::string encode_kitty_rect(const std::vector<uint8_t>& pixels, int width_px, PixelRect rect, int id, int z,
                              std::string_view placement = {});

// Takes image `id` off the screen and out of the terminal's memory.
std::string kitty_delete(int id);

}  // namespace vesk::term
