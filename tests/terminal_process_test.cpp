// vesk as a process in tmux: what the pane shows must be the console state the
// same keys give in memory, and every way out must leave the terminal as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/graphics.h"
#include "host/terminal/cell_fallback.h"
#include "host/terminal/screen_frame.h"
#include "support/program_snapshot.h"
#include "support/run_process.h"
#include "support/tmux_session.h"
#include "support/vterm_replay.h"

namespace vesk {
namespace {

using testing::console_after;
using testing::TmuxSession;
const std::string& kVesk = testing::kVeskProgram;
const std::string& kDriveC = testing::kBuildDriveC;

// What tmux shows, as a client attached to it draws it, replayed into libvterm
// so that colours can be compared.
std::unique_ptr<testing::VtermScreen> shown(const TmuxSession& t, int rows) {
  const int cols = std::max(kCols, std::atoi(t.format("#{window_width}").c_str()));
  auto vt = std::make_unique<testing::VtermScreen>(
      std::max(rows, std::atoi(t.format("#{window_height}").c_str()) + 1), cols);
  vt->feed(t.client_view());
  return vt;
}

// The console's text screen as the pane shows it: centred on black when the
// pane is larger than the screen.
void expect_text_screen(const TmuxSession& t, const Console& con) {
  const int rows = std::atoi(t.format("#{pane_height}").c_str());
  const int cols = std::atoi(t.format("#{pane_width}").c_str());
  const int top = std::max(0, (rows - kTextRows) / 2), left = std::max(0, (cols - kCols) / 2);
  const auto vt = shown(t, rows);
  const term::Frame want = term::text_frame(con);
  const term::ScreenCell border{U' ', term::Pen{7, 0, false}};
  int bad = 0;
  for (int row = 1; row <= rows; ++row)
    for (int col = 1; col <= cols; ++col) {
      const bool inside = row > top && row <= top + kTextRows && col > left && col <= left + kCols;
      const term::ScreenCell& w = inside ? want.at(row - top, col - left) : border;
      // tmux keeps no foreground for the blanks the program erases (ECH, EL)
      // instead of writing them.
      if (testing::shows_cell(vt->cell(row, col), w, term::ColorMode::TrueColor, testing::Blanks::BackgroundOnly))
        continue;
      if (++bad <= 5)
        ADD_FAILURE() << "row " << row << " col " << col << ": shows U+" << std::hex
                      << uint32_t(vt->cell(row, col).ch) << ", want U+" << uint32_t(w.ch) << " fg "
                      << int(w.pen.fg) << " bg " << int(w.pen.bg);
    }
  if (bad > 0) ADD_FAILURE() << bad << " cells differ; the screen:\n" << t.screen();
}

class TerminalProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    if (!std::filesystem::exists(kVesk)) GTEST_SKIP() << "vesk was not built";
    scratch_.emplace();
    stty_file_ = *scratch_ / "stty";
  }

  // The program with its status and the terminal modes written down after it
  // ends; the status shows only once the modes are in the file.
  std::string command(const std::string& args) const {
    return "stty -a > " + stty_file_.string() + ".before; " + kVesk + " --drive-c " + kDriveC + " " + args +
           "; status=$?; stty -a > " + stty_file_.string() + "; echo EXIT=$status";
  }

  // After the program: the main screen, a visible cursor and the same tty modes.
  void expect_restored(const TmuxSession& t, const std::string& exit_line) {
    ASSERT_TRUE(t.wait_for(exit_line)) << t.screen();
    EXPECT_EQ(t.format("#{alternate_on}"), "0\n");
    EXPECT_EQ(t.format("#{cursor_flag}"), "1\n");
    std::ifstream before(stty_file_.string() + ".before"), after(stty_file_);
    const std::string b((std::istreambuf_iterator<char>(before)), {}),
        a((std::istreambuf_iterator<char>(after)), {});
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
  }

  std::optional<testing::ScratchDir> scratch_;  // holds the stty files; removed with the test
  std::filesystem::path stty_file_;
};

TEST_F(TerminalProcess, TitleScreenShowsTheConsoleAndSelection3Restores) {
  TmuxSession t(command("--colors=truecolor"), 80, 30);
  ASSERT_TRUE(t.wait_for("Press <ENTER> to continue.")) << t.screen();
  expect_text_screen(t, console_after(""));
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for("Selection is"));
  t.send_text("3");
  t.send_keys("Enter");
  expect_restored(t, "EXIT=0");
}

TEST_F(TerminalProcess, EntryScreenWithAnErrorMessage) {
  TmuxSession t(command("--colors=truecolor"), 80, 25);
  ASSERT_TRUE(t.wait_for("Press <ENTER> to continue."));
  t.send_keys("Enter 1 Enter 0 Enter");
  ASSERT_TRUE(t.wait_for("Input voltage can't be 0.")) << t.screen();
  expect_text_screen(t, console_after("{Enter}1{Enter}0{Enter}"));
}

TEST_F(TerminalProcess, EditingKeysAsTmuxSendsThem) {
  TmuxSession t(command("--colors=truecolor"), 80, 25);
  ASSERT_TRUE(t.wait_for("Press <ENTER> to continue."));
  t.send_keys("Enter 1 Enter");
  ASSERT_TRUE(t.wait_for("Input voltage"));
  t.send_text("12345");
  t.send_keys("Home DC Right Right BSpace End F1 Up PgDn C-Left IC");
  t.send_text("7");
  t.send_keys("C-Right");
  t.send_text("8");
  ASSERT_TRUE(t.wait_for("72458")) << t.screen();
  expect_text_screen(t, console_after("{Enter}1{Enter}12345{Home}{Del}{Right}{Right}{Backspace}{End}{F1}{Up}"
                                      "{PgDn}{Ctrl+Left}{Ins}7{Ctrl+Right}8"));
}

TEST_F(TerminalProcess, SchematicInCharacterCells) {
  TmuxSession t(command("--colors=truecolor --graphics=cells"), 80, 30);
  ASSERT_TRUE(t.wait_for("Press <ENTER> to continue."));
  t.send_keys("Enter 1 Enter 12 Enter 5 Enter 1 Enter 5 Enter");
  ASSERT_TRUE(t.wait_for("return to the MAIN MENU")) << t.screen();
  const Console con = console_after("{Enter}1{Enter}12{Enter}5{Enter}1{Enter}5{Enter}");
  ASSERT_EQ(con.mode, ScreenMode::Graphics);
  const term::Frame want = term::graphics_cells_frame(con);
  EXPECT_EQ(testing::frame_differences(*shown(t, kGraphicsRows), want, term::ColorMode::TrueColor,
                                       testing::Blanks::BackgroundOnly),
            "")
      << t.screen();
  // The parts of the drawing read as a diagram.
  const std::string text = t.screen();
  EXPECT_NE(text.find("\u2500\u2500\u2500\u2500"), std::string::npos);
  EXPECT_NE(text.find("2N3055"), std::string::npos);
}

TEST_F(TerminalProcess, SigtermMidEntryRestoresTheTerminal) {
  TmuxSession t(command(""), 80, 25);
  ASSERT_TRUE(t.wait_for("Press <ENTER> to continue."));
  t.send_keys("Enter 1 Enter");
  ASSERT_TRUE(t.wait_for("Input voltage"));
  t.send_text("12");
  const int pid = t.child_pid();
  ASSERT_GT(pid, 0);
  kill(pid, SIGTERM);
  expect_restored(t, "EXIT=143");
}

// The break key and a fatal stop both end at "Hit any key", then with their
// own status and the terminal restored.
TEST_F(TerminalProcess, BreakKeyAndFatalStopEndWithTheirStatusAndRestore) {
  struct StopCase {
    const char* to_screen;  // keys after the title screen
    const char* screen_shows;
    const char* typed;
    const char* stop_keys;
    const char* stop_shows;
    const char* exit_line;
  };
  const StopCase cases[] = {
      {"Enter 1 Enter", "Input voltage", "12", "C-c", "12*Break*", "EXIT=0"},
      {"Enter", "Selection is", "1E999", "Enter", "Overflow in module MOBRAVIK at address", "EXIT=255"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.exit_line);
    TmuxSession t(command(""), 80, 25);
    ASSERT_TRUE(t.wait_for("Press <ENTER> to continue."));
    t.send_keys(c.to_screen);
    ASSERT_TRUE(t.wait_for(c.screen_shows));
    t.send_text(c.typed);
    t.send_keys(c.stop_keys);
    ASSERT_TRUE(t.wait_for("Hit any key to return to system")) << t.screen();
    EXPECT_NE(t.screen().find(c.stop_shows), std::string::npos) << t.screen();
    // Keys typed during the short pause are discarded; wait it out.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    t.send_text("x");
    expect_restored(t, c.exit_line);
  }
}

// A drive C: without the table folder: the stop screen as it always was, with no
// path on it, then, with the terminal restored, one line on stderr that names
// the folder searched.
TEST_F(TerminalProcess, MissingTableFolderIsNamedOnStderrAfterTheStop) {
  const std::filesystem::path missing = stty_file_.string() + ".no-drive";
  const std::filesystem::path err = stty_file_.string() + ".err";
  TmuxSession t(kVesk + " --drive-c " + missing.string() + " 2> " + err.string() + "; echo EXIT=$?", 80, 25);
  ASSERT_TRUE(t.wait_for("Press <ENTER> to continue."));
  t.send_keys("Enter 1 Enter 20 Enter 12 Enter 1 Enter 5 Enter");
  ASSERT_TRUE(t.wait_for("Hit any key to return to system")) << t.screen();
  EXPECT_NE(t.screen().find("Path not found in module MOBRAVIK at address"), std::string::npos) << t.screen();
  EXPECT_EQ(t.screen().find(missing.string()), std::string::npos) << t.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  t.send_text("x");
  ASSERT_TRUE(t.wait_for("EXIT=255")) << t.screen();
  std::ifstream in(err);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove(err);
  EXPECT_EQ(text, "vesk: the resistor tables were looked for in " + (missing / "MOBRAVIK").string() +
                      ", which is not a folder; name the folder that stands for drive C: with --drive-c DIR or "
                      "VESK_DRIVE_C=DIR\n");
}

TEST_F(TerminalProcess, HangUpAndCrashSignalsRestoreTheTerminal) {
  // A hang-up ends the program; a crash signal is re-raised after the reset.
  for (const auto& [signal_number, exit_line] : {std::pair{SIGHUP, "EXIT=129"}, std::pair{SIGSEGV, "EXIT=139"}}) {
    SCOPED_TRACE(exit_line);
    TmuxSession t(command(""), 80, 25);
    ASSERT_TRUE(t.wait_for("Press <ENTER> to continue."));
    const int pid = t.child_pid();
    ASSERT_GT(pid, 0);
    kill(pid, signal_number);
    expect_restored(t, exit_line);
  }
}

TEST_F(TerminalProcess, CtrlZSuspendsAndResumesWithAFullRedraw) {
  // Job control needs an interactive shell.
  TmuxSession t("PS1='$ ' bash --norc --noprofile -i", 80, 25);
  const std::string before = stty_file_.string() + ".before";
  t.send_text("stty -a > " + before + "; " + kVesk + " --colors=truecolor --drive-c " + kDriveC);
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for("Press <ENTER> to continue.")) << t.screen();
  t.send_keys("C-z");
  ASSERT_TRUE(t.wait_for("Stopped")) << t.screen();
  EXPECT_EQ(t.format("#{alternate_on}"), "0\n");
  // Quoted so that the echo of the typed line does not read as the answer.
  t.send_text("stty -a > " + stty_file_.string() + "; echo SAV''ED");
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for("SAVED"));
  {
    std::ifstream b(before), a(stty_file_);
    const std::string sb((std::istreambuf_iterator<char>(b)), {}), sa((std::istreambuf_iterator<char>(a)), {});
    EXPECT_EQ(sa, sb);
  }
  t.send_text("fg");
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for("Press <ENTER> to continue.")) << t.screen();
  EXPECT_EQ(t.format("#{alternate_on}"), "1\n");
  expect_text_screen(t, console_after(""));
  t.send_keys("Enter 3 Enter");
  // Input typed before the program has ended is flushed with its terminal modes.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (t.format("#{alternate_on}") != "0\n" && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  t.send_text("echo EXIT=$?");
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for("EXIT=0")) << t.screen();
  std::filesystem::remove(before);
}

// bg stops the program again at its first write (SIGTTOU); fg must then bring
// back the screen with the prompt's cursor shown, with no key pressed.
TEST_F(TerminalProcess, BgThenFgShowsTheCursorAgain) {
  TmuxSession t("PS1='$ ' bash --norc --noprofile -i", 80, 25);
  t.send_text(kVesk + " --colors=truecolor --drive-c " + kDriveC);
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for("Press <ENTER> to continue.")) << t.screen();
  t.send_keys("Enter 1 Enter");
  ASSERT_TRUE(t.wait_for("Input voltage")) << t.screen();
  EXPECT_EQ(t.format("#{cursor_flag}"), "1\n");
  t.send_keys("C-z");
  ASSERT_TRUE(t.wait_for("Stopped")) << t.screen();
  t.send_text("bg");
  t.send_keys("Enter");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // In the background it stops again, leaving the terminal to the shell.
  EXPECT_EQ(t.format("#{alternate_on}"), "0\n");
  t.send_text("fg");
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for("Input voltage")) << t.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(t.format("#{alternate_on}"), "1\n");
  EXPECT_EQ(t.format("#{cursor_flag}"), "1\n");
  expect_text_screen(t, console_after("{Enter}1{Enter}"));
  t.send_keys("C-c");
  ASSERT_TRUE(t.wait_for("Hit any key")) << t.screen();
}

// Stops and continues from outside in quick succession: the shell keeps the
// terminal while the program is stopped, and fg brings the screen back.
TEST_F(TerminalProcess, StopContinueBurstLeavesTheShellItsTerminal) {
  TmuxSession t("PS1='$ ' bash --norc --noprofile -i", 80, 25);
  t.send_text(kVesk + " --colors=truecolor --drive-c " + kDriveC);
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for("Press <ENTER> to continue.")) << t.screen();
  // The process that is the program.
  const std::string shell = t.format("#{pane_pid}");
  int pid = 0;
  for (int tries = 0; tries < 100 && pid == 0; ++tries) {
    // The pane runs sh, which runs the interactive bash, which runs the program.
    std::istringstream list(testing::run_capture("for p in $(cat /proc/" +
                                                 std::to_string(std::atoi(shell.c_str())) +
                                                 "/task/*/children); do cat /proc/$p/task/*/children; done"));
    for (int child; list >> child;) {
      std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
      std::string name;
      comm >> name;
      if (name == "vesk") pid = child;
    }
    if (pid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(t.wait_for("Press <ENTER> to continue.")) << t.screen();
  for (int i = 0; i < 50; ++i) {
    kill(pid, SIGTSTP);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(pid, SIGCONT);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Either stopped, with the terminal the shell's again, or running in front.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string state, ppid, pgrp, session, tty, tpgid;
  fields >> state >> ppid >> pgrp >> session >> tty >> tpgid;
  if (state == "T") {
    EXPECT_EQ(t.format("#{alternate_on}"), "0\n") << "stopped behind its own screen";
    t.send_text("fg");
    t.send_keys("Enter");
  } else {
    EXPECT_EQ(tpgid, pgrp) << "running behind the shell's back";
    EXPECT_EQ(t.format("#{alternate_on}"), "1\n");
  }
  ASSERT_TRUE(t.wait_for("Press <ENTER> to continue.")) << t.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(t.format("#{alternate_on}"), "1\n");
  t.send_keys("Enter 3 Enter");
  ASSERT_TRUE(t.wait_for("$ ")) << t.screen();
}

TEST_F(TerminalProcess, NarrowTerminalShowsANoticeThatIgnoresKeys) {
  TmuxSession t(command("--colors=truecolor"), 70, 25);
  ASSERT_TRUE(t.wait_for("It has 70 x 25")) << t.screen();
  EXPECT_NE(t.screen().find("Ctrl+C ends the program"), std::string::npos) << t.screen();
  // Enter at the notice must not leave the title screen nobody sees; after a
  // notice that stayed up a while (longer than a window being dragged) it is dropped.
  t.send_keys("Enter");
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  t.tmux("resize-window -t 0 -x 80 -y 25");
  ASSERT_TRUE(t.wait_for("Press <ENTER> to continue.")) << t.screen();
  expect_text_screen(t, console_after(""));
  t.tmux("resize-window -t 0 -x 60 -y 25");
  ASSERT_TRUE(t.wait_for("It has 60 x 25")) << t.screen();
  t.tmux("resize-window -t 0 -x 100 -y 40");
  ASSERT_TRUE(t.wait_for("Press <ENTER> to continue.")) << t.screen();
  // Ctrl+C at the notice ends the program as the break key does.
  t.tmux("resize-window -t 0 -x 70 -y 25");
  ASSERT_TRUE(t.wait_for("It has 70 x 25")) << t.screen();
  t.send_keys("C-c");
  expect_restored(t, "EXIT=0");
}

// The pieces of writing on a console row: runs of text cells (code page 437 shown
// as Unicode) of two or more characters, split at two or more blanks.
std::vector<std::string> writing_on(const Console& con) {
  std::vector<std::string> pieces;
  for (int row = 1; row <= con.rows(); ++row) {
    std::string line;
    for (int col = 1; col <= kCols; ++col) {
      const uint8_t g = con.at(row, col).glyph;
      std::string ch;
      append_utf8(ch, kCp437ToUnicode[g == 0 ? ' ' : g]);
      line += ch;
    }
    size_t start = 0;
    while (start < line.size()) {
      while (start < line.size() && line[start] == ' ') ++start;
      size_t end = line.find("  ", start);
      if (end == std::string::npos) end = line.size();
      std::string piece = line.substr(start, end - start);
      while (!piece.empty() && piece.back() == ' ') piece.pop_back();
      if (piece.size() >= 2) pieces.push_back(piece);
      start = end;
    }
  }
  return pieces;
}

// A whole positive and negative pass at 80 x 24, the size most terminals open
// at, with tmux's status line taking a row and without it: every screen, text
// or schematic, shows all its writing.
TEST_F(TerminalProcess, WholePassAt80x24ShowsAllTheWriting) {
  const char* steps[] = {
      // clang-format off
      // Title, menu, the positive questions, the schematic, the menu again.
      "", "{Enter}", "1{Enter}", "12{Enter}", "5{Enter}", "1{Enter}", "5{Enter}", "{Enter}",
      // The negative questions, the schematic, the menu.
      "2{Enter}", "-20{Enter}", "-12{Enter}", "1{Enter}", "5{Enter}", "{Enter}",
      // clang-format on
  };
  for (const bool status_line : {false, true}) {
    SCOPED_TRACE(status_line ? "status line on" : "status line off");
    TmuxSession t(command("--colors=truecolor"), 80, 24);
    t.tmux(std::string("set-option -g status ") + (status_line ? "on" : "off"));
    std::string script;
    for (const char* step : steps) {
      script += step;
      SCOPED_TRACE(script);
      const std::string_view keys(step);
      const std::string text(keys.substr(0, keys.find('{')));
      // "--": a value such as -20 is no option of send-keys.
      if (!text.empty()) t.tmux("send-keys -t 0 -l -- " + testing::shell_quote(text));
      if (keys.ends_with("{Enter}")) t.send_keys("Enter");
      const std::vector<std::string> pieces = writing_on(console_after(script));
      std::string missing;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      do {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::string screen = t.screen();
        missing.clear();
        for (const std::string& p : pieces)
          if (screen.find(p) == std::string::npos) missing += "[" + p + "] ";
      } while (!missing.empty() && std::chrono::steady_clock::now() < until);
      ASSERT_EQ(missing, "") << t.screen();
      EXPECT_EQ(t.screen().find("hidden"), std::string::npos) << t.screen();
    }
    t.send_text("3");
    t.send_keys("Enter");
    expect_restored(t, "EXIT=0");
  }
}

TEST(TerminalNotATty, PointsToTheHeadlessRunner) {
  if (!std::filesystem::exists(kVesk)) GTEST_SKIP() << "vesk was not built";
  const std::string err = testing::run_capture(kVesk + " < /dev/null 2>&1 >/dev/null; echo status=$?");
  EXPECT_NE(err.find("vesk-headless"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;  // one line, then the status
  EXPECT_EQ(err.find("status=0"), std::string::npos) << err;
}

}  // namespace
}  // namespace vesk
