// The component list over the schematic, and the wait for Enter.
#pragma once

#include <string>

#include "console/console.h"
#include "design/design_state.h"

namespace vesk {

void show_component_panel(Console& con, const DesignState& design, const std::string& selection_text);

}  // namespace vesk
