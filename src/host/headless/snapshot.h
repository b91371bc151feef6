// One line of the runner's output: the console and the program variables as a
// JSON object, taken each time the program waits for input and when it ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/program.h"
#include "console/console.h"

namespace vesk {

struct SnapshotTag {
  int seq = 0;
  std::string_view event;          // read_line, wait_key, exit, script_end
  std::optional<std::string> png;  // the picture written for this snapshot
  std::optional<int> exit_status;
};

// The object without a line end.
std::string snapshot_json(const Console& con, const Program& program, const SnapshotTag& tag);

}  // namespace vesk
