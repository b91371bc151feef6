// The console state that a key script gives when the real program runs in
// memory, for comparing with what a terminal shows of the same run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/main_loop.h"
#include "app/program.h"
#include "support/script_host.h"

namespace vesk::testing {

inline const std::string kVeskProgram = std::string(VESK_BIN_DIR) + "/vesk";
inline const std::string kBuildDriveC = VESK_BUILD_DRIVE_C;

// Runs the program in memory and returns the console as it was at the last
// wait for a key.
inline Console console_after(std::string_view script) {
  ScriptHost host(script);
  Console last;
  host.on_read = [&last](const Console& con) { last = con; };
  Console con;
  con.host = &host;
  Program program;
  program.drive_c = kBuildDriveC;
  run_program(con, program);
  last.host = nullptr;
  return last;
}

}  // namespace vesk::testing
