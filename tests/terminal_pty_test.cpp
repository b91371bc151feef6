// vesk on a pseudo-terminal of the test's own: the title screen replayed into
// libvterm, the end of the program when the terminal closes, and pixel output
// for a terminal that answers the graphics query as a sixel or kitty terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "console/cp437.h"
#include "console/graphics.h"
#include "support/pixel_decoders.h"
#include "support/program_snapshot.h"
#include "support/pty_program.h"

namespace vesk {
namespace {

using testing::console_after;
const std::string& kVesk = testing::kVeskProgram;
const std::string& kDriveC = testing::kBuildDriveC;

// vesk on a pseudo-terminal of the given size, with the build's tables.
testing::PtyOptions vesk_on(int rows, int cols, bool truecolor = false) {
  testing::PtyOptions o;
  o.rows = rows;
  o.cols = cols;
  o.args = {"--drive-c", kDriveC};
  if (truecolor) o.env = {{"COLORTERM", "truecolor"}};
  return o;
}

// A terminal of our own on a pty that answers the start-up query as a sixel or
// kitty terminal would, then reads the picture the program sends.
std::string run_on_answering_pty(const std::string& answer, const std::string& picture_start) {
  testing::PtyProgram vesk(kVesk, vesk_on(40, 100));
  if (!vesk.wait_output("\x1b[c")) return vesk.output();
  vesk.send(answer);
  if (!vesk.wait_output("Press <ENTER>")) return vesk.output();
  vesk.send("\r1\r12\r5\r1\r5\r");
  // The picture is complete at the string end after its last part (kitty
  // sends parts, the last one marked m=0).
  if (vesk.wait_output(picture_start)) {
    size_t last = vesk.output().find(picture_start);
    if (picture_start[1] == '_' && vesk.wait_output("m=0;", std::chrono::seconds(10), last)) {
      last = vesk.output().find("m=0;", last);
    }
    vesk.wait_output("\x1b\\", std::chrono::seconds(10), last);
  }
  return vesk.output();
}

// The title screen through a pty into libvterm, then selection 3: the emulator
// must show the console's cells, and afterwards the main screen and a cursor.
TEST(TerminalPty, TitleScreenInLibvtermAndRestoredAfterSelection3) {
  if (!std::filesystem::exists(kVesk)) GTEST_SKIP() << "vesk was not built";
  testing::PtyProgram vesk(kVesk, vesk_on(kTextRows, kCols, true));
  ASSERT_TRUE(vesk.wait_output("continue."));
  vesk.pump(std::chrono::milliseconds(100));
  EXPECT_TRUE(vesk.screen().alternate_screen());
  EXPECT_EQ(testing::text_screen_differences(vesk.screen(), console_after("")), "");
  vesk.send("\r3\r");
  EXPECT_EQ(vesk.wait_exit(std::chrono::seconds(5)), std::optional<int>(0));
  vesk.expect_restored();
  EXPECT_FALSE(vesk.screen().cell(1, 1).reverse);
}

TEST(TerminalPty, ClosedTerminalEndsTheProgram) {
  if (!std::filesystem::exists(kVesk)) GTEST_SKIP() << "vesk was not built";
  testing::PtyProgram vesk(kVesk, vesk_on(kTextRows, kCols));
  vesk.wait_output("continue.", std::chrono::seconds(5));
  vesk.hang_up();
  const std::optional<int> status = vesk.wait_exit(std::chrono::seconds(5));
  ASSERT_TRUE(status.has_value()) << "the program kept running after its terminal closed";
  // Ended by itself: the hang-up status, or input ended when the hang-up was ignored.
  EXPECT_TRUE(*status == 128 + SIGHUP || *status == 1) << *status;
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
