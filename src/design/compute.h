// Component calculation: zener voltage, series resistance, pass transistor,
// and the standard resistor value from the table chosen by tolerance.
#pragma once

#include <filesystem>

#include "console/console.h"
#include "design/design_state.h"

namespace vesk {

void compute_design(Console& con, DesignState& design, const std::filesystem::path& drive_c);

// The tolerance class, in percent, of the resistor table a tolerance answer
// selects: 5 and 10 exactly, and 1 for every other answer.
int table_tolerance_percent(float tolerance_percent);
void choose_transistor(DesignState& design);

}  // namespace vesk
