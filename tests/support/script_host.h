// A host for tests: keys from a script, one per read, a record of each wait,
// and hooks that see the console at each wait and at each read. What a read
// past the script's end gets is the test's choice: the end of the run, or
// Enter for every further wait.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "console/host.h"
#include "console/key_script.h"

namespace vesk::testing {

// The status a run ends with when the script runs out.
inline constexpr int kScriptEndedStatus = 3;

enum class AfterScript : uint8_t {
  End,    // the run ends (ProgramExit with kScriptEndedStatus)
  Enter,  // every further read gets Enter
};

class ScriptHost : public Host {
 public:
  explicit ScriptHost(std::vector<Key> keys, AfterScript after = AfterScript::End)
      : keys_(std::move(keys)), after_(after) {}
  explicit ScriptHost(std::string_view script, AfterScript after = AfterScript::End) : after_(after) {
    std::string error;
    auto keys = parse_key_script(script, &error);
    EXPECT_TRUE(keys.has_value()) << error;
    if (keys) keys_ = *keys;
  }

  void waiting(const Console& con, WaitKind kind) override {
    waits.push_back(kind);
    if (on_wait) on_wait(con, kind);
  }
  Key read_key(const Console& con) override {
    if (on_read) on_read(con);
    if (next_ < keys_.size()) return keys_[next_++];
    if (after_ == AfterScript::Enter) return key(KeyCode::Enter);
    throw ProgramExit{kScriptEndedStatus};
  }
  void discard_typeahead(const Console&) override { ++discards; }

  bool script_done() const { return next_ >= keys_.size(); }
  // How many of the script's keys have been read.
  size_t keys_read() const { return next_; }

  std::vector<WaitKind> waits;
  int discards = 0;
  // Called at each wait, and at each read before the key is given; either may
  // end the run by throwing ProgramExit.
  std::function<void(const Console&, WaitKind)> on_wait;
  std::function<void(const Console&)> on_read;

 private:
  std::vector<Key> keys_;
  AfterScript after_;
  size_t next_ = 0;
};

}  // namespace vesk::testing
