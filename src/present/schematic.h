// The schematic screen's picture.
#pragma once

#include "console/console.h"
#include "design/design_state.h"

namespace vesk {

void draw_schematic(Console& con, const DesignState& design);

}  // namespace vesk
