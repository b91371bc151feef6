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
#include <string>
#include <utility>
#include <thread>

#include "console/cp437.h"
#include "console/graphics.h"
#include "host/terminal/cell_fallback.h"
#include "support/program_snapshot.h"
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
  auto vt = std::make_unique<testing::VtermScreen>(std::max(rows, std::atoi(t.format("#{window_height}").c_str()) + 1),
                                                   cols);
  vt->feed(t.client_view());
  return vt;
}

void expect_text_screen(const TmuxSession& t, const Console& con) {
  // tmux keeps no foreground for the blanks the program erases (ECH, EL)
  // instead of writing them.
  EXPECT_EQ(testing::text_screen_differences(*shown(t, kTextRows), con, testing::Blanks::BackgroundOnly), "")
      << "the screen:\n"
      << t.screen();
}

class TerminalProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    if (!std::filesystem::exists(kVesk)) GTEST_SKIP() << "vesk was not built";
    stty_file_ = std::filesystem::temp_directory_path() /
                 ("vesk-stty-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { std::filesystem::remove(stty_file_); }

  // The program with its status and the terminal modes written down after it ends.
  std::string command(const std::string& args) const {
    return "stty -a > " + stty_file_.string() + ".before; " + kVesk + " --drive-c " + kDriveC + " " + args +
           "; echo EXIT=$?; stty -a > " + stty_file_.string();
  }

  // After the program: the main screen, a visible cursor and the same tty modes.
  void expect_restored(const TmuxSession& t, const std::string& exit_line) {
    ASSERT_TRUE(t.wait_for(exit_line)) << t.screen();
    EXPECT_EQ(t.format("#{alternate_on}"), "0\n");
    EXPECT_EQ(t.format("#{cursor_flag}"), "1\n");
    std::ifstream before(stty_file_.string() + ".before"), after(stty_file_);
    const std::string b((std::istreambuf_iterator<char>(before)), {}), a((std::istreambuf_iterator<char>(after)), {});
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    std::filesystem::remove(stty_file_.string() + ".before");
  }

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

TEST_F(TerminalProcess, BreakKeyEndsWithStatus0AndRestores) {
  TmuxSession t(command(""), 80, 25);
  ASSERT_TRUE(t.wait_for("Press <ENTER> to continue."));
  t.send_keys("Enter 1 Enter");
  ASSERT_TRUE(t.wait_for("Input voltage"));
  t.send_text("12");
  t.send_keys("C-c");
  ASSERT_TRUE(t.wait_for("Hit any key to return to system")) << t.screen();
  EXPECT_NE(t.screen().find("12*Break*"), std::string::npos);
  // Keys typed during the short pause are discarded; wait it out.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  t.send_text("x");
  expect_restored(t, "EXIT=0");
}

TEST_F(TerminalProcess, FatalStopEndsWith255AndRestores) {
  TmuxSession t(command(""), 80, 25);
  ASSERT_TRUE(t.wait_for("Press <ENTER> to continue."));
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for("Selection is"));
  t.send_text("1E999");
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for("Hit any key to return to system")) << t.screen();
  EXPECT_NE(t.screen().find("Overflow in module MOBRAVIK at address"), std::string::npos) << t.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  t.send_text("x");
  expect_restored(t, "EXIT=255");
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
  t.send_text("stty -a > " + stty_file_.string() + "; echo SAVED");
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

TEST_F(TerminalProcess, NarrowTerminalShowsANoticeThatIgnoresKeys) {
  TmuxSession t(command("--colors=truecolor"), 70, 25);
  ASSERT_TRUE(t.wait_for("It has 70 x 25")) << t.screen();
  EXPECT_NE(t.screen().find("Ctrl+C ends the program"), std::string::npos) << t.screen();
  // Enter at the notice must not leave the title screen nobody sees.
  t.send_keys("Enter");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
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

TEST(TerminalNotATty, PointsToTheHeadlessRunner) {
  if (!std::filesystem::exists(kVesk)) GTEST_SKIP() << "vesk was not built";
  const std::string err = testing::run_capture(kVesk + " < /dev/null 2>&1 >/dev/null; echo status=$?");
  EXPECT_NE(err.find("vesk-headless"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;  // one line, then the status
  EXPECT_EQ(err.find("status=0"), std::string::npos) << err;
}

}  // namespace
}  // namespace vesk
