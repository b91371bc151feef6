// Placeholder: the entry screen returns to the menu until it is built.
#include "app/screens.h"

namespace vesk {

void enter_parameters(Console& con, DesignState& design, std::string_view polarity) {
  (void)con;
  design.polarity = std::string(polarity);
  design.back_to_menu = true;
}

}  // namespace vesk
