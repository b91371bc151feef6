// The terminal session with scripted terminal answers and time as an input: the
// graphics answer in time and late, the cell-size answer and its re-query after
// a resize, type-ahead, Ctrl+L, Ctrl+Z with and without job control, the notice,
// signals, and what the way out must undo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "host/terminal/raw_terminal.h"
#include "host/terminal/terminal_session.h"
#include "support/program_snapshot.h"

namespace vesk::term {
namespace {

using testing::console_after;

constexpr std::string_view kSixelStart = "\x1bP0;1q";
constexpr std::string_view kClear = "\x1b[2J";
constexpr std::string_view kCellSizeQuery = "\x1b[16t";
constexpr std::string_view kSixelAnswer = "\x1b[?62;4;22c";  // device attributes with sixel
constexpr std::string_view kPlainAnswer = "\x1b[?62;22c";

bool has(const std::string& bytes, std::string_view part) { return bytes.find(part) != std::string::npos; }

SessionSetup setup_at(TermSize size) {
  SessionSetup s;
  s.size = size;
  return s;
}

const Console& schematic() {
  static const Console con = console_after("{Enter}1{Enter}12{Enter}5{Enter}1{Enter}5{Enter}");
  return con;
}
const Console& menu() {
  static const Console con = console_after("{Enter}");
  return con;
}

// Room for the picture and a spare row, in 8 x 16 cells.
constexpr TermSize kPixelTerminal{31, 80, 640, 496};

TEST(TerminalSession, AnswersTheProgramWaitsFor) {
  TerminalSession s(setup_at(kPixelTerminal));
  const std::string queries = s.start();
  EXPECT_TRUE(queries.ends_with("\x1b[c")) << "the device attributes must come last";
  EXPECT_TRUE(has(queries, "\x1bP$q q\x1b\\"));
  EXPECT_TRUE(has(queries, "\x1b[?1007$p"));
}

TEST(TerminalSession, GraphicsScreenWaitsForTheGraphicsAnswer) {
  struct Case {
    const char* what;
    int answer_after_ms;  // -1: never
    std::string_view answer;
    bool sixel_first;  // the first frame is a picture
    bool sixel_later;  // a picture once the answer is in
  } cases[] = {
      {"sixel in time", 120, kSixelAnswer, true, true},
      {"no sixel", 120, kPlainAnswer, false, false},
      {"sixel late", 700, kSixelAnswer, false, true},
      {"no answer", -1, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalSession s(setup_at(kPixelTerminal));
    s.want_key();
    Step st = s.next(schematic());
    // Nothing drawn yet; the wait ends at the probe's deadline.
    EXPECT_EQ(st.out, "");
    EXPECT_EQ(st.wait_ms, kProbeWaitMs);
    int now = 0;
    std::string first;
    auto advance_to = [&](int ms) {
      s.elapse(ms - now);
      now = ms;
    };
    if (c.answer_after_ms >= 0 && c.answer_after_ms < kProbeWaitMs) {
      advance_to(c.answer_after_ms);
      s.input(c.answer);
    } else {
      advance_to(kProbeWaitMs);
    }
    st = s.next(schematic());
    first = st.out;
    EXPECT_EQ(has(first, kSixelStart), c.sixel_first);
    EXPECT_EQ(st.wait_ms, -1);
    EXPECT_FALSE(st.key);
    if (c.answer_after_ms >= kProbeWaitMs) {
      advance_to(c.answer_after_ms);
      s.input(c.answer);
    }
    st = s.next(schematic());
    if (c.sixel_later && !c.sixel_first) {
      EXPECT_TRUE(has(st.out, kSixelStart)) << "a late answer still counts";
    } else {
      EXPECT_FALSE(has(st.out, kSixelStart)) << "nothing changed, nothing sent";
    }
    EXPECT_EQ(s.graphics(), c.sixel_later ? GraphicsOutput::Sixel : GraphicsOutput::Cells);
  }
}

// The window is not a whole number of cells: only the terminal's answer places
// a patch; after a resize it is asked again and not trusted until it comes.
TEST(TerminalSession, CellSizeAnswerAndItsRequeryAfterAResize) {
  constexpr TermSize odd{31, 80, 650, 500};
  SessionSetup setup = setup_at(odd);
  setup.graphics.forced = GraphicsOutput::Sixel;
  TerminalSession s(setup);
  EXPECT_TRUE(has(s.start(), kCellSizeQuery));
  Console con = schematic();
  s.want_key();
  ASSERT_TRUE(has(s.next(con).out, kSixelStart));
  auto change_is_whole = [&](int x) {
    con.pixel(x, 200) = 14;
    s.want_key();
    const std::string out = s.next(con).out;
    EXPECT_TRUE(has(out, kSixelStart));
    return has(out, "\x1b[H");
  };
  EXPECT_TRUE(change_is_whole(300));
  s.input("\x1b[6;16;8t");
  EXPECT_FALSE(change_is_whole(301));
  s.signals(SignalFlags{0, true, false, false}, odd);
  s.want_key();
  const Step after = s.next(con);
  EXPECT_TRUE(has(after.out, kCellSizeQuery));
  EXPECT_TRUE(change_is_whole(302));
  s.input("\x1b[6;16;8t");
  EXPECT_FALSE(change_is_whole(303));
}

TEST(TerminalSession, TypeAheadIsHandedOutWithoutFramesAndDiscarded) {
  TerminalSession s(setup_at({25, 80, 0, 0}));
  s.want_key();
  EXPECT_TRUE(has(s.next(menu()).out, kClear));
  s.input("12");
  Step st = s.next(menu());
  ASSERT_TRUE(st.key);
  EXPECT_EQ(*st.key, char_key('1'));
  s.want_key();
  st = s.next(menu());
  ASSERT_TRUE(st.key);
  EXPECT_EQ(*st.key, char_key('2'));
  EXPECT_EQ(st.out, "") << "a key typed ahead needs no frame first";

  // Keys typed during a pause are dropped by the program; answers still count.
  s.want_pause(300);
  st = s.next(menu());
  EXPECT_EQ(st.wait_ms, 300);
  s.elapse(100);
  s.input("3\r\x1b[?62;4c");
  st = s.next(menu());
  EXPECT_FALSE(st.pause_over);
  EXPECT_EQ(st.wait_ms, 200);
  s.elapse(200);
  EXPECT_TRUE(s.next(menu()).pause_over);
  s.discard_typeahead();
  s.want_key();
  st = s.next(menu());
  EXPECT_FALSE(st.key);
  EXPECT_EQ(st.wait_ms, -1);
}

TEST(TerminalSession, CtrlLRepaintsEverything) {
  TerminalSession s(setup_at({25, 80, 0, 0}));
  s.want_key();
  const std::string first = s.next(menu()).out;
  s.want_key();
  EXPECT_EQ(s.next(menu()).out, "") << "an unchanged screen sends nothing";
  s.input("\x0c");
  const Step st = s.next(menu());
  EXPECT_FALSE(st.key);
  EXPECT_EQ(st.out, first);
}

TEST(TerminalSession, CtrlZStopsOnlyWhereAStopCanHappen) {
  for (const bool job_control : {true, false}) {
    SCOPED_TRACE(job_control ? "job control" : "no job control");
    SessionSetup setup = setup_at({25, 80, 0, 0});
    setup.stop_possible = job_control;
    TerminalSession s(setup);
    s.want_key();
    s.next(menu());
    // clang-format off
    s.input("\x1a" "a");
    // clang-format on
    Step st = s.next(menu());
    EXPECT_EQ(st.suspend, job_control);
    if (st.suspend) {
      s.resumed({25, 80, 0, 0});
      st = s.next(menu());
      EXPECT_TRUE(st.out.starts_with("\x1b[?1049h")) << "the alternate screen again";
    }
    // The key after it is not lost either way; the next wait shows the whole screen.
    ASSERT_TRUE(st.key);
    EXPECT_EQ(*st.key, char_key('a'));
    s.want_key();
    EXPECT_EQ(has(s.next(menu()).out, kClear), job_control);
  }
}

// A resize or a resume handled just before the wait must not leave the frame
// unpainted, and the frame must come after what the resume itself writes.
TEST(TerminalSession, SignalsArePaintedBeforeTheNextWait) {
  const Console entry = console_after("{Enter}1{Enter}");
  ASSERT_TRUE(entry.cursor_visible);
  TerminalSession s(setup_at({25, 70, 0, 0}));
  s.want_key();
  EXPECT_TRUE(has(s.next(entry).out, "please enlarge"));
  s.signals(SignalFlags{0, true, false, false}, {25, 80, 0, 0});
  Step st = s.next(entry);
  EXPECT_TRUE(has(st.out, "Input voltage"));
  EXPECT_EQ(st.wait_ms, -1);
  // Stopped from outside, continued, then continued again (bg, then fg).
  s.signals(SignalFlags{0, false, false, true}, {25, 80, 0, 0});
  s.signals(SignalFlags{0, false, false, true}, {25, 80, 0, 0});
  st = s.next(entry);
  EXPECT_GT(st.out.rfind("\x1b[?25h"), st.out.rfind("\x1b[?25l")) << "the cursor must end up shown";
  EXPECT_TRUE(st.out.starts_with("\x1b[?1049h"));
}

TEST(TerminalSession, KeysAtTheNoticeWaitAndCtrlCEnds) {
  // Keys typed at a notice count if it was gone soon (a window being dragged),
  // not if it stayed up long (kNoticeSettleMs, 500 ms).
  for (const int notice_ms : {200, 800}) {
    SCOPED_TRACE(std::to_string(notice_ms) + " ms of notice");
    TerminalSession s(setup_at({25, 80, 0, 0}));
    s.want_key();
    s.next(menu());
    s.signals(SignalFlags{0, true, false, false}, {25, 60, 0, 0});
    EXPECT_TRUE(has(s.next(menu()).out, "please enlarge"));
    s.input("x");
    EXPECT_FALSE(s.next(menu()).key);
    s.elapse(notice_ms);
    s.signals(SignalFlags{0, true, false, false}, {25, 80, 0, 0});
    const Step st = s.next(menu());
    EXPECT_EQ(st.key.has_value(), notice_ms < 500);
  }
  TerminalSession s(setup_at({25, 60, 0, 0}));
  s.want_key();
  const std::string notice = s.next(menu()).out;
  EXPECT_TRUE(has(notice, "Ctrl+C ends the program"));
  EXPECT_TRUE(s.notice_shown());
  s.input("\r1\x1b[A");
  Step st = s.next(menu());
  EXPECT_FALSE(st.key);
  s.input("\x03");
  st = s.next(menu());
  ASSERT_TRUE(st.exit);
  EXPECT_EQ(*st.exit, 0);
  // At a size that fits, Ctrl+C is the program's own key.
  TerminalSession fits(setup_at({24, 80, 0, 0}));
  fits.want_key();
  fits.next(menu());
  fits.input("\x03");
  st = fits.next(menu());
  ASSERT_TRUE(st.key);
  EXPECT_EQ(st.key->code, KeyCode::CtrlC);
}

TEST(TerminalSession, TerminateSignalEndsWithItsStatus) {
  TerminalSession s(setup_at({25, 80, 0, 0}));
  s.want_key();
  s.next(menu());
  s.input("a");
  s.signals(SignalFlags{SIGTERM, false, false, false}, {25, 80, 0, 0});
  const Step st = s.next(menu());
  ASSERT_TRUE(st.exit);
  EXPECT_EQ(*st.exit, 128 + SIGTERM);
}

// What the way out adds to the reset, from what the session learnt and did.
TEST(TerminalSession, WayOutUndoesWhatChanged) {
  // Unanswered, the modes the program changed are turned off: their usual state.
  const std::string kModesOff = "\x1b]112\x1b\\\x1b[?1007l\x1b[?2004l\x1b[?1036l";
  const Console insert = console_after("{Enter}1{Enter}12{Ins}");
  ASSERT_TRUE(insert.insert_mode);
  const Console typing = console_after("{Enter}1{Enter}12");
  struct Case {
    const char* what;
    std::optional<GraphicsOutput> forced;
    std::string answers;
    const Console* con;
    TermSize size;
    TermSize resized;
    std::string extras;
  } cases[] = {
      // clang-format off
      {"nothing learnt, no insert mode", GraphicsOutput::Cells, "", &typing, {25, 80, 0, 0}, {25, 80, 0, 0},
       kModesOff},
      {"insert mode, style unknown", GraphicsOutput::Cells, "", &insert, {25, 80, 0, 0}, {25, 80, 0, 0},
       "\x1b[0 q" + kModesOff},
      {"insert mode, style answered", GraphicsOutput::Cells, "\x1bP1$r2 q\x1b\\", &insert, {25, 80, 0, 0},
       {25, 80, 0, 0}, "\x1b[2 q" + kModesOff},
      {"alternate scroll was on", GraphicsOutput::Cells, "\x1b[?1007;1$y", &typing, {25, 80, 0, 0},
       {25, 80, 0, 0}, "\x1b]112\x1b\\\x1b[?1007h\x1b[?2004l\x1b[?1036l"},
      {"alternate scroll was off", GraphicsOutput::Cells, "\x1b[?1007;2$y", &typing, {25, 80, 0, 0},
       {25, 80, 0, 0}, kModesOff},
      {"kitty pictures possible", GraphicsOutput::Kitty, "", &typing, {25, 80, 0, 0}, {25, 80, 0, 0},
       "\x1b_Ga=d,d=A,q=2\x1b\\" + kModesOff},
      {"probed", std::nullopt, "", &typing, {25, 80, 0, 0}, {25, 80, 0, 0},
       "\x1b_Ga=d,d=A,q=2\x1b\\" + kModesOff},
      {"window grown on request", GraphicsOutput::Cells, "", &typing, {24, 80, 0, 0}, {25, 80, 0, 0},
       kModesOff + "\x1b[8;24;80t"},
      {"window not grown", GraphicsOutput::Cells, "", &typing, {24, 80, 0, 0}, {24, 80, 0, 0}, kModesOff},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SessionSetup setup = setup_at(c.size);
    setup.graphics.forced = c.forced;
    TerminalSession s(setup);
    s.input(c.answers);
    s.want_key();
    const std::string out = s.next(*c.con).out;
    if (c.size.rows < kTextRows) {
      EXPECT_TRUE(has(out, "\x1b[8;25;80t"));
    }
    s.signals(SignalFlags{0, true, false, false}, c.resized);
    s.next(*c.con);
    EXPECT_EQ(s.reset_extras(), c.extras);
  }
}

TEST(TerminalSession, CursorShapeTouchedOnlyForInsertModeWithoutAnAnswer) {
  const Console typing = console_after("{Enter}1{Enter}12");
  const Console insert = console_after("{Enter}1{Enter}12{Ins}");
  TerminalSession s(setup_at({25, 80, 0, 0}));
  s.want_key();
  EXPECT_FALSE(has(s.next(typing).out, " q"));
  s.want_key();
  EXPECT_TRUE(has(s.next(insert).out, "\x1b[1 q"));
  s.want_key();
  EXPECT_TRUE(has(s.next(typing).out, "\x1b[0 q"));
  // Answered: both shapes are the program's, and the answer is put back on the way out.
  TerminalSession answered(setup_at({25, 80, 0, 0}));
  answered.input("\x1bP1$r4 q\x1b\\");
  answered.want_key();
  EXPECT_TRUE(has(answered.next(typing).out, "\x1b[3 q"));
}

// In 16 and 256 colours the text shows in the terminal's own palette: a sixel
// picture asks for those colours and uses them, so blue stays the same blue.
TEST(TerminalSession, SixelPictureTakesTheTerminalsPalette) {
  SessionSetup setup = setup_at(kPixelTerminal);
  setup.graphics.forced = GraphicsOutput::Sixel;
  setup.mode.colors = ColorMode::Ansi16;
  TerminalSession s(setup);
  const std::string queries = s.start();
  // PC blue (1) is ANSI blue, entry 4; PC bright blue (9) entry 12.
  EXPECT_TRUE(has(queries, "\x1b]4;4;?\x1b\\"));
  EXPECT_TRUE(has(queries, "\x1b]4;12;?\x1b\\"));
  s.want_key();
  // The schematic's blue, 0x0000AA: 170 of 255 is 67 %.
  EXPECT_TRUE(has(s.next(schematic()).out, ";2;0;0;67"));
  s.input("\x1b]4;4;rgb:0000/0000/eeee\x1b\\");
  s.want_key();
  // xterm's blue, 0xEE: 238 of 255 is 93 %; the whole picture again.
  const std::string again = s.next(schematic()).out;
  EXPECT_TRUE(has(again, ";2;0;0;93"));
  EXPECT_FALSE(has(again, ";2;0;0;67"));
  // Exact colours need no question.
  SessionSetup truecolor = setup;
  truecolor.mode.colors = ColorMode::TrueColor;
  EXPECT_FALSE(has(TerminalSession(truecolor).start(), "\x1b]4;"));
}

TEST(TerminalSession, PaletteReplies) {
  struct Case {
    std::string_view text;
    std::optional<PaletteEntry> entry;
  } cases[] = {
      {"4;1;rgb:ffff/0000/8080", PaletteEntry{1, 0xFF0080}},
      {"4;200;rgb:ff/00/80", PaletteEntry{200, 0xFF0080}},
      // One digit each: 8 of 15 is 136 of 255.
      {"4;12;rgb:f/0/8", PaletteEntry{12, 0xFF0088}},
      {"11;rgb:0000/0000/0000", std::nullopt},
      {"4;1;rgba:ff/00/80/ff", std::nullopt},
      {"4;1;rgb:fffff/0/0", std::nullopt},
      {"4;256;rgb:0/0/0", std::nullopt},
      {"4;1;rgb:0/0", std::nullopt},
      {"4;x;rgb:0/0/0", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const auto got = parse_palette_reply(c.text);
    ASSERT_EQ(got.has_value(), c.entry.has_value());
    if (got) {
      EXPECT_EQ(got->index, c.entry->index);
      EXPECT_EQ(got->rgb, c.entry->rgb);
    }
  }
}

// Every way out writes this, byte for byte (the crash handler too).
TEST(TerminalReset, PinnedBytes) {
  EXPECT_EQ(enter_sequence(), "\x1b[?1049h\x1b[?25l");
  EXPECT_EQ(exit_reset(""), "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l");
  EXPECT_EQ(exit_reset("\x1b_Ga=d,d=A,q=2\x1b\\\x1b[2 q"),
            "\x1b[?2026l\x1b[0m\x1b_Ga=d,d=A,q=2\x1b\\\x1b[2 q\x1b[?25h\x1b[?1049l");
}

TEST(TerminalSession, CursorStyleReplies) {
  struct Case {
    std::string_view text;
    std::optional<int> style;
  } cases[] = {{"1$r2 q", 2},           {"1$r0 q", 0},           {"1$r6 q", 6},
               {"0$r", std::nullopt},   {"1$r q", std::nullopt}, {"1$r7 q", std::nullopt},
               {"1$r2m", std::nullopt}, {"1$rx q", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(parse_cursor_style_reply(c.text), c.style) << c.text;
}

// Each mode the program changes is asked about before it is changed (a
// terminal answers in order, so the answer is what it was before), and the way
// out puts back what was found. Where alternate scroll is unknown to the
// terminal (kitty answers 0) the wheel's reports come on, to be dropped.
TEST(TerminalSession, ModesAskedFirstAndPutBackAsFound) {
  struct Case {
    const char* what;
    std::string answers;
    bool mouse;  // the wheel's reports turned on
    std::string extras;
  } cases[] = {
      {"xterm with alternate scroll on", "\x1b[?1007;1$y\x1b[?2004;2$y\x1b[?1036;2$y\x1b[?1000;2$y\x1b[?1006;2$y",
       false, "\x1b[?1007h\x1b[?2004l\x1b[?1036l"},
      {"xterm with Alt sending ESC already, paste marking on", "\x1b[?1007;2$y\x1b[?2004;1$y\x1b[?1036;1$y", false,
       "\x1b[?1007l\x1b[?2004h\x1b[?1036h"},
      {"permanently set and reset", "\x1b[?1007;3$y\x1b[?2004;4$y\x1b[?1036;4$y", false,
       "\x1b[?1007h\x1b[?2004l\x1b[?1036l"},
      {"kitty: alternate scroll unknown", "\x1b[?1007;0$y\x1b[?2004;2$y\x1b[?1036;0$y\x1b[?1000;2$y\x1b[?1006;2$y",
       true, "\x1b[?2004l\x1b[?1000l\x1b[?1006l"},
      {"kitty with mouse reports on before", "\x1b[?1007;0$y\x1b[?1000;1$y\x1b[?1006;1$y", true,
       "\x1b[?2004l\x1b[?1036l\x1b[?1000h\x1b[?1006h"},
      {"no answers (tmux)", "", false, "\x1b[?1007l\x1b[?2004l\x1b[?1036l"},
      {"answers that are no answers", "\x1b[?1007;9$y\x1b[?2004$y\x1b[?99;1$y", false,
       "\x1b[?1007l\x1b[?2004l\x1b[?1036l"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SessionSetup setup = setup_at({25, 80, 0, 0});
    setup.graphics.forced = GraphicsOutput::Cells;
    TerminalSession s(setup);
    const std::string start = s.start();
    for (std::string_view mode : {"1007", "2004", "1036", "1000", "1006"}) {
      const size_t query = start.find("\x1b[?" + std::string(mode) + "$p");
      ASSERT_NE(query, std::string::npos) << mode;
      const size_t change = start.find_first_of("hl", start.find("\x1b[?" + std::string(mode), query + 1));
      if (mode == "1000" || mode == "1006") {
        EXPECT_EQ(start.find("\x1b[?" + std::string(mode) + "h"), std::string::npos) << "mouse before the answer";
      } else {
        EXPECT_NE(change, std::string::npos) << mode << " is never set";
      }
    }
    EXPECT_TRUE(has(start, "\x1b[?1007l\x1b[?2004h\x1b[?1036h"));
    s.input(c.answers);
    s.want_key();
    const std::string out = s.next(menu()).out;
    EXPECT_EQ(has(out, "\x1b[?1000h\x1b[?1006h"), c.mouse);
    // No cursor colour answered: the terminal's own again.
    EXPECT_EQ(s.reset_extras(), "\x1b]112\x1b\\" + c.extras);
    // Ctrl+Z and fg: the same modes again, with no new questions.
    s.resumed({25, 80, 0, 0});
    s.want_key();
    const std::string again = s.next(menu()).out;
    EXPECT_TRUE(has(again, "\x1b[?1007l\x1b[?2004h\x1b[?1036h"));
    EXPECT_EQ(has(again, "\x1b[?1000h\x1b[?1006h"), c.mouse);
    EXPECT_FALSE(has(again, "$p"));
  }
}

// The text cursor is drawn white while the program runs (a terminal's own,
// often black, hardly shows on the blue fields), and put back as answered.
TEST(TerminalSession, CursorColourSetAndPutBack) {
  struct Case {
    std::string answer;
    std::string restore;
  } cases[] = {
      {"\x1b]12;rgb:0000/0000/0000\x1b\\", "\x1b]12;rgb:0000/0000/0000\x1b\\"},
      {"\x1b]12;rgb:ff/80/00\x07", "\x1b]12;rgb:ff/80/00\x1b\\"},
      {"", "\x1b]112\x1b\\"},
      {"\x1b]12;rgb:00;00;00\x1b\\", "\x1b]112\x1b\\"},
      {"\x1b]12;\x1b[2J\x1b\\", "\x1b]112\x1b\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.empty() ? "no answer" : c.answer.substr(1));
    SessionSetup setup = setup_at({25, 80, 0, 0});
    setup.graphics.forced = GraphicsOutput::Cells;
    TerminalSession s(setup);
    const std::string start = s.start();
    const size_t query = start.find("\x1b]12;?\x1b\\");
    ASSERT_NE(query, std::string::npos);
    EXPECT_GT(start.find("\x1b]12;rgb:ffff/ffff/ffff\x1b\\"), query);
    s.input(c.answer);
    EXPECT_TRUE(s.reset_extras().starts_with(c.restore)) << s.reset_extras();
  }
  // The Linux console is asked nothing and keeps its cursor.
  SessionSetup linux_console = setup_at({25, 80, 0, 0});
  linux_console.graphics.forced = GraphicsOutput::Cells;
  linux_console.mode.cursor_shapes = false;
  TerminalSession s(linux_console);
  EXPECT_FALSE(has(s.start(), "\x1b]12"));
  EXPECT_FALSE(has(s.reset_extras(), "\x1b]1"));
}

// What reaches the program from pasted text: the characters of its first line,
// as typed keys, and then nothing until a key is typed.
TEST(TerminalSession, PasteGivesTheAnswerItsCharactersOnly) {
  struct Case {
    std::string pasted;
    std::vector<Key> keys;
  } cases[] = {
      {"\x1b[200~12\r5\r1\r5\r\x1b[201~", {char_key('1'), char_key('2')}},
      {"\x1b[200~-20\n\x1b[201~", {char_key('-'), char_key('2'), char_key('0')}},
      {"\x1b[200~\x1b[B\x03\r\x1b[201~", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted.substr(6));
    TerminalSession s(setup_at({25, 80, 0, 0}));
    s.input(s.start().empty() ? "" : "\x1b[?62;22c");
    s.input(c.pasted);
    std::vector<Key> got;
    for (;;) {
      s.want_key();
      const Step st = s.next(menu());
      if (!st.key) break;
      got.push_back(*st.key);
    }
    EXPECT_EQ(got, c.keys);
    s.input("\r");
    s.want_key();
    EXPECT_EQ(s.next(menu()).key, std::optional<Key>(key(KeyCode::Enter))) << "typing goes on after the paste";
  }
}

// The cell size asked again after a resize, its answer split by a slow link
// far beyond the Esc wait: taken as the answer, never typed into the field.
TEST(TerminalSession, SlowAnswerAfterAResizeIsNoTyping) {
  constexpr TermSize odd{31, 80, 650, 500};
  SessionSetup setup = setup_at(odd);
  setup.graphics.forced = GraphicsOutput::Sixel;
  TerminalSession s(setup);
  s.start();
  s.input("\x1b[?62;4c");  // the start-up questions answered
  const Console entry = console_after("{Enter}1{Enter}");
  s.want_key();
  s.next(entry);
  s.signals(SignalFlags{0, true, false, false}, odd);
  s.want_key();
  ASSERT_TRUE(has(s.next(entry).out, kCellSizeQuery));
  for (int gap_ms : {60, 200, 600}) {
    SCOPED_TRACE(gap_ms);
    s.input("\x1b[6;1");
    s.want_key();
    const Step waiting = s.next(entry);
    EXPECT_FALSE(waiting.key);
    EXPECT_GE(waiting.wait_ms, gap_ms) << "the rest of an answer is waited for";
    s.elapse(gap_ms);
    s.input("6;8t");
    s.want_key();
    EXPECT_FALSE(s.next(entry).key) << "an answer typed as keys";
  }
  s.input("5");
  s.want_key();
  EXPECT_EQ(s.next(entry).key, std::optional<Key>(char_key('5')));
}

// The sixel picture never exceeds the graphics limit the terminal states:
// the largest whole scale within it and the text area, cells below 1x.
TEST(TerminalSession, SixelPictureWithinTheTerminalsLimit) {
  // xterm -ti vt340 at 128 x 49 cells of 10 x 20 (1280 x 980, a 2-pixel border).
  constexpr TermSize big{49, 128, 1284, 984};
  struct Case {
    const char* what;
    std::string answer;
    const char* raster;  // the whole picture's size, or nullptr for cells
  } cases[] = {
      {"no answer", "", "\"1;1;1280;960"},
      {"xterm's default 1000 x 1000", "\x1b[?2;0;1000;1000S", "\"1;1;640;480"},
      {"a raised limit", "\x1b[?2;0;2000;2000S", "\"1;1;1280;960"},
      {"limit below 1x", "\x1b[?2;0;600;400S", nullptr},
      {"a refusal is no limit", "\x1b[?2;3;0;0S", "\"1;1;1280;960"},
      {"figures no screen has", "\x1b[?2;0;99999;99999S", "\"1;1;1280;960"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SessionSetup setup = setup_at(big);
    setup.graphics.forced = GraphicsOutput::Sixel;
    TerminalSession s(setup);
    EXPECT_TRUE(has(s.start(), "\x1b[?2;4;0S"));
    s.input("\x1b[6;20;10t" + c.answer);
    s.want_key();
    const std::string out = s.next(schematic()).out;
    if (c.raster != nullptr) {
      EXPECT_TRUE(has(out, c.raster)) << out.substr(0, 200);
    } else {
      EXPECT_FALSE(has(out, kSixelStart));
      EXPECT_TRUE(has(out, "Press"));
    }
  }
}

}  // namespace
}  // namespace vesk::term
