// Placeholder until the component panel lands.
#include "present/component_panel.h"

namespace vesk {

void show_component_panel(Console& con, const DesignState& design, const std::string& selection_text) {
  (void)con;
  (void)design;
  (void)selection_text;
}

}  // namespace vesk
