// A host for tests: keys from a script, one per read, and a record of each wait.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/host.h"
#include "console/key_script.h"

namespace vesk::testing {

class ScriptHost : public Host {
 public:
  explicit ScriptHost(std::vector<Key> keys) : keys_(std::move(keys)) {}
  explicit ScriptHost(std::string_view script) {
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
    (void)con;
    if (next_ >= keys_.size()) throw ProgramExit{3};
    return keys_[next_++];
  }
  void discard_typeahead(const Console&) override { ++discards; }

  bool script_done() const { return next_ >= keys_.size(); }

  std::vector<WaitKind> waits;
  int discards = 0;
  std::function<void(const Console&, WaitKind)> on_wait;

 private:
  std::vector<Key> keys_;
  size_t next_ = 0;
};

}  // namespace vesk::testing
