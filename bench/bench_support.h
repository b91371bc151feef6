// Shared pieces of the micro-benchmarks: a host that types a fixed key list and
// can be rewound, and consoles caught at the screens the benchmarks start from.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "app/main_loop.h"
#include "app/program.h"
#include "app/screens.h"
#include "console/host.h"
#include "console/key_script.h"
#include "design/compute.h"
#include "present/component_panel.h"
#include "present/schematic.h"

namespace vesk::bench {

// Hands out the keys in order; past the end it stops the program (status 3),
// which leaves the console as it was at that wait.
class ReplayHost : public Host {
 public:
  explicit ReplayHost(std::string_view script) {
    if (auto keys = parse_key_script(script, nullptr)) keys_ = std::move(*keys);
  }
  Key read_key(const Console&) override {
    if (next_ >= keys_.size()) throw ProgramExit{3};
    return keys_[next_++];
  }
  void rewind() { next_ = 0; }
  bool all_used() const { return next_ == keys_.size(); }
  size_t key_count() const { return keys_.size(); }

 private:
  std::vector<Key> keys_;
  size_t next_ = 0;
};

// The whole pass the benchmarks time: selection 1 and the four answers, then
// Enter on the component list.
inline constexpr std::string_view kPositivePass = "1{Enter}12{Enter}5{Enter}1{Enter}10{Enter}{Enter}";
inline constexpr std::string_view kNegativePass = "2{Enter}-15{Enter}-5{Enter}.1{Enter}5{Enter}{Enter}";

inline Program bench_program() {
  Program program;
  program.drive_c = VESK_BENCH_DRIVE_C;
  return program;
}

// The console as the program leaves it waiting after `script`: the title screen
// for "", the main menu for "{Enter}", and so on.
inline Console console_after(std::string_view script) {
  Console con;
  Program program = bench_program();
  ReplayHost host(script);
  con.host = &host;
  try {
    show_title_screen(con, program);
    for (;;) main_loop_pass(con, program);
  } catch (const ProgramExit&) {
  }
  con.host = nullptr;
  return con;
}

}  // namespace vesk::bench
