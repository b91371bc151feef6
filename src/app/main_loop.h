// The program: title screen, then the main loop until an end.
#pragma once

#include "app/program.h"
#include "console/console.h"

namespace vesk {

// Runs the whole program on the console and returns its exit status
// (0 after selection 3 or the break key, 255 after a fatal stop).
int run_program(Console& con, Program& program);

// One pass of the main loop; throws ProgramExit when the program ends.
void main_loop_pass(Console& con, Program& program);

}  // namespace vesk
