// PNG files of the graphics surface: the encoder's bytes through the safe
// file writer, and libpng's simplified reader for checking them.
#include "host/png_writer.h"

#include <png.h>

#include <cstring>

#include "console/graphics.h"
#include "host/file_writer.h"
#include "host/png_encoder.h"

namespace vesk {
namespace {

void set_error(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
}

}  // namespace

bool write_surface_png(const Console& con, const std::filesystem::path& path, std::string* error) {
  std::string reason;
  const std::vector<uint8_t> png = encode_surface_png(con, &reason);
  if (png.empty()) {
    set_error(error, path.string() + ": " + reason);
    return false;
  }
  return write_file_safely(path, {reinterpret_cast<const char*>(png.data()), png.size()}, error);
}

bool read_png_indexed(const std::filesystem::path& path, IndexedImage& out, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  const std::string file = path.string();
  if (png_image_begin_read_from_file(&image, file.c_str()) == 0) {
    set_error(error, file + ": " + image.message);
    return false;
  }
  // Read as plain RGB and match each pixel to the palette, so the check does
  // not depend on how the file stores its colours.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
    set_error(error, file + ": " + image.message);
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
      set_error(error, file + ": a pixel is not a palette colour");
      return false;
    }
    out.pixels[i] = static_cast<uint8_t>(index);
  }
  return true;
}

}  // namespace vesk
