// Placeholder until the design engine lands.
#include "design/compute.h"

namespace vesk {

void compute_design(Console& con, DesignState& design, const std::filesystem::path& drive_c) {
  (void)con;
  (void)design;
  (void)drive_c;
}

void choose_transistor(DesignState& design) { (void)design; }

}  // namespace vesk
