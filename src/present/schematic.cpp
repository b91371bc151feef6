// Placeholder until the schematic lands.
#include "present/schematic.h"

namespace vesk {

void draw_schematic(Console& con, const DesignState& design) {
  (void)con;
  (void)design;
}

}  // namespace vesk
