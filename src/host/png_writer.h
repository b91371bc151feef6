// PNG pictures of the graphics surface: 640 x 480, 4-bit indexed, with the
// console's exact 16-colour palette.
#pragma once

#include <filesystem>
#include <string>

#include "console/console.h"

namespace vesk {

// Writes the surface of `con` (whatever mode it is in) to `path` through
// write_file_safely. On failure returns false and, when `error` is given, says why.
bool write_surface_png(const Console& con, const std::filesystem::path& path, std::string* error);

}  // namespace vesk
