// Line entry: the editing keys and their echo, the value taken from the line,
// "Redo from start", the break key.
#include <gtest/gtest.h>

#include <string>

#include "console/line_entry.h"
#include "console/screen_text.h"
#include "support/script_host.h"

namespace vesk {
namespace {

// The outcome of one finished line. The console is kept whole so that a test can look at the
// screen and cursor afterwards.
struct Typed {
  std::string value;
  Console con;
  int beeps;
};

// Feeds a script to read_line from a chosen position. The script must finish the line with
// {Enter}; if it runs out earlier, read_line leaves by ProgramExit and no result is returned.
Typed type_line(std::string_view script, int row = 10, int col = 5, std::string_view prompt = "") {
  Typed t;
  testing::ScriptHost host(script);
  t.con.host = &host;
  move_cursor(t.con, row, col);
  t.value = read_line(t.con, prompt);
  t.beeps = t.con.beeps;
  // The host is a local object while the console is returned, so the pointer must be cleared or it
  // would dangle in the caller.
  t.con.host = nullptr;
  return t;
}

// Value and echo are separate because blanks and quotes stay on the screen but may be dropped from
// the value.
struct EditCase {
  const char* keys;
  const char* value;
  const char* echo;  // what row 10 shows from column 5
  int beeps;
};

class EditingKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditingKeys, ValueAndEcho) {
  const EditCase tc = GetParam();
  const Typed t = type_line(std::string(tc.keys) + "{Enter}");
  EXPECT_EQ(t.value, tc.value) << tc.keys;
  const std::string echo = tc.echo;
  // The two extra blanks catch characters left behind when a line gets shorter. The length is in
  // bytes on both sides, so it also fits an echo with two-byte characters.
  EXPECT_EQ(row_utf8(t.con, 10).substr(4, echo.size() + 2), echo + "  ") << tc.keys;
  EXPECT_EQ(t.beeps, tc.beeps) << tc.keys;
}

// Typing overwrites until {Ins}. Tab stops lie 8 characters apart counted from the start of the
// line, not the screen: from column 5, "a{Tab}b" puts b at column 13, after 7 blanks. A tab from a
// stop moves a full 8. {Right} past the end adds blanks, and {Backspace} at the start deletes the
// first character. The six beeps come from {Up}, {Down}, {PgUp}, {PgDn}, {Ctrl+Home} and {Alt+x},
// while {F1} and {F12} are ignored silently. In the last case the value keeps the code page bytes,
// and only the screen text is UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditingKeys,
    ::testing::Values(EditCase{"  abc  ", "abc", "  abc", 0}, EditCase{"abc{Left}{Left}X", "aXc", "aXc", 0},
                      EditCase{"abc{Home}{Ins}XY", "XYabc", "XYabc", 0}, EditCase{"abc{Home}{Del}", "bc", "bc", 0},
                      EditCase{"abc{Backspace}", "ab", "ab", 0}, EditCase{"abc{Home}{Backspace}", "bc", "bc", 0},
                      EditCase{"abcdef{Left}{Left}{Left}{Ctrl+End}", "abc", "abc", 0},
                      EditCase{"abc{Esc}xy", "xy", "xy", 0}, EditCase{"ab{Right}{Right}c", "ab  c", "ab  c", 0},
                      EditCase{"abc{Home}{End}d", "abcd", "abcd", 0},
                      EditCase{"a{Tab}b", "a       b", "a       b", 0},
                      EditCase{"abcdefgh{Tab}b", "abcdefgh        b", "abcdefgh        b", 0},
                      EditCase{"one two{Ctrl+Left}X", "one Xwo", "one Xwo", 0},
                      EditCase{"one two{Ctrl+Left}{Ctrl+Left}X", "Xne two", "Xne two", 0},
                      EditCase{"one tw{Left}{Ctrl+Left}{Ins}X", "one Xtw", "one Xtw", 0},
                      EditCase{"ab cd{Home}{Ctrl+Right}X", "ab Xd", "ab Xd", 0},
                      EditCase{"ab cd{Home}{Ctrl+Right}{Ctrl+Right}X", "ab cdX", "ab cdX", 0},
                      EditCase{"ab{Up}{Down}{PgUp}{PgDn}{Ctrl+Home}{Alt+x}", "ab", "ab", 6},
                      EditCase{"ab{F1}{F12}", "ab", "ab", 0},
                      EditCase{"ab{Ins}{Esc}cd{Home}X", "Xcd", "Xcd", 0},  // Esc keeps insert mode
                      EditCase{"\"a,b\"", "a,b", "\"a,b\"", 0}, EditCase{"\" x \"  ", " x ", "\" x \"", 0},
                      EditCase{"\"open", "open", "\"open", 0}, EditCase{"", "", "", 0},
                      EditCase{"   ", "", "   ", 0}, EditCase{"{#130}{#234}", "\x82\xEA", "éΩ", 0}));

TEST(LineEntry, NoQuestionMarkIsAdded) {
  const Typed t = type_line("x{Enter}", 3, 1, "Answer");
  EXPECT_EQ(row_utf8(t.con, 3).substr(0, 8), "Answerx ");
}

// 100 characters from column 1 fill row 10 and 20 cells of row 11. {Home} takes the editing
// position back to row 10, so Enter goes to row 11 although the line's tail is there. The value is
// still the whole line.
TEST(LineEntry, EnterWritesTheLineEndFromTheEditingRow) {
  const Typed t = type_line(std::string(100, 'a') + "{Home}{Enter}", 10, 1);
  EXPECT_EQ(t.value.size(), 100u);
  EXPECT_EQ(t.con.row, 11) << "line end from row 10, where the editing position stood";
  EXPECT_EQ(t.con.col, 1);
}

// The three bad lines have a bare comma, text after a closing quote, and a comma after a closing
// quote. read_line does not return for them: it prints the message and reads again from column 1
// of row 18, so the caller sees only the 7.
TEST(LineEntry, RedoFromStart) {
  for (const char* bad : {"1,2", "\"a\"1", "\"a\" ,"}) {
    testing::ScriptHost host(std::string(bad) + "{Enter}7{Enter}");
    Console con;
    con.host = &host;
    move_cursor(con, 15, 42);
    EXPECT_EQ(read_line(con, ""), "7") << bad;
    EXPECT_EQ(row_utf8(con, 17).substr(0, 16), "Redo from start ") << bad;
    EXPECT_EQ(row_utf8(con, 18).substr(0, 2), "7 ") << bad;
    EXPECT_EQ(con.beeps, 0) << "no beep for a rejected line";
    EXPECT_EQ(host.waits.size(), 2u) << "each new line is a new wait";
  }
}

TEST(LineEntry, LongLineWrapsAndScrollsOnTheBottomRows) {
  // Typing on row 25 from column 55: the 27th character goes to row 24 after a scroll.
  Console con;
  // Marks row 24 so that scrolls can be counted. The wrap moves the w cells to row 23 and puts the
  // last four k on row 24; Enter then moves these to row 23 and the w cells to row 22. Row 25 does
  // not take part and keeps its 26 characters.
  for (int c = 1; c <= 80; ++c) con.at(24, c) = Cell{'w', 0x07};
  testing::ScriptHost host(std::string(30, 'k') + "{Enter}");
  con.host = &host;
  move_cursor(con, 25, 55);
  EXPECT_EQ(read_line(con, ""), std::string(30, 'k'));
  EXPECT_EQ(row_utf8(con, 25).substr(54), std::string(26, 'k'));
  EXPECT_EQ(row_utf8(con, 22).substr(0, 4), "wwww") << "row 24 scrolled up twice (typing and Enter)";
  EXPECT_EQ(row_utf8(con, 23).substr(0, 5), "kkkk ");
  EXPECT_EQ(con.row, 24);
}

TEST(LineEntry, EditingALineWrappedOffTheBottomRowRedrawsInPlace) {
  // 30 characters from row 25, column 55: 26 stay on row 25, the rest went to
  // row 24 with one scroll. Editing near the start must not scroll again.
  struct Case {
    // The edit starts with the 30 characters typed: a to z on row 25 and 0123 on row 24. Inserting
    // X pushes z over to row 24, giving "z0123"; two deletions pull 0 and 1 back, leaving "23".
    // The blanks at the end of row24 check that freed cells are cleared.
    const char* edit;
    const char* row25;  // columns 55 to 80
    const char* row24;
  };
  const std::string typed = "abcdefghijklmnopqrstuvwxyz0123";
  for (const Case& c : {Case{"{Home}{Ins}X", "Xabcdefghijklmnopqrstuvwxy", "z0123 "},
                        Case{"{Home}{Del}{Del}", "cdefghijklmnopqrstuvwxyz01", "23    "},
                        Case{"{Home}{Backspace}", "bcdefghijklmnopqrstuvwxyz0", "123   "}}) {
    Console con;
    // The marks start on row 23, so the single scroll of the wrap leaves them on row 22. A second
    // scroll would take them to row 21.
    for (int col = 1; col <= 80; ++col) con.at(23, col) = Cell{'w', 0x07};
    // There is no {Enter} here, because finishing the line on row 24 would scroll once more and
    // spoil the count.
    testing::ScriptHost host(typed + c.edit + "{End}");
    con.host = &host;
    move_cursor(con, 25, 55);
    try {
      read_line(con, "");
    } catch (const ProgramExit&) {  // the script ends while the line is still open
    }
    EXPECT_EQ(row_utf8(con, 25).substr(54), c.row25) << c.edit;
    EXPECT_EQ(row_utf8(con, 24).substr(0, 6), c.row24) << c.edit;
    EXPECT_EQ(row_utf8(con, 22).substr(0, 4), "wwww") << c.edit << ": scrolled only once";
    EXPECT_EQ(row_utf8(con, 23).substr(0, 4), "    ") << c.edit;
  }
}

// 82 characters take 80 cells of row 5 and two of row 6. After three deletions 79 are left, so the
// last cell of row 5 and both cells of row 6 must turn blank.
TEST(LineEntry, DeletingAcrossAWrapBlanksTheFreedCells) {
  const Typed t = type_line(std::string(82, 'a') + "{Home}{Del}{Del}{Del}{Enter}", 5, 1);
  EXPECT_EQ(t.value, std::string(79, 'a'));
  EXPECT_EQ(row_utf8(t.con, 5), std::string(79, 'a') + " ");
  EXPECT_EQ(row_utf8(t.con, 6).substr(0, 3), "   ");
}

// The line fills row 5 exactly, so the two inserted characters push two b over to row 6.
TEST(LineEntry, InsertAcrossTheRowEndMovesTheTail) {
  const Typed t = type_line(std::string(80, 'b') + "{Home}{Ins}XY{Enter}", 5, 1);
  EXPECT_EQ(t.value, "XY" + std::string(80, 'b'));
  EXPECT_EQ(row_utf8(t.con, 6).substr(0, 3), "bb ");
}

// Characters 256 and 257 are refused with a beep each. The d at the start overwrites, which does
// not lengthen the line, so it is accepted in silence even though the line is full: 1 + 254 = 255.
TEST(LineEntry, LineStopsAt255Characters) {
  const Typed t = type_line(std::string(257, 'c') + "{Home}d{Enter}", 2, 1);
  EXPECT_EQ(t.value, "d" + std::string(254, 'c'));
  EXPECT_EQ(t.beeps, 2);
}

// The hook runs once for the whole line, before the keys are taken, so it sees the starting column
// 10 and not the position after {Left}.
TEST(LineEntry, CursorFollowsTheEditingPosition) {
  Console con;
  testing::ScriptHost host("abc{Left}{Ins}{Enter}");
  std::vector<std::pair<int, bool>> seen;
  con.host = &host;
  host.on_wait = [&](const Console& c, WaitKind) { seen.emplace_back(c.col, c.cursor_visible); };
  move_cursor(con, 4, 10);
  read_line(con, "");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, 10);
  EXPECT_TRUE(seen[0].second);
  EXPECT_FALSE(con.cursor_visible) << "hidden once the line is finished";
}

// {Home} puts the editing position at column 42, but *Break* must still follow the typed text, at
// column 47. Otherwise it would overwrite 12345.
TEST(LineEntry, BreakEndsTheProgramAfterTheTypedText) {
  Console con;
  testing::ScriptHost host("12345{Home}{Ctrl+C}q");
  con.host = &host;
  set_colors(con, 15, 1);
  move_cursor(con, 15, 42);
  try {
    read_line(con, "");
    // Reached only if read_line returns normally; without it a break that did nothing would go
    // unnoticed here.
    FAIL() << "break did not end the program";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_EQ(row_utf8(con, 15).substr(41, 13), "12345*Break* ");
  EXPECT_EQ(row_utf8(con, 16).substr(0, 32), "Hit any key to return to system ");
  EXPECT_EQ(con.row, 17);
  EXPECT_EQ(host.discards, 1);
  EXPECT_TRUE(host.script_done()) << "the wait took one key";
}

// Leading blanks and tabs are dropped, but at the end only blanks are, so "a\t" keeps its tab. An
// empty quoted text is accepted, which is why acceptance is reported apart from the value. For a
// rejected line the value is not checked.
TEST(LineEntry, ValueTaking) {
  struct Case {
    const char* line;
    bool accepted;
    const char* value;
  };
  for (const Case& c :
       {Case{"  12  ", true, "12"}, Case{"\t\tx", true, "x"}, Case{"a\t", true, "a\t"}, Case{"1,2", false, ""},
        Case{",", false, ""}, Case{"\"q\"   ", true, "q"}, Case{"\"q\"x", false, ""}, Case{"\"\"", true, ""}}) {
    std::string value;
    EXPECT_EQ(take_line_value(c.line, value), c.accepted) << c.line;
    if (c.accepted) {
      EXPECT_EQ(value, c.value) << c.line;
    }
  }
}

// Only the first letter counts, in either case, so "max" is a request too. Blanks are not skipped
// here; read_line has already removed leading ones from an unquoted line.
TEST(LineEntry, MenuRequests) {
  for (const char* yes : {"m", "M", "Menu", "max", "Main"}) EXPECT_TRUE(is_menu_request(yes)) << yes;
  for (const char* no : {"", "1", " m", "am"}) EXPECT_FALSE(is_menu_request(no)) << no;
}

}  // namespace
}  // namespace vesk
