#include "app/program.h"

namespace vesk {

void reset_design(Program& program) {
  program.design = DesignState{};
  program.title_reply.clear();
  program.selection_text.clear();
  program.selection_value = 0;
}

}  // namespace vesk
