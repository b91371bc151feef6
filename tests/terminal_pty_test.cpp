// vesk on a pseudo-terminal of the test's own: the title screen replayed into
// libvterm, the end of the program when the terminal closes, and pixel output
// for a terminal that answers the graphics query as a sixel or kitty terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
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
  const auto pic =
      testing::decode_sixel(out.substr(out.find("\x1bP0;1q") == std::string::npos ? 0 : out.find("\x1bP0;1q")));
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

// vesk in a locale whose character set is not UTF-8 (or told to keep to ASCII):
// what it writes is ASCII only, and replayed it shows the screen's writing, with
// its boxes as DEC line drawing or as ASCII.
std::string run_in_locale(const char* locale, const char* charset_option, const std::string& keys,
                          const std::string& until) {
  testing::PtyOptions options;
  options.rows = kTextRows;
  options.cols = kCols;
  options.args = {"--drive-c", kDriveC, "--graphics=cells"};
  if (charset_option != nullptr) options.args.push_back(charset_option);
  options.env = {{"TERM", "xterm"}, {"LANG", locale}, {"LC_ALL", locale}};
  options.unset = {"LC_CTYPE"};
  testing::PtyProgram vesk(kVesk, options);
  if (!keys.empty() && vesk.wait_output("continue.")) vesk.send(keys);
  if (vesk.wait_output(until)) {
    // The rest of that frame.
    for (int i = 0; i < 4 && vesk.pump(std::chrono::milliseconds(50)); ++i) {
    }
  }
  // What it wrote up to here: the way out leaves the alternate screen.
  std::string out = vesk.output();
  kill(vesk.pid(), SIGTERM);
  vesk.wait_exit();
  return out;
}

TEST(TerminalLocale, NonUtf8LocaleAndAsciiAreLegible) {
  if (!std::filesystem::exists(kVesk)) GTEST_SKIP() << "vesk was not built";
  // The title screen's double box, as each character set draws it.
  struct Box {
    uint8_t cp437;
    char32_t dec;
    char32_t ascii;
  } boxes[] = {{0xCD, U'\u2500', U'='}, {0xBA, U'\u2502', U'|'}, {0xC9, U'\u250C', U'+'},
               {0xBB, U'\u2510', U'+'}, {0xC8, U'\u2514', U'+'}, {0xBC, U'\u2518', U'+'}};
  struct Case {
    const char* locale;
    const char* option;
    bool dec;
  } cases[] = {{"C", nullptr, true}, {"C.UTF-8", "--charset=ascii", false}, {"C", "--charset=ascii", false}};
  const Console title = console_after("");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + (c.option ? c.option : ""));
    const std::string out = run_in_locale(c.locale, c.option, "", "continue.");
    ASSERT_NE(out.find("continue."), std::string::npos);
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](char ch) { return static_cast<uint8_t>(ch) >= 0x80; }), 0)
        << "bytes beyond ASCII";
    EXPECT_EQ(out.find("\x1b(0") != std::string::npos, c.dec);
    testing::VtermScreen vt(kTextRows, kCols);
    vt.feed(out);
    int bad = 0, boxes_seen = 0;
    for (int row = 1; row <= kTextRows; ++row)
      for (int col = 1; col <= kCols; ++col) {
        const uint8_t g = title.at(row, col).glyph;
        const char32_t got = vt.cell(row, col).ch;
        if (g >= 0x20 && g < 0x7F) {
          bad += got != g;
          continue;
        }
        for (const Box& b : boxes)
          if (b.cp437 == g) {
            ++boxes_seen;
            bad += got != (c.dec ? b.dec : b.ascii);
          }
      }
    EXPECT_GT(boxes_seen, 100);
    EXPECT_EQ(bad, 0);
  }
  // The schematic in cells too: ASCII only, and its writing there.
  const std::string out = run_in_locale("C", nullptr, "\r1\r12\r5\r1\r5\r", "2N3055");
  EXPECT_EQ(std::count_if(out.begin(), out.end(), [](char ch) { return static_cast<uint8_t>(ch) >= 0x80; }), 0);
  EXPECT_NE(out.find("2N3055"), std::string::npos);
  // The ohm sign has no ASCII: spelt out, as "130 O" reads as 1300.
  const std::string uncoloured = std::regex_replace(out, std::regex("\x1b\\[[0-9;]*m"), "");
  EXPECT_NE(uncoloured.find("130 ohm"), std::string::npos) << uncoloured.substr(uncoloured.find("130"), 40);
}

// A terminal that cannot place the cursor gets one line saying where to go
// instead, and no escape sequence at all.
TEST(TerminalPty, TerminalWithoutCursorAddressingIsRefused) {
  if (!std::filesystem::exists(kVesk)) GTEST_SKIP() << "vesk was not built";
  for (const char* term : std::initializer_list<const char*>{"dumb", "", nullptr}) {
    SCOPED_TRACE(term == nullptr ? "unset" : term);
    testing::PtyOptions options;
    options.rows = kTextRows;
    options.cols = kCols;
    options.args = {"--drive-c", kDriveC};
    if (term == nullptr) {
      options.unset = {"TERM"};
    } else {
      options.env = {{"TERM", term}};
    }
    testing::PtyProgram vesk(kVesk, options);
    EXPECT_EQ(vesk.wait_exit(std::chrono::seconds(5)), std::optional<int>(1));
    const std::string& out = vesk.output();
    EXPECT_NE(out.find("vesk-headless"), std::string::npos) << out;
    EXPECT_NE(out.find("vesk design"), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  }
}

}  // namespace
}  // namespace vesk
