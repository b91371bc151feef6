// The component list over the schematic, and the wait for Enter.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "design/design_state.h"

namespace vesk {

// The labels of the component list stand in this column.
inline constexpr int kComponentLabelCol = 3;

// One line of the component list: its label, and its value text (code page 437)
// from value_col on. The panel draws these; the batch command prints them.
struct ComponentRow {
  int row;
  const char* label;
  int value_col;
  std::string value;
};

std::vector<ComponentRow> component_rows(const DesignState& design);

// The row as the screen shows it from the label's column: label, blanks, value.
std::string component_row_text(const ComponentRow& row);

// The component list as `vesk design` prints it: each row's text in UTF-8,
// without the blanks at its end, one a line.
std::string component_list_text(const DesignState& design);

void show_component_panel(Console& con, const DesignState& design, const std::string& selection_text);

}  // namespace vesk
