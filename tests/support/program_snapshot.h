// The console state that a key script gives when the real program runs in
// memory, for comparing with what a terminal shows of the same run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/main_loop.h"
#include "app/program.h"
#include "console/host.h"
#include "console/key_script.h"

namespace vesk::testing {

inline const std::string kVeskProgram = std::string(VESK_BIN_DIR) + "/vesk";
inline const std::string kBuildDriveC = VESK_BUILD_DRIVE_C;

// Runs the program in memory and keeps the console as it was at the last wait.
class SnapshotHost : public Host {
 public:
  explicit SnapshotHost(std::vector<Key> keys) : keys_(std::move(keys)) {}
  Key read_key(const Console& con) override {
    last = con;
    if (next_ >= keys_.size()) throw ProgramExit{3};
    return keys_[next_++];
  }
  Console last;

 private:
  std::vector<Key> keys_;
  size_t next_ = 0;
};

inline Console console_after(std::string_view script) {
  std::string error;
  SnapshotHost host(*parse_key_script(script, &error));
  Console con;
  con.host = &host;
  Program program;
  program.drive_c = kBuildDriveC;
  run_program(con, program);
  return host.last;
}

}  // namespace vesk::testing
