// libpng's simplified interface writes a palette image of 16 entries at 4 bits
// per pixel straight into a buffer.
#include "host/png_encoder.h"

#include <png.h>

#include <cstring>

#include "console/graphics.h"

namespace vesk {

std::vector<uint8_t> encode_surface_png(const Console& con, std::string* error) {
  uint8_t colormap[16 * 3];
  for (int i = 0; i < 16; ++i) {
    colormap[i * 3 + 0] = static_cast<uint8_t>(kPalette[i] >> 16);
    colormap[i * 3 + 1] = static_cast<uint8_t>(kPalette[i] >> 8);
    colormap[i * 3 + 2] = static_cast<uint8_t>(kPalette[i]);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidthPx;
  image.height = kHeightPx;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 16;
  // The first call only measures; the second writes into a buffer that size.
  png_alloc_size_t size = 0;
  std::vector<uint8_t> bytes;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, con.pixels.data(), kWidthPx, colormap) != 0) {
    bytes.resize(size);
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, con.pixels.data(), kWidthPx,
                                  colormap) != 0) {
      bytes.resize(size);
      return bytes;
    }
  }
  if (error != nullptr) *error = std::string("cannot encode the picture: ") + image.message;
  png_image_free(&image);
  return {};
}

}  // namespace vesk
