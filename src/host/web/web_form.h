// The page's form beside the console: the same answers through the same
// design pass as the entry screen, without the screens' waits. Each answer is
// judged as the screen judges it, the refusal text the screen's own; when all
// pass, the design is finished as the console finishes it. Pure but for the
// resistor tables, read from drive C: as the console reads them.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "design/design_state.h"
#include "host/design_link.h"

namespace vesk {

struct FormDesign {
  // Beside each answer (input, output, current, tolerance): what the screen
  // says when it refuses it, "" when it takes it.
  std::array<std::string, 4> refusals;
  bool finished = false;  // every answer taken and the design worked out
  std::string stop;       // a fatal stop's message (a table that cannot be read), else ""
  DesignState design;
  Console screen;  // as the parts panel leaves it, when finished
};

FormDesign form_design(const DesignLink& answers, const std::filesystem::path& drive_c);

}  // namespace vesk
