// A design pass from the main menu through the entry screen and back: the design
// holds the answers as typed, and the menu comes back, whether the later stages
// wait for a key or not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_loop.h"
#include "console/screen_text.h"
#include "support/script_host.h"

namespace vesk {
namespace {

// The main menu waiting for its selection.
bool at_main_menu(const Console& con, WaitKind kind) {
  return kind == WaitKind::ReadLine && con.mode == ScreenMode::Text && con.row == 15 && con.col == 42 &&
         row_utf8(con, 6).find("MAIN MENU") != std::string::npos;
}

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
  // The script, then Enter at any further wait (the component list); the run
  // ends once the main menu is shown again after the script.
  testing::ScriptHost host(c.script, testing::AfterScript::Enter);
  bool back_at_menu = false;
  int waits_after_script = 0;
  host.on_wait = [&](const Console& shown, WaitKind kind) {
    if (!host.script_done()) return;
    if (at_main_menu(shown, kind)) {
      back_at_menu = true;
      throw ProgramExit{testing::kScriptEndedStatus};
    }
    if (++waits_after_script > 3) throw ProgramExit{testing::kScriptEndedStatus};
  };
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
  EXPECT_TRUE(back_at_menu);
  if (c.back_to_menu) {
    EXPECT_EQ(waits_after_script, 0) << "a menu answer skips the later stages";
  }
}

INSTANTIATE_TEST_SUITE_P(Passes, EntryFlow, ::testing::ValuesIn(kFlows));

}  // namespace
}  // namespace vesk
