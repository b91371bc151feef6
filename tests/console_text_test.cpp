// The writing rules of the text screen: line ends, the bottom-row scroll, the
// fitting rule, colours, and the failures that end the run.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "console/console.h"
#include "console/screen_text.h"
#include "support/script_host.h"

namespace vesk {
namespace {

std::string row_text(const Console& con, int row) { return row_utf8(con, row); }

// Each row r of the text window shows a letter, so scrolls are visible.
Console lettered_console() {
  Console con;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= kCols; ++c) con.at(r, c) = Cell{static_cast<uint8_t>('A' + r - 1), 0x07};
  }
  return con;
}

struct LineEndCase {
  int start_row;
  int want_row;          // cursor row afterwards
  bool scrolls;          // rows 2..24 moved up by one
  int written_shows_at;  // the row where the written text ends up
};

class WriteLineRows : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(WriteLineRows, FullRowAtColumnOne) {
  const LineEndCase tc = GetParam();
  Console con = lettered_console();
  set_colors(con, 15, 1);
  move_cursor(con, tc.start_row, 1);
  const std::string text(80, '=');
  write_line(con, text);
  EXPECT_EQ(con.row, tc.want_row);
  EXPECT_EQ(con.col, 1);
  EXPECT_EQ(row_text(con, tc.written_shows_at), text);
  if (tc.scrolls) {
    EXPECT_EQ(row_text(con, 24), std::string(80, ' '));
    EXPECT_EQ(con.at(24, 1).attr, 0x1F) << "the new row is blank in the current colours";
    EXPECT_EQ(con.at(1, 1).glyph, 'B');
  } else {
    EXPECT_EQ(con.at(1, 1).glyph, 'A');
  }
  if (tc.start_row == 25) {
    EXPECT_EQ(con.at(23, 1).glyph, 'X') << "row 24 moved to 23";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, WriteLineRows,
                         ::testing::Values(LineEndCase{2, 3, false, 2}, LineEndCase{23, 24, false, 23},
                                           LineEndCase{24, 24, true, 23}, LineEndCase{25, 24, true, 25}));

TEST(ConsoleText, CharacterInColumn80LeavesCursorPastTheRow) {
  Console con;
  move_cursor(con, 3, 80);
  write_inline(con, "x");
  EXPECT_EQ(con.row, 3);
  EXPECT_EQ(con.col, 81);
  write_inline(con, "y");
  EXPECT_EQ(con.row, 4);
  EXPECT_EQ(con.col, 2);
  EXPECT_EQ(con.at(4, 1).glyph, 'y');
}

TEST(ConsoleText, FittingRule) {
  Console con;
  move_cursor(con, 5, 79);
  write_inline(con, "abc");
  EXPECT_EQ(row_text(con, 6).substr(0, 3), "abc");
  EXPECT_EQ(con.at(5, 79).glyph, ' ');

  move_cursor(con, 8, 1);
  write_inline(con, std::string(100, 'z'));
  EXPECT_EQ(row_text(con, 8), std::string(80, 'z'));
  EXPECT_EQ(row_text(con, 9).substr(0, 21), std::string(20, 'z') + " ");

  // 70 characters at column 11 fit exactly into columns 11 to 80.
  move_cursor(con, 12, 11);
  write_inline(con, std::string(70, 'q'));
  EXPECT_EQ(con.row, 12);
  EXPECT_EQ(con.col, 81);
  move_cursor(con, 14, 11);
  write_inline(con, std::string(71, 'q'));
  EXPECT_EQ(con.at(15, 1).glyph, 'q');
  EXPECT_EQ(con.at(14, 11).glyph, ' ');
}

TEST(ConsoleText, WriteNumberAndUnit) {
  Console con;
  move_cursor(con, 20, 10);
  write_number(con, 4.7f);
  EXPECT_EQ(con.col, 15);
  write_inline(con, "K");
  EXPECT_EQ(row_text(con, 20).substr(9, 6), " 4.7 K");
}

TEST(ConsoleText, ClearScreenKeepsTheLastRow) {
  Console con = lettered_console();
  set_colors(con, 0, 3);
  clear_screen(con);
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(row_text(con, r), std::string(80, ' '));
  EXPECT_EQ(con.at(24, 80).attr, 0x30);
  EXPECT_EQ(con.at(25, 1).glyph, 'Y');
  EXPECT_EQ(con.row, 1);
  EXPECT_EQ(con.col, 1);
}

TEST(ConsoleText, ColoursShowAsPcAttributes) {
  Console con;
  set_colors(con, 14, 9);
  write_inline(con, "a");
  EXPECT_EQ(con.at(1, 1).attr, 0x1E) << "background 9 shows as blue";
  set_colors(con, 15, 1);
  set_colors(con, 15);
  write_inline(con, "b");
  EXPECT_EQ(con.at(1, 2).attr, 0x1F) << "foreground alone keeps the background";
  set_colors(con, 20, 2);
  write_inline(con, "c");
  EXPECT_EQ(con.at(1, 3).attr, 0xA4) << "16-31 give the blinking form";
}

TEST(ConsoleText, RepeatChar) {
  Console con;
  EXPECT_EQ(repeat_char(con, 0, 205), "");
  EXPECT_EQ(repeat_char(con, 3, 205), "\xCD\xCD\xCD");
}

TEST(ConsoleText, TextModeToTextModeChangesNothing) {
  Console con = lettered_console();
  set_colors(con, 14, 1);
  set_mode(con, ScreenMode::Text);
  EXPECT_EQ(con.at(3, 3).glyph, 'C');
  EXPECT_EQ(con.fg, 14);
}

struct FailureCase {
  const char* what;
  void (*operation)(Console&);
};

class IllegalCalls : public ::testing::TestWithParam<FailureCase> {};

TEST_P(IllegalCalls, EndThroughFatalStop) {
  Console con;
  testing::ScriptHost host("x");
  con.host = &host;
  move_cursor(con, 10, 1);
  try {
    GetParam().operation(con);
    FAIL() << GetParam().what << " did not stop";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 255);
  }
  const std::string line = row_text(con, 11);
  EXPECT_EQ(line.substr(0, 58), "Illegal function call in module MOBRAVIK at address " + line.substr(52, 6));
  EXPECT_EQ(line.substr(52, 4).find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(line[56], ':');
  EXPECT_EQ(row_text(con, 13).substr(0, 31), "Hit any key to return to system");
  EXPECT_EQ(con.row, 14);
  EXPECT_EQ(host.discards, 1) << "type-ahead is discarded before the wait";
  ASSERT_EQ(host.waits.size(), 1u);
  EXPECT_EQ(host.waits[0], WaitKind::WaitKey);
  EXPECT_TRUE(host.script_done());
}

INSTANTIATE_TEST_SUITE_P(Operations, IllegalCalls,
                         ::testing::Values(FailureCase{"row 0", [](Console& c) { move_cursor(c, 0, 1); }},
                                           FailureCase{"row 26", [](Console& c) { move_cursor(c, 26, 1); }},
                                           FailureCase{"column 81", [](Console& c) { move_cursor(c, 1, 81); }},
                                           FailureCase{"column 0", [](Console& c) { move_cursor(c, 1, 0); }},
                                           FailureCase{"foreground 32", [](Console& c) { set_colors(c, 32); }},
                                           FailureCase{"background 16", [](Console& c) { set_colors(c, 1, 16); }},
                                           FailureCase{"negative colour", [](Console& c) { set_colors(c, -1); }},
                                           FailureCase{"negative count",
                                                       [](Console& c) { (void)repeat_char(c, -1, 65); }}));

// A fatal stop's location is what a user reports and a script may match
// (docs/command-line.md shows 3F7C:2E10 for tables that are not there), so
// each site keeps its own, the same in every run and every release.
TEST(ConsoleText, EachFailSiteHasItsOwnFixedLocation) {
  const std::pair<FailSite, const char*> sites[] = {
      {FailSite::MoveCursor, "3F7C:0A1E"}, {FailSite::SetColors, "3F7C:0B42"},
      {FailSite::RepeatChar, "3F7C:0C07"}, {FailSite::ParseNumber, "3F7C:1D5C"},
      {FailSite::TableOpen, "3F7C:2E10"},  {FailSite::TableRecord, "3F7C:2E6A"},
      {FailSite::TableRead, "3F7C:2F31"},
  };
  for (const auto& [site, want] : sites) {
    SCOPED_TRACE(want);
    EXPECT_EQ(fail_location(site), want);
  }
}

TEST(ConsoleText, FatalStopWritesInTheCurrentColours) {
  Console con;
  testing::ScriptHost host("x");
  con.host = &host;
  set_colors(con, 15, 1);
  move_cursor(con, 24, 1);
  std::string told;
  try {
    fatal_stop(con, "Overflow", FailSite::ParseNumber);
  } catch (const ProgramExit& exit) {
    told = exit.message;
  }
  // From row 24 every line end scrolls: the message ends up three rows up.
  EXPECT_EQ(row_text(con, 21).substr(0, 50), "Overflow in module MOBRAVIK at address 3F7C:1D5C  ");
  // Hosts that show the stop elsewhere get the same line with the exit.
  EXPECT_EQ(told, "Overflow in module MOBRAVIK at address 3F7C:1D5C");
  EXPECT_EQ(con.at(21, 1).attr, 0x1F);
}

}  // namespace
}  // namespace vesk
