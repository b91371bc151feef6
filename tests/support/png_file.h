// PNG files read back as colour numbers, so tests can compare a picture the
// programs wrote with a surface pixel for pixel.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/graphics.h"

namespace vesk::testing {

struct IndexedImage {
  int width_px = 0;
  int height_px = 0;
  std::vector<uint8_t> pixels;  // colour numbers 0-15, row by row
};

// Reads any PNG whose every pixel is one of the 16 palette colours, through
// libpng's simplified reader as plain RGB, so the check does not depend on how
// the file stores its colours. Fails (false, with `error`) for unreadable files
// and for colours outside the palette.
inline bool read_png_indexed(const std::filesystem::path& path, IndexedImage& out, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  const std::string file = path.string();
  if (png_image_begin_read_from_file(&image, file.c_str()) == 0) {
    *error = file + ": " + image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
    *error = file + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  out.width_px = static_cast<int>(image.width);
  out.height_px = static_cast<int>(image.height);
  out.pixels.assign(static_cast<size_t>(out.width_px) * out.height_px, 0);
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const unsigned color = (rgb[i * 3] << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
    int index = -1;
    for (int c = 0; c < 16 && index < 0; ++c) {
      if (kPalette[c] == color) index = c;
    }
    if (index < 0) {
      *error = file + ": a pixel is not a palette colour";
      return false;
    }
    out.pixels[i] = static_cast<uint8_t>(index);
  }
  return true;
}

}  // namespace vesk::testing
