// The graphics surface as PNG bytes in memory: 640 x 480, 4-bit indexed, with
// the console's exact 16-colour palette. Files and terminal pictures both
// start from these bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"

namespace vesk {

// The PNG of the surface of `con` (whatever mode it is in); empty on failure,
// with the reason in `error` when given.
std::vector<uint8_t> encode_surface_png(const Console& con, std::string* error);

}  // namespace vesk
