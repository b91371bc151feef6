// PNG pictures of the graphics surface: 640 x 480, 4-bit indexed, with the
// console's exact 16-colour palette. The reader maps a picture back to colour
// numbers so tests can compare surfaces pixel for pixel.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"

namespace vesk {

// Writes the surface of `con` (whatever mode it is in) to `path` through
// write_file_safely. On failure returns false and, when `error` is given, says why.
bool write_surface_png(const Console& con, const std::filesystem::path& path, std::string* error);

struct IndexedImage {
  int width_px = 0;
  int height_px = 0;
  std::vector<uint8_t> pixels;  // colour numbers 0-15, row by row
};

// Reads any PNG whose every pixel is one of the 16 palette colours. Fails (false,
// with `error`) for unreadable files and for colours outside the palette.
bool read_png_indexed(const std::filesystem::path& path, IndexedImage& image, std::string* error);

}  // namespace vesk
