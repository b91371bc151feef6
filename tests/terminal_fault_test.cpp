// The terminal program under faults, on a pseudo-terminal of our own: ended by
// SIGTERM, SIGHUP or a hang-up on every kind of screen, put through a storm of
// resizes mid-entry, and fed garbage. Each time it must end promptly with a clear status and
// leave the terminal as it found it: the same settings, the main screen, the
// cursor shown.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_program.h"
#include "support/signal_defaults.h"

namespace vesk::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kVesk = std::string(VESK_BIN_DIR) + "/vesk";
constexpr int kRows = 30;
// What a hang-up ends the program with: the signal's status, or the status of
// input that ended when the read fails first.
constexpr int kHangUpStatus = 128 + SIGHUP;
constexpr int kInputEndedStatus = 1;

// vesk on a pseudo-terminal of 80 x 30, the size of the graphics screen's
// cells (smaller, the panel would give way to a size notice), in 16 colours.
class VeskOnPty : public PtyProgram {
 public:
  // `extra_args` go after the usual ones (by default, cell graphics).
  explicit VeskOnPty(std::vector<std::string> extra_args = {}, bool nonblocking_tty = false)
      : PtyProgram(kVesk, options(std::move(extra_args), nonblocking_tty)) {}

 private:
  static PtyOptions options(std::vector<std::string> extra_args, bool nonblocking_tty) {
    PtyOptions o;
    o.rows = kRows;
    o.args = {"--drive-c", VESK_BUILD_DRIVE_C, "--colors=16"};
    if (extra_args.empty()) extra_args.push_back("--graphics=cells");
    o.args.insert(o.args.end(), extra_args.begin(), extra_args.end());
    o.nonblocking_tty = nonblocking_tty;
    return o;
  }
};

struct Screen {
  const char* name;
  const char* keys;
  const char* shows;
};

// Every kind of wait the program has: a line on a text screen, the panel on
// the graphics screen, and the key waits of a fatal stop and of the break key.
constexpr Screen kScreens[] = {
    {"title", "", "Press <ENTER> to continue."},
    {"main menu", "\r", "Selection is"},
    {"selection error", "\r7\r", "You must select 1, 2, or 3"},
    {"entry", "\r1\r12", "Input voltage"},
    {"panel", "\r1\r20\r12\r1\r\r", "return to the MAIN MENU"},
    {"fatal stop", "\r1e999\r", "Hit any key to return to system"},
    {"break", "\r\x03", "Hit any key to return to system"},
};

class TerminalFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kVesk)) GTEST_SKIP() << "vesk was not built";
  }
};

TEST_F(TerminalFaults, TermAndHupOnEveryScreenEndWithTheSignalsStatusAndRestore) {
  for (const Screen& screen : kScreens) {
    for (const int sig : {SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(screen.name) + ", signal " + std::to_string(sig));
      VeskOnPty vesk;
      ASSERT_TRUE(vesk.wait_for("Press <ENTER> to continue."));
      vesk.send(screen.keys);
      ASSERT_TRUE(vesk.wait_for(screen.shows)) << vesk.screen_text();
      kill(vesk.pid(), sig);
      EXPECT_EQ(vesk.wait_exit(), std::optional<int>(128 + sig));
      vesk.expect_restored();
    }
  }
}

TEST_F(TerminalFaults, HangUpOnEveryScreenEndsTheProgram) {
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    VeskOnPty vesk;
    ASSERT_TRUE(vesk.wait_for("Press <ENTER> to continue."));
    vesk.send(screen.keys);
    ASSERT_TRUE(vesk.wait_for(screen.shows)) << vesk.screen_text();
    vesk.hang_up();
    const std::optional<int> status = vesk.wait_exit();
    ASSERT_TRUE(status.has_value()) << "still running after the terminal went away";
    EXPECT_TRUE(*status == kHangUpStatus || *status == kInputEndedStatus) << *status;
  }
}

// Input that ends before the program has asked for anything.
TEST_F(TerminalFaults, HangUpBeforeTheFirstScreenEndsTheProgram) {
  VeskOnPty vesk;
  vesk.hang_up();
  const std::optional<int> status = vesk.wait_exit();
  ASSERT_TRUE(status.has_value()) << "still running after the terminal went away";
  EXPECT_TRUE(*status == kHangUpStatus || *status == kInputEndedStatus) << *status;
}

TEST_F(TerminalFaults, ResizeStormMidEntryLosesNoKeyAndRestores) {
  VeskOnPty vesk;
  ASSERT_TRUE(vesk.wait_for("Press <ENTER> to continue."));
  vesk.send("\r1\r2");
  ASSERT_TRUE(vesk.wait_for("Input voltage"));
  const int sizes[][2] = {{40, 120}, {20, 60}, {kRows, 80}, {31, 81}, {24, 79}};
  for (int i = 0; i < 300; ++i) {
    vesk.resize(sizes[i % 5][0], sizes[i % 5][1]);
    // Keys typed during the storm count as well.
    if (i == 150) vesk.send("0");
    vesk.pump(1ms);
  }
  vesk.resize(kRows, 80);
  vesk.send("\r");
  ASSERT_TRUE(vesk.wait_for("Regulated output voltage")) << vesk.screen_text();
  // The repaint after the storm may still be on its way when the question shows.
  EXPECT_TRUE(vesk.wait_for("20", 2s)) << vesk.screen_text();
  vesk.send("\x03");
  ASSERT_TRUE(vesk.wait_for("Hit any key to return to system"));
  // Keys typed during the stop's short pause are discarded; wait it out.
  std::this_thread::sleep_for(600ms);
  vesk.send("x");
  EXPECT_EQ(vesk.wait_exit(), std::optional<int>(0));
  vesk.expect_restored();
}

// Any bytes as terminal input, but for Ctrl+C and Ctrl+Z: the program ends, by
// its own choice (a selection 3, a number too large) or by a SIGTERM sent once
// the bytes are used up, and the terminal is restored either way.
TEST_F(TerminalFaults, GarbageInputEndsCleanly) {
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::string bytes;
    // Keys and pieces of sequences, so that screens are passed as well.
    static constexpr std::string_view kPieces[] = {"\r", "1",    "2",     "12",     "-5",    ".5",
                                                   "M",  "\x1b", "\x1b[", "\x1b[A", "\x1bO", "\x7f",
                                                   "\t", "\xc3", "\xa9",  "9e9"};
    for (int i = 0; i < 400; ++i) {
      if (rng() % 2 == 0) {
        const auto b = static_cast<char>(rng() % 256);
        // Ctrl+Z would stop the program and Ctrl+C end it at once: other tests.
        if (b != '\x1a' && b != '\x03') bytes += b;
      } else {
        bytes += kPieces[rng() % std::size(kPieces)];
      }
    }
    VeskOnPty vesk;
    ASSERT_TRUE(vesk.wait_for("Press <ENTER> to continue."));
    vesk.send(bytes);
    std::optional<int> status = vesk.wait_exit(1s);
    if (!status) {
      kill(vesk.pid(), SIGTERM);
      status = vesk.wait_exit();
    }
    ASSERT_TRUE(status.has_value()) << "still running after SIGTERM";
    EXPECT_TRUE(*status == 0 || *status == 255 || *status == 128 + SIGTERM) << *status;
    vesk.expect_restored();
  }
}

// CPU time the process used, in clock ticks.
long cpu_ticks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return utime + stime;
}

// Without job control (the program leads its own session here, as the command
// of a tmux pane or of xterm -e) Ctrl+Z can stop nothing: a paste full of them
// must neither wedge the input nor let Ctrl+\ through as a signal.
TEST_F(TerminalFaults, CtrlZBurstWithoutJobControlChangesNothing) {
  VeskOnPty vesk;
  ASSERT_TRUE(vesk.wait_for("Press <ENTER> to continue."));
  vesk.send("\r1\r");
  ASSERT_TRUE(vesk.wait_for("Input voltage"));
  std::string burst;
  for (int i = 0; i < 200; ++i) burst += std::string("\x1a\x1c") + (i % 50 == 0 ? "1" : "");
  burst += "\x0c";
  ASSERT_TRUE(vesk.send(burst, 5s)) << "the program stopped reading";
  ASSERT_TRUE(vesk.wait_for("Input voltage (in volts)=  1111")) << vesk.screen_text();
  EXPECT_FALSE(vesk.wait_exit(200ms).has_value()) << "a signal got through";
  kill(vesk.pid(), SIGTERM);
  EXPECT_EQ(vesk.wait_exit(), std::optional<int>(128 + SIGTERM));
  vesk.expect_restored();
}

// A terminal that stopped reading (a frozen link) while repaints pile up: a
// terminate signal still ends the program at once, and a terminal left
// non-blocking by an earlier program costs no CPU meanwhile.
TEST_F(TerminalFaults, TerminateWhileTheTerminalDoesNotRead) {
  for (const bool nonblocking : {false, true}) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
      SCOPED_TRACE(std::string(nonblocking ? "non-blocking" : "blocking") + ", signal " + std::to_string(sig));
      VeskOnPty vesk({}, nonblocking);
      ASSERT_TRUE(vesk.wait_for("Press <ENTER> to continue."));
      for (int i = 0; i < 300; ++i) {
        vesk.resize(kRows + i % 2, 80);
        std::this_thread::sleep_for(1ms);
      }
      std::this_thread::sleep_for(200ms);
      const long before = cpu_ticks(vesk.pid());
      std::this_thread::sleep_for(500ms);
      // Half a second is 50 ticks at the usual 100 a second; spinning takes them all.
      EXPECT_LT(cpu_ticks(vesk.pid()) - before, 10);
      kill(vesk.pid(), sig);
      EXPECT_EQ(vesk.wait_exit(2s, false), std::optional<int>(128 + sig));
    }
  }
}

// Every signal whose default is to end the process puts the terminal back: those
// that end the program through its way out with 128 + n, and those after which
// nothing more may run re-raised after the reset. The whole signal range, the
// real-time signals included, as the kernel says which ones end a process.
TEST_F(TerminalFaults, EveryEndingSignalRestoresTheTerminal) {
  const std::vector<int> signals = catchable_ending_signals();
  ASSERT_GT(signals.size(), 40u) << "the real-time signals are missing";
  for (const int sig : signals) {
    SCOPED_TRACE("signal " + std::to_string(sig));
    VeskOnPty vesk;
    ASSERT_TRUE(vesk.wait_for("Press <ENTER> to continue."));
    vesk.send("\r1\r");
    ASSERT_TRUE(vesk.wait_for("Input voltage"));
    kill(vesk.pid(), sig);
    if (sig == SIGPIPE) {
      // Ignored on purpose while the terminal is ours: the program goes on.
      EXPECT_FALSE(vesk.wait_exit(100ms).has_value());
      kill(vesk.pid(), SIGTERM);
      EXPECT_EQ(vesk.wait_exit(), std::optional<int>(128 + SIGTERM));
      vesk.expect_restored();
      continue;
    }
    EXPECT_EQ(vesk.wait_exit(), std::optional<int>(128 + sig));
    vesk.expect_restored();
  }
}

// Memory running out while the screens are up: the program ends with one
// line and status 70, the terminal put back, never by an uncaught exception.
// One allocation is made to fail (a preloaded allocator), at points through
// a session to the schematic; a failure before the screens came up (in the
// command line's parser, which cannot pass it on) must still leave the
// terminal as it was.
TEST_F(TerminalFaults, RunningOutOfMemoryRestoresTheTerminal) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator cannot be replaced";
#else
  int ran_out_on_screen = 0;
  for (int at = 1000; at <= 2000; at += 100) {
    SCOPED_TRACE("allocation " + std::to_string(at));
    PtyOptions o;
    o.rows = kRows;
    o.args = {"--drive-c", VESK_BUILD_DRIVE_C, "--colors=16", "--graphics=cells"};
    o.env = {{"LD_PRELOAD", VESK_FAIL_MALLOC}, {"VESK_FAIL_MALLOC_AT", std::to_string(at)}};
    PtyProgram vesk(kVesk, o);
    for (const char* keys : {"\r", "1\r", "12\r", "5\r", "1\r", "5\r"}) {
      vesk.pump(50ms);
      vesk.send(keys);
    }
    std::optional<int> status = vesk.wait_exit(300ms);
    if (!status) {
      kill(vesk.pid(), SIGTERM);
      status = vesk.wait_exit();
    }
    ASSERT_TRUE(status.has_value());
    vesk.pump(100ms);  // what it wrote last
    vesk.expect_restored();
    const size_t screens = vesk.output().find("\x1b[?1049h");
    if (screens == std::string::npos) continue;
    const size_t message = vesk.output().find("vesk: out of memory\r\n", screens);
    if (message != std::string::npos) {
      ++ran_out_on_screen;
      EXPECT_EQ(*status, 70);
    } else {
      EXPECT_TRUE(*status == 128 + SIGTERM || *status == 0) << *status << vesk.output();
    }
  }
  EXPECT_GT(ran_out_on_screen, 0) << "no allocation failed while the screens were up";
#endif
}

// The reset a crash writes is the one a normal end writes, with the cursor style
// (insert mode changed it) and the kitty pictures: pinned byte for byte.
TEST_F(TerminalFaults, CrashWritesTheSameResetAsANormalEnd) {
  // The pty answers nothing: the modes the program changed go off again.
  const std::string kitty_reset =
      "\x1b[?2026l\x1b[0m\x1b_Ga=d,d=A,q=2\x1b\\\x1b[0 "
      "q\x1b]112\x1b\\\x1b[?1007l\x1b[?2004l\x1b[?1036l\x1b[?25h\x1b[?1049l";
  const std::string cells_reset =
      "\x1b[?2026l\x1b[0m\x1b[0 q\x1b]112\x1b\\\x1b[?1007l\x1b[?2004l\x1b[?1036l\x1b[?25h\x1b[?1049l";
  struct Case {
    const char* graphics;
    int sig;
    const std::string& reset;
  } cases[] = {
      {"--graphics=kitty", SIGSEGV, kitty_reset},  {"--graphics=kitty", SIGABRT, kitty_reset},
      {"--graphics=kitty", SIGTERM, kitty_reset},  {"--graphics=kitty", SIGRTMIN, kitty_reset},
      {"--graphics=cells", SIGRTMAX, cells_reset}, {"--graphics=cells", SIGSEGV, cells_reset},
      {"--graphics=cells", SIGBUS, cells_reset},   {"--graphics=cells", SIGHUP, cells_reset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.graphics) + ", signal " + std::to_string(c.sig));
    VeskOnPty vesk({c.graphics});
    ASSERT_TRUE(vesk.wait_for("Press <ENTER> to continue."));
    vesk.send("\r1\r12\x1b[2~");  // Ins: the block cursor
    ASSERT_TRUE(vesk.wait_for("Input voltage (in volts)=  12"));
    vesk.pump(100ms);
    ASSERT_NE(vesk.output().find("\x1b[1 q"), std::string::npos);
    kill(vesk.pid(), c.sig);
    EXPECT_EQ(vesk.wait_exit(), std::optional<int>(128 + c.sig));
    EXPECT_TRUE(vesk.output().ends_with(c.reset)) << ::testing::PrintToString(
        vesk.output().substr(vesk.output().size() > 120 ? vesk.output().size() - 120 : 0));
  }
}

// Size changes in quick succession, between too narrow and wide enough: the
// screen comes back by itself once it fits, with no key pressed.
TEST_F(TerminalFaults, ResizeStormEndingAtAFittingSizeShowsTheScreen) {
  VeskOnPty vesk;
  ASSERT_TRUE(vesk.wait_for("Press <ENTER> to continue."));
  vesk.send("\r1\r");
  ASSERT_TRUE(vesk.wait_for("Input voltage"));
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (int i = 0; i < 51; ++i) vesk.resize(kRows, i % 2 == 0 ? 60 : 80);
    std::this_thread::sleep_for(std::chrono::microseconds(500 * (round % 10)));
    vesk.resize(kRows, 80);
    for (int i = 0; i < 10; ++i) vesk.pump(20ms);
    ASSERT_EQ(vesk.screen_text().find("please enlarge"), std::string::npos) << vesk.screen_text();
    EXPECT_NE(vesk.screen_text().find("Input voltage"), std::string::npos) << vesk.screen_text();
  }
}

}  // namespace
}  // namespace vesk::testing
