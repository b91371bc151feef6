// A design pass from the main menu through the entry screen and back: the design
// holds the answers as typed, and the menu comes back, whether the later stages
// wait for a key or not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_loop.h"
#include "console/host.h"
#include "console/key_script.h"
#include "console/screen_text.h"

namespace vesk {
namespace {

// Types the script, then Enter at any further wait (the component list), and
// ends the run once the main menu is shown again after the script.
class FlowHost : public Host {
 public:
  explicit FlowHost(std::string_view script) {
    std::string error;
    auto keys = parse_key_script(script, &error);
    EXPECT_TRUE(keys.has_value()) << error;
    if (keys) keys_ = *keys;
  }
  void waiting(const Console& con, WaitKind kind) override {
    if (next_ < keys_.size()) return;
    const bool menu = kind == WaitKind::ReadLine && con.mode == ScreenMode::Text && con.row == 15 &&
                      con.col == 42 && row_utf8(con, 6).find("MAIN MENU") != std::string::npos;
    if (menu) back_at_menu = true;
    else ++waits_after_script;
  }
  Key read_key(const Console&) override {
    if (next_ < keys_.size()) return keys_[next_++];
    if (back_at_menu || waits_after_script > 3) throw ProgramExit{3};
    return key(KeyCode::Enter);
  }
  bool back_at_menu = false;
  int waits_after_script = 0;

 private:
  std::vector<Key> keys_;
  size_t next_ = 0;
};

struct FlowCase {
  const char* script;  // the menu selection and the entry answers
  const char* polarity;
  float input_v, output_v, load_a, tolerance;
  bool back_to_menu;
};

const FlowCase kFlows[] = {
    {"1{Enter}12{Enter}5{Enter}1{Enter}10{Enter}", "P", 12, 5, 1, 10, false},
    {"1{Enter}16.3{Enter}13.3{Enter}{Enter}13.2{Enter}.5{Enter}{Enter}", "P", 16.3f, 13.2f, 0.5f, 0, false},
    {"2{Enter}-15{Enter}-5{Enter}.1{Enter}{Enter}", "N", -15, -5, 0.1f, 0, false},
    {"2{Enter}-12{Enter}-9{Enter}9{Enter}{Enter}7{Enter}5{Enter}", "N", -12, -9, 7, 5, false},
    {"1{Enter}12{Enter}m{Enter}", "P", 12, 0, 0, 0, true},
    {"2{Enter}-12{Enter}-5{Enter}1{Enter}Menu{Enter}", "N", -12, -5, 1, 0, true},
};

class EntryFlow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(EntryFlow, PassEndsBackAtTheMenuWithTheAnswers) {
  const FlowCase c = GetParam();
  Console con;
  Program program;
  program.drive_c = VESK_BUILD_DRIVE_C;
  FlowHost host(c.script);
  con.host = &host;

  try {
    main_loop_pass(con, program);
  } catch (const ProgramExit& exit) {
    FAIL() << "the design pass ended the program with status " << exit.status;
  }
  // The next pass clears the design, so look at it now.
  const DesignState design = program.design;
  EXPECT_EQ(design.polarity, c.polarity);
  EXPECT_EQ(design.input_voltage, c.input_v);
  EXPECT_EQ(design.output_voltage, c.output_v);
  EXPECT_EQ(design.load_current, c.load_a);
  EXPECT_EQ(design.tolerance_percent, c.tolerance);
  EXPECT_EQ(design.back_to_menu, c.back_to_menu);

  EXPECT_THROW(main_loop_pass(con, program), ProgramExit);
  EXPECT_TRUE(host.back_at_menu);
  if (c.back_to_menu) {
    EXPECT_EQ(host.waits_after_script, 0) << "a menu answer skips the later stages";
  }
}

INSTANTIATE_TEST_SUITE_P(Passes, EntryFlow, ::testing::ValuesIn(kFlows));

}  // namespace
}  // namespace vesk
