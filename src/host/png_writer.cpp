// PNG files of the graphics surface: the encoder's bytes through the safe
// file writer.
#include "host/png_writer.h"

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

}  // namespace vesk
