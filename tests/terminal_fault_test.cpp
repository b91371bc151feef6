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
#include <optional>
#include <random>
#include <string>
#include <thread>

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
  PtyProgram() {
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
      execl(kVesk.c_str(), kVesk.c_str(), "--drive-c", VESK_BUILD_DRIVE_C, "--graphics=cells", "--colors=16",
            static_cast<char*>(nullptr));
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

  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<size_t>(n));
      } else {
        pump(10ms);
      }
    }
  }

  // Reads what the program wrote, for up to `limit`.
  void pump(std::chrono::milliseconds limit) {
    if (master_ < 0) return;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(limit.count())) <= 0) return;
    char buf[8192];
    for (ssize_t n; (n = read(master_, buf, sizeof buf)) > 0;) screen_.feed(std::string_view(buf, static_cast<size_t>(n)));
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
  std::optional<int> wait_exit(std::chrono::milliseconds limit = 10s) {
    const auto end = Clock::now() + limit;
    while (!status_ && Clock::now() < end) {
      int w = 0;
      if (waitpid(pid_, &w, WNOHANG) == pid_) {
        status_ = WIFEXITED(w) ? WEXITSTATUS(w) : 128 + WTERMSIG(w);
      } else {
        pump(10ms);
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

}  // namespace
}  // namespace vesk::testing
