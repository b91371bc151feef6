// Every variable of the program: the design record and the main loop's own.
#pragma once

#include <filesystem>
#include <string>

#include "design/design_state.h"

namespace vesk {

struct Program {
  DesignState design;
  std::string title_reply;
  std::string selection_text;
  double selection_value = 0;
  // The folder that stands for drive C:, handed in by the host; not a design variable.
  std::filesystem::path drive_c;
  // Design passes whose schematic and parts are on the screen so far, counted
  // as each one finishes: how a host tells a finished design from the screen
  // it is on. Not a design variable either: reset_design keeps it.
  int designs_finished = 0;
};

// Every program variable back to 0 or the empty text.
void reset_design(Program& program);

}  // namespace vesk
