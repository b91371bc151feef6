// The title screen, the main menu, the selection error screen and the main loop's
// choice of what follows a selection.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/main_loop.h"
#include "app/screens.h"
#include "support/golden.h"
#include "support/script_host.h"

namespace vesk {
namespace {

// Runs the whole program on a fresh console with a key script and keeps the
// screen as it was at each wait for input.
struct ProgramRun {
  // The console as the program left it at exit, while the screens below are copies taken during
  // the run.
  std::unique_ptr<Console> con = std::make_unique<Console>();
  // One copy for each wait, in order: index 0 is the title screen, 1 the main menu, and 2 whatever
  // follows the selection.
  std::vector<Console> screens;
  int status = -1;
  int beeps_at_exit = 0;
};

ProgramRun run_script(std::string_view script) {
  ProgramRun run;
  testing::ScriptHost host(script);
  // Stores a copy, because the program goes on drawing on the same console after the wait.
  host.on_wait = [&](const Console& c, WaitKind) { run.screens.push_back(c); };
  run.con->host = &host;
  Program program;
  run.status = run_program(*run.con, program);
  // The host lives on this function's stack, and each copied console carries the same pointer to
  // it. All are cleared so that none dangles once the run is returned.
  run.con->host = nullptr;
  for (Console& c : run.screens) c.host = nullptr;
  return run;
}

// The title screen and the main menu as they wait for their line: the
// cursor in the field, white on blue.
TEST(Screens, TitleScreenAndMainMenu) {
  const struct {
    const char* script;
    size_t waits;  // this screen's is the last
    const char* golden;
    int row;
    int col;
  } cases[] = {{"", 1, "title_screen", 25, 55}, {"{Enter}", 2, "main_menu", 15, 42}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    const ProgramRun run = run_script(c.script);
    // Must stop the test on a mismatch, since taking the last element of an empty list is
    // undefined.
    ASSERT_EQ(run.screens.size(), c.waits);
    const Console& con = run.screens.back();
    testing::expect_screen(con, c.golden);
    EXPECT_EQ(con.row, c.row);
    EXPECT_EQ(con.col, c.col);
    EXPECT_EQ(con.fg, 15);
    EXPECT_EQ(con.bg, 1);
    EXPECT_EQ(run.status, testing::kScriptEndedStatus) << "the script ran out at this screen";
  }
}

TEST(Screens, SelectionError) {
  // The first Enter leaves the title screen; the rest is the menu's line. The error screen is
  // therefore the third wait.
  const ProgramRun run = run_script("{Enter}abc{Enter}");
  ASSERT_EQ(run.screens.size(), 3u);
  testing::expect_screen(run.screens[2], "selection_error");
  EXPECT_EQ(run.screens[2].row, 13);
  EXPECT_EQ(run.screens[2].col, 59);
  EXPECT_EQ(run.screens[2].beeps, 1);
}

TEST(Screens, SelectionThreeEndsWithABlueScreen) {
  const ProgramRun run = run_script("{Enter}3{Enter}");
  EXPECT_EQ(run.status, 0);
  const Console& con = *run.con;
  // Row 25 is left out because the menu's prompt stays there, as checked after the loop. The digit
  // 1 in the colour string stands for blue.
  for (int r = 1; r <= 24; ++r) {
    EXPECT_EQ(row_utf8(con, r), std::string(80, ' ')) << r;
    EXPECT_EQ(row_bg_hex(con, r), std::string(80, '1')) << r;
  }
  EXPECT_EQ(row_utf8(con, 25), "                 Make a selection from the MAIN MENU then <ENTER>.              ");
}

// What the program waits on next after a menu selection.
struct SelectionCase {
  // Sent between two Enters: one passes the title screen, the other submits this text at the menu.
  const char* typed;
  const char* next;  // "entry P", "entry N", "error", "end"
};

class Selections : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(Selections, LeadTo) {
  const SelectionCase tc = GetParam();
  const ProgramRun run = run_script(std::string("{Enter}") + tc.typed + "{Enter}");
  const std::string next = tc.next;
  if (next == "end") {
    EXPECT_EQ(run.status, 0);
    // Ending the program asks for nothing more, so the title and the menu are the only waits.
    EXPECT_EQ(run.screens.size(), 2u);
    return;
  }
  ASSERT_GE(run.screens.size(), 3u) << tc.typed;
  const Console& after = run.screens[2];
  if (next == "error") {
    // Character 14 counted from 0 is column 15, and the message is 45 characters long.
    EXPECT_EQ(row_utf8(after, 11).substr(14, 45), "You must select 1, 2, or 3 from the MAIN MENU") << tc.typed;
    EXPECT_EQ(after.beeps, 1);
  } else {
    // The heading must match what the screen shows letter for letter, NEGITIVE included.
    const std::string heading = next == "entry P" ? "POSITIVE REGULATION" : "NEGITIVE REGULATION";
    EXPECT_NE(row_utf8(after, 7).find(heading), std::string::npos) << tc.typed;
    EXPECT_EQ(after.beeps, 0);
  }
}

// The typed text is taken as a number, and trailing letters are ignored: 1abc counts as 1.
// 1.0000000000000001 rounds to exactly 1 as a double and is accepted, while 1.00000001 stays
// distinct and is refused, though as a 32-bit float it would also be 1. Fractions are not rounded
// to a menu number, so 1.5 is an error.
INSTANTIATE_TEST_SUITE_P(Menu, Selections,
                         ::testing::Values(SelectionCase{"1", "entry P"}, SelectionCase{"1.0", "entry P"},
                                           SelectionCase{"+1", "entry P"}, SelectionCase{" 1", "entry P"},
                                           SelectionCase{"1e0", "entry P"}, SelectionCase{"1abc", "entry P"},
                                           SelectionCase{"1.0000000000000001", "entry P"},
                                           SelectionCase{"2", "entry N"}, SelectionCase{"+2", "entry N"},
                                           SelectionCase{" 3", "end"}, SelectionCase{"3", "end"},
                                           SelectionCase{"0", "error"}, SelectionCase{"4", "error"},
                                           SelectionCase{"1.5", "error"}, SelectionCase{"1.00000001", "error"},
                                           SelectionCase{"abc", "error"}, SelectionCase{"", "error"},
                                           SelectionCase{"M", "error"}, SelectionCase{"-1", "error"}));

TEST(Screens, SelectionErrorReturnsToTheMenuWhateverIsTyped) {
  // 7 brings up the error screen and M answers it, so the fourth wait must be the menu again, with
  // the same bottom row and cursor position as the second.
  const ProgramRun run = run_script("{Enter}7{Enter}M{Enter}");
  ASSERT_EQ(run.screens.size(), 4u);
  EXPECT_EQ(row_utf8(run.screens[3], 25), row_utf8(run.screens[1], 25));
  EXPECT_EQ(run.screens[3].row, 15);
  EXPECT_EQ(run.screens[3].col, 42);
}

TEST(Screens, CommaAtTheMenuIsTypedAgain) {
  // The comma makes two items where one is expected, so the line is asked for again at once, below
  // the menu, without the error screen or a return to the menu.
  const ProgramRun run = run_script("{Enter}1,2{Enter}");
  ASSERT_EQ(run.screens.size(), 3u);
  const Console& con = run.screens[2];
  EXPECT_EQ(row_utf8(con, 17).substr(0, 15), "Redo from start");
  EXPECT_EQ(row_bg_hex(con, 17).substr(0, 15), std::string(15, '1'));
  EXPECT_EQ(con.row, 18);
  EXPECT_EQ(con.col, 1);
}

TEST(Screens, OverflowAtTheMenuIsAFatalStop) {
  // 1E999 exceeds the largest double, about 1.8E308, so it does not reach the selection error as
  // abc does. The final x is the key that the stop waits for before the program exits.
  const ProgramRun run = run_script("{Enter}1E999{Enter}x");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(row_utf8(*run.con, 17).substr(0, 8), "Overflow");
}

}  // namespace
}  // namespace vesk
