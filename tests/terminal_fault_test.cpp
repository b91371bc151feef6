// The terminal program under faults, on a pseudo-terminal of our own: ended by
// SIGTERM, SIGHUP or a hang-up on every kind of screen, put through a storm of
// resizes mid-entry, and fed garbage. Each time it must end promptly with a clear status and
// leave the terminal as it found it: the same settings, the main screen, the
// cursor shown.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/vterm_replay.h"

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

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// vesk on a pseudo-terminal of 80 x 30, the size of the graphics screen's
// cells (smaller, the panel would give way to a size notice); what it writes is replayed into an
// in-memory terminal, so the test sees what a user would.
class PtyProgram {
 public:
  // `extra_args` go after the usual ones; `nonblocking_tty` leaves the terminal
  // O_NONBLOCK as an earlier program may have.
  explicit PtyProgram(std::vector<std::string> extra_args = {}, bool nonblocking_tty = false) {
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      ADD_FAILURE() << "openpty: " << std::strerror(errno);
      return;
    }
    tcgetattr(slave_, &before_);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
      close(master_);
      close(slave_);
      setenv("TERM", "xterm-256color", 1);
      if (nonblocking_tty) fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
      std::vector<std::string> args = {kVesk, "--drive-c", VESK_BUILD_DRIVE_C, "--colors=16"};
      if (extra_args.empty()) extra_args.push_back("--graphics=cells");
      args.insert(args.end(), extra_args.begin(), extra_args.end());
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(kVesk.c_str(), argv.data());
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PtyProgram() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  pid_t pid() const { return pid_; }

  // False when the program took too long to read it all.
  bool send(std::string_view bytes, std::chrono::milliseconds limit = 10s) {
    const auto end = Clock::now() + limit;
    while (!bytes.empty()) {
      if (Clock::now() > end) return false;
      const ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<size_t>(n));
      } else {
        pump(10ms);
      }
    }
    return true;
  }

  // Everything the program wrote so far.
  const std::string& output() const { return out_; }

  // Reads what the program wrote, for up to `limit`.
  void pump(std::chrono::milliseconds limit) {
    if (master_ < 0) return;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(limit.count())) <= 0) return;
    char buf[8192];
    for (ssize_t n; (n = read(master_, buf, sizeof buf)) > 0;) {
      screen_.feed(std::string_view(buf, static_cast<size_t>(n)));
      out_.append(buf, static_cast<size_t>(n));
    }
  }

  std::string screen_text() const {
    std::string text;
    for (int row = 1; row <= kRows; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const char32_t ch = screen_.cell(row, col).ch;
        text += ch < 128 ? static_cast<char>(ch) : '?';
      }
      text += '\n';
    }
    return text;
  }

  bool wait_for(const std::string& text, std::chrono::milliseconds limit = 10s) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (screen_text().find(text) != std::string::npos) return true;
      pump(20ms);
    }
    return false;
  }

  // The exit status (128 + n for a signal that ended it), or nothing when it
  // was still running after `limit`.
  // With `reading` false the terminal reads nothing meanwhile, like a frozen link.
  std::optional<int> wait_exit(std::chrono::milliseconds limit = 10s, bool reading = true) {
    const auto end = Clock::now() + limit;
    while (!status_ && Clock::now() < end) {
      int w = 0;
      if (waitpid(pid_, &w, WNOHANG) == pid_) {
        status_ = WIFEXITED(w) ? WEXITSTATUS(w) : 128 + WTERMSIG(w);
      } else if (reading) {
        pump(10ms);
      } else {
        std::this_thread::sleep_for(10ms);
      }
    }
    pump(0ms);
    return status_;
  }

  void hang_up() {
    close(master_);
    master_ = -1;
  }

  void resize(int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // The terminal as the program leaves it: its settings, the main screen and
  // the cursor shown (the last two as the replayed output says).
  void expect_restored() const {
    termios after{};
    ASSERT_EQ(tcgetattr(slave_, &after), 0);
    EXPECT_TRUE(same_settings(before_, after)) << "terminal settings changed";
    EXPECT_FALSE(screen_.alternate_screen());
    EXPECT_TRUE(screen_.cursor_visible());
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  termios before_{};
  VtermScreen screen_{kRows, 80};
  std::string out_;
  std::optional<int> status_;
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
      PtyProgram vesk;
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
    PtyProgram vesk;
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
  PtyProgram vesk;
  vesk.hang_up();
  const std::optional<int> status = vesk.wait_exit();
  ASSERT_TRUE(status.has_value()) << "still running after the terminal went away";
  EXPECT_TRUE(*status == kHangUpStatus || *status == kInputEndedStatus) << *status;
}

TEST_F(TerminalFaults, ResizeStormMidEntryLosesNoKeyAndRestores) {
  PtyProgram vesk;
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
  EXPECT_NE(vesk.screen_text().find("20"), std::string::npos);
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
    static constexpr std::string_view kPieces[] = {"\r", "1", "2", "12", "-5", ".5", "M", "\x1b", "\x1b[",
                                                     "\x1b[A", "\x1bO", "\x7f", "\t", "\xc3", "\xa9", "9e9"};
    for (int i = 0; i < 400; ++i) {
      if (rng() % 2 == 0) {
        const auto b = static_cast<char>(rng() % 256);
        // Ctrl+Z would stop the program and Ctrl+C end it at once: other tests.
        if (b != '\x1a' && b != '\x03') bytes += b;
      } else {
        bytes += kPieces[rng() % std::size(kPieces)];
      }
    }
    PtyProgram vesk;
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
  PtyProgram vesk;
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
      PtyProgram vesk({}, nonblocking);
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
// nothing more may run re-raised after the reset.
TEST_F(TerminalFaults, EveryEndingSignalRestoresTheTerminal) {
  const int signals[] = {SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,
                         SIGTRAP, SIGSYS,  SIGXCPU, SIGXFSZ, SIGSEGV, SIGABRT,   SIGBUS,  SIGFPE,  SIGILL};
  for (const int sig : signals) {
    SCOPED_TRACE("signal " + std::to_string(sig));
    PtyProgram vesk;
    ASSERT_TRUE(vesk.wait_for("Press <ENTER> to continue."));
    vesk.send("\r1\r");
    ASSERT_TRUE(vesk.wait_for("Input voltage"));
    kill(vesk.pid(), sig);
    EXPECT_EQ(vesk.wait_exit(), std::optional<int>(128 + sig));
    vesk.expect_restored();
  }
}

// The reset a crash writes is the one a normal end writes, with the cursor style
// (insert mode changed it) and the kitty pictures: pinned byte for byte.
TEST_F(TerminalFaults, CrashWritesTheSameResetAsANormalEnd) {
  const std::string kitty_reset = "\x1b[?2026l\x1b[0m\x1b_Ga=d,d=A,q=2\x1b\\\x1b[0 q\x1b[?25h\x1b[?1049l";
  const std::string cells_reset = "\x1b[?2026l\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l";
  struct Case {
    const char* graphics;
    int sig;
    const std::string& reset;
  } cases[] = {
      {"--graphics=kitty", SIGSEGV, kitty_reset}, {"--graphics=kitty", SIGABRT, kitty_reset},
      {"--graphics=kitty", SIGTERM, kitty_reset}, {"--graphics=cells", SIGSEGV, cells_reset},
      {"--graphics=cells", SIGBUS, cells_reset},  {"--graphics=cells", SIGHUP, cells_reset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.graphics) + ", signal " + std::to_string(c.sig));
    PtyProgram vesk({c.graphics});
    ASSERT_TRUE(vesk.wait_for("Press <ENTER> to continue."));
    vesk.send("\r1\r12\x1b[2~");  // Ins: the block cursor
    ASSERT_TRUE(vesk.wait_for("Input voltage (in volts)=  12"));
    vesk.pump(100ms);
    ASSERT_NE(vesk.output().find("\x1b[1 q"), std::string::npos);
    kill(vesk.pid(), c.sig);
    EXPECT_EQ(vesk.wait_exit(), std::optional<int>(128 + c.sig));
    EXPECT_TRUE(vesk.output().ends_with(c.reset)) << ::testing::PrintToString(vesk.output().substr(
        vesk.output().size() > 120 ? vesk.output().size() - 120 : 0));
  }
}

// Size changes in quick succession, between too narrow and wide enough: the
// screen comes back by itself once it fits, with no key pressed.
TEST_F(TerminalFaults, ResizeStormEndingAtAFittingSizeShowsTheScreen) {
  PtyProgram vesk;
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
