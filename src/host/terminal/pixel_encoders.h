// The 640 x 480 surface of colour numbers as terminal pixel graphics: a sixel
// image with the 16-colour palette, or a kitty graphics upload of zlib-compressed
// RGB. Pure: pixels in, bytes out; the caller places the cursor first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::term {

std::string encode_sixel(const std::vector<uint8_t>& pixels, int width_px, int height_px);

// Transmits and shows the image as id 1 at the cursor without moving it; a new
// upload with the same id replaces the old picture. Replies are suppressed.
std::string encode_kitty(const std::vector<uint8_t>& pixels, int width_px, int height_px);

// Takes every kitty picture off the screen (when the text screen comes back).
inline constexpr const char* kKittyDeleteAll = "\x1b_Ga=d,d=A,q=2\x1b\\";

}  // namespace vesk::term
