// vesk on a pseudo-terminal of the test's own: the title screen replayed into
// libvterm, the end of the program when the terminal closes, and pixel output
// for a terminal that answers the graphics query as a sixel or kitty terminal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "console/cp437.h"
#include "console/graphics.h"
#include "support/pixel_decoders.h"
#include "support/program_snapshot.h"
#include "support/vterm_replay.h"

namespace vesk {
namespace {

using testing::console_after;
const std::string& kVesk = testing::kVeskProgram;
const std::string& kDriveC = testing::kBuildDriveC;

// Starts vesk on a new pseudo-terminal of the given size, outside any
// multiplexer; returns its pid and sets master to the terminal's other end.
pid_t spawn_on_pty(int rows, int cols, bool truecolor, int& master) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    unsetenv("TMUX");
    unsetenv("STY");
    setenv("TERM", "xterm-256color", 1);
    if (truecolor) setenv("COLORTERM", "truecolor", 1);
    execl(kVesk.c_str(), kVesk.c_str(), "--drive-c", kDriveC.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// A terminal of our own on a pty that answers the start-up query as a sixel or
// kitty terminal would, then reads the picture the program sends.
std::string run_on_answering_pty(const std::string& answer, const std::string& picture_start) {
  int master = -1;
  const pid_t pid = spawn_on_pty(40, 100, false, master);
  std::string out;
  bool answered = false, typed = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 50) > 0) {
      char buf[65536];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    if (!answered && out.find("\x1b[c") != std::string::npos) {
      answered = true;
      [[maybe_unused]] ssize_t w = write(master, answer.data(), answer.size());
    }
    if (answered && !typed && out.find("Press <ENTER>") != std::string::npos) {
      typed = true;
      const std::string keys = "\r1\r12\r5\r1\r5\r";
      [[maybe_unused]] ssize_t w = write(master, keys.data(), keys.size());
    }
    // The picture is complete at the string end after its last part (kitty
    // sends parts, the last one marked m=0).
    size_t last = out.find(picture_start);
    if (last != std::string::npos && picture_start[1] == '_') last = out.find("m=0;", last);
    if (last != std::string::npos && out.find("\x1b\\", last) != std::string::npos) break;
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  return out;
}

// The title screen through a pty into libvterm, then selection 3: the emulator
// must show the console's cells, and afterwards the main screen and a cursor.
TEST(TerminalPty, TitleScreenInLibvtermAndRestoredAfterSelection3) {
  if (!std::filesystem::exists(kVesk)) GTEST_SKIP() << "vesk was not built";
  int master = -1;
  const pid_t pid = spawn_on_pty(kTextRows, kCols, true, master);
  testing::VtermScreen vt(kTextRows, kCols);
  std::string out;
  auto read_for = [&](int ms, const std::string& until_text) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      pollfd fd{master, POLLIN, 0};
      if (poll(&fd, 1, 20) <= 0) continue;
      char buf[65536];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return;
      vt.feed(std::string_view(buf, static_cast<size_t>(n)));
      out.append(buf, static_cast<size_t>(n));
      if (!until_text.empty() && out.find(until_text) != std::string::npos) return;
    }
  };
  read_for(5000, "continue.");
  read_for(100, "");
  EXPECT_TRUE(vt.alternate_screen());
  EXPECT_EQ(testing::text_screen_differences(vt, console_after("")), "");
  const std::string keys = "\r3\r";
  [[maybe_unused]] ssize_t w = write(master, keys.data(), keys.size());
  int status = -1;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until) read_for(20, "");
  read_for(50, "");
  close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(vt.alternate_screen());
  EXPECT_TRUE(vt.cursor_visible());
  EXPECT_FALSE(vt.cell(1, 1).reverse);
}

TEST(TerminalPty, ClosedTerminalEndsTheProgram) {
  if (!std::filesystem::exists(kVesk)) GTEST_SKIP() << "vesk was not built";
  int master = -1;
  const pid_t pid = spawn_on_pty(kTextRows, kCols, false, master);
  std::string out;
  const auto shown = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (out.find("continue.") == std::string::npos && std::chrono::steady_clock::now() < shown) {
    pollfd fd{master, POLLIN, 0};
    char buf[65536];
    if (poll(&fd, 1, 20) > 0) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
  }
  close(master);
  int status = -1;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the program kept running after its terminal closed";
  }
  // Ended by itself: the hang-up status, or input ended when the hang-up was ignored.
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_TRUE(WEXITSTATUS(status) == 128 + SIGHUP || WEXITSTATUS(status) == 1) << WEXITSTATUS(status);
}

Console schematic_console() { return console_after("{Enter}1{Enter}12{Enter}5{Enter}1{Enter}5{Enter}"); }

TEST(TerminalPixels, SixelTerminalGetsTheSchematicAsSixels) {
  if (!std::filesystem::exists(kVesk)) GTEST_SKIP() << "vesk was not built";
  const std::string out = run_on_answering_pty("\x1b[?62;4;22c", "\x1bP0;1q");
  const auto pic = testing::decode_sixel(out.substr(out.find("\x1bP0;1q") == std::string::npos ? 0 : out.find("\x1bP0;1q")));
  ASSERT_TRUE(pic.ok) << "no sixel picture arrived";
  ASSERT_EQ(pic.width_px, kWidthPx);
  ASSERT_EQ(pic.height_px, kHeightPx);
  const Console con = schematic_console();
  int bad = 0;
  for (int i = 0; i < kWidthPx * kHeightPx; ++i) {
    const unsigned want = kPalette[con.pixels[static_cast<size_t>(i)]];
    for (int shift : {16, 8, 0})
      if (std::abs(int(pic.rgb[i] >> shift & 0xFF) - int(want >> shift & 0xFF)) > 2) ++bad;
  }
  EXPECT_EQ(bad, 0);
}

TEST(TerminalPixels, KittyTerminalGetsTheExactSchematic) {
  if (!std::filesystem::exists(kVesk)) GTEST_SKIP() << "vesk was not built";
  const std::string out = run_on_answering_pty("\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", "\x1b_Ga=T");
  const auto pic = testing::decode_kitty(out);
  ASSERT_TRUE(pic.ok) << "no kitty picture arrived";
  const Console con = schematic_console();
  ASSERT_EQ(pic.rgb.size(), con.pixels.size());
  int bad = 0;
  for (size_t i = 0; i < con.pixels.size(); ++i) bad += pic.rgb[i] != kPalette[con.pixels[i]];
  EXPECT_EQ(bad, 0);
  // The answers were read as answers: no stray characters typed into the title screen.
  EXPECT_EQ(out.find("i=31;OK", out.find("\x1b[c") + 3), std::string::npos);
}

}  // namespace
}  // namespace vesk
