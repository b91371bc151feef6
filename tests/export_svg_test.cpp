// The SVG drawing of the schematic screen, rendered by rsvg-convert at 640 x 480
// and compared with the screen's own pixels for both polarities. Away from
// slanted lines and circles every pixel outside the characters must be the
// screen's colour exactly; within one pixel of a slanted line or a circle the
// renderer's anti-aliasing may blend the colours that meet there, so there each
// channel must lie between the darkest and lightest of the screen's colours in
// the pixel's 3 x 3 neighbourhood. Character cells are left out (another font).
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "console/screen_text.h"
#include "present/schematic_drawing.h"
#include "present/schematic_svg.h"
#include "support/program_snapshot.h"
#include "support/run_process.h"

namespace vesk {
namespace {

using testing::ScratchDir;

const std::string kRsvg = "/usr/bin/rsvg-convert";

struct Rgb {
  int r, g, b;
};

Rgb palette_rgb(int color) {
  const unsigned v = kPalette[color];
  return {static_cast<int>(v >> 16 & 0xFF), static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v & 0xFF)};
}

bool read_rgb_png(const std::filesystem::path& path, std::vector<uint8_t>& rgb, int& w, int& h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

// Pixels within one pixel of a circle or of a 45-degree move of a path: where
// the screen's pixel steps and the vector shape's anti-aliased edge may differ.
std::vector<bool> slanted_band(const std::string& polarity) {
  std::vector<bool> band(kWidthPx * kHeightPx, false);
  auto mark = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px >= 0 && px < kWidthPx && py >= 0 && py < kHeightPx) band[py * kWidthPx + px] = true;
      }
    }
  };
  const SchematicDrawing d = schematic_drawing(polarity);
  int pen_x = 0, pen_y = 0;
  for (auto ops : {d.head, d.branch, d.tail}) {
    for (const DrawOp& op : ops) {
      if (op.kind == DrawKind::Pen) pen_x = op.x, pen_y = op.y;
      if (op.kind == DrawKind::Circle) {
        for (int y = op.y - op.a - 1; y <= op.y + op.a + 1; ++y) {
          for (int x = op.x - op.a - 1; x <= op.x + op.a + 1; ++x) {
            if (std::fabs(std::hypot(x - op.x, y - op.y) - op.a) <= 1.5) mark(x, y);
          }
        }
      }
      if (op.kind != DrawKind::Path) continue;
      const int n = std::atoi(op.path + 1);
      int dx = 0, dy = 0;
      switch (op.path[0]) {
        case 'U': dy = -1; break;
        case 'D': dy = 1; break;
        case 'L': dx = -1; break;
        case 'R': dx = 1; break;
        case 'E': dx = 1, dy = -1; break;
        case 'F': dx = 1, dy = 1; break;
        case 'G': dx = -1, dy = 1; break;
        case 'H': dx = -1, dy = -1; break;
      }
      for (int k = 0; k <= n; ++k) {
        if (dx != 0 && dy != 0) mark(pen_x + k * dx, pen_y + k * dy);
      }
      pen_x += n * dx, pen_y += n * dy;
    }
  }
  return band;
}

struct Case {
  const char* polarity;
  const char* script;  // up to the component panel's prompt
};

const Case kCases[] = {
    {"P", "{Enter}1{Enter}12{Enter}5{Enter}1{Enter}10{Enter}"},
    {"N", "{Enter}2{Enter}-15{Enter}-5{Enter}0.1{Enter}{Enter}"},
};

class SvgExport : public ::testing::TestWithParam<Case> {};

TEST_P(SvgExport, RenderedDrawingMatchesTheScreenOutsideTheCharacters) {
  if (!std::filesystem::exists(kRsvg)) GTEST_SKIP() << "rsvg-convert is not installed (scripts/deps.sh)";
  const Case& c = GetParam();
  const Console screen = testing::console_after(c.script);
  ASSERT_TRUE(screen.cursor_visible) << "the script must end at the panel's prompt";

  ScratchDir dir;
  { std::ofstream(dir / "s.svg") << schematic_svg(c.polarity, screen); }
  const auto r = testing::run_process(kRsvg, {"-w", "640", "-h", "480", "-b", "#FF00FF", (dir / "s.svg").string(),
                                              "-o", (dir / "s.png").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(read_rgb_png(dir / "s.png", rgb, w, h));
  ASSERT_EQ(w, kWidthPx);
  ASSERT_EQ(h, kHeightPx);

  const std::vector<bool> band = slanted_band(c.polarity);
  int exact_checked = 0, blended = 0, wrong = 0;
  std::string first_wrong;
  for (int y = 0; y < kHeightPx; ++y) {
    for (int x = 0; x < kWidthPx; ++x) {
      const int row = y / kCellHeightPx + 1, col = x / kCellWidthPx + 1;
      const bool cursor_cell = row == screen.row && col == screen.col;
      if (screen.at(row, col).glyph != ' ' || cursor_cell) continue;
      const uint8_t* got = &rgb[(static_cast<size_t>(y) * kWidthPx + x) * 3];
      const Rgb want = palette_rgb(screen.pixel(x, y));
      bool ok = got[0] == want.r && got[1] == want.g && got[2] == want.b;
      if (band[y * kWidthPx + x]) {
        Rgb lo{255, 255, 255}, hi{0, 0, 0};
        for (int ny = std::max(0, y - 1); ny <= std::min(kHeightPx - 1, y + 1); ++ny) {
          for (int nx = std::max(0, x - 1); nx <= std::min(kWidthPx - 1, x + 1); ++nx) {
            const Rgb n = palette_rgb(screen.pixel(nx, ny));
            lo = {std::min(lo.r, n.r), std::min(lo.g, n.g), std::min(lo.b, n.b)};
            hi = {std::max(hi.r, n.r), std::max(hi.g, n.g), std::max(hi.b, n.b)};
          }
        }
        if (!ok) ++blended;
        ok = got[0] >= lo.r && got[0] <= hi.r && got[1] >= lo.g && got[1] <= hi.g && got[2] >= lo.b &&
             got[2] <= hi.b;
      } else {
        ++exact_checked;
      }
      if (!ok && wrong++ == 0) {
        first_wrong = "(" + std::to_string(x) + ", " + std::to_string(y) + ") rendered " + std::to_string(got[0]) +
                      "," + std::to_string(got[1]) + "," + std::to_string(got[2]) + ", screen colour " +
                      std::to_string(screen.pixel(x, y));
      }
    }
  }
  EXPECT_EQ(wrong, 0) << first_wrong;
  // Most of the picture is compared exactly, and the blending stays at edges.
  EXPECT_GT(exact_checked, kWidthPx * kHeightPx * 9 / 10);
  RecordProperty("blended_pixels", blended);
}

// Every character of the screen stands in the drawing at the centre of its cell,
// with the screen's colour; blanks written as text are there too.
TEST_P(SvgExport, TextStandsAtTheCellPositions) {
  const Case& c = GetParam();
  const Console screen = testing::console_after(c.script);
  const std::string svg = schematic_svg(c.polarity, screen);

  std::vector<std::string> rows(kGraphicsRows + 1, std::string(kCols, ' '));
  const std::regex text_re(R"re(<text y="([0-9.]+)" fill="#([0-9A-F]{6})">(.*?)</text>)re");
  const std::regex span_re(R"re(<tspan x="([0-9.]+)">(.*?)</tspan>)re");
  for (std::sregex_iterator t(svg.begin(), svg.end(), text_re), end; t != end; ++t) {
    const int row = static_cast<int>(std::stod((*t)[1]) / kCellHeightPx) + 1;
    const std::string body = (*t)[3];
    for (std::sregex_iterator s(body.begin(), body.end(), span_re); s != end; ++s) {
      const double x = std::stod((*s)[1]);
      ASSERT_EQ(std::fmod(x, kCellWidthPx), kCellWidthPx / 2.0) << "not a cell centre: " << x;
      const int col = static_cast<int>(x / kCellWidthPx) + 1;
      std::string ch = (*s)[2];
      if (ch == "&lt;") ch = "<";
      if (ch == "&gt;") ch = ">";
      if (ch == "&amp;") ch = "&";
      const int cell_fg_color = cell_fg(screen.at(row, col));
      char hex[8];
      std::snprintf(hex, sizeof hex, "%06X", kPalette[cell_fg_color]);
      EXPECT_EQ((*t)[2], std::string(hex)) << "row " << row << " col " << col;
      rows[row].replace(col - 1, 1, ch.size() == 1 ? ch : "?");
      if (ch.size() > 1) rows[row] = rows[row].substr(0, col - 1) + ch + rows[row].substr(col);
    }
  }
  for (int row = 1; row <= kGraphicsRows; ++row) {
    std::string want = row_utf8(screen, row);
    std::string got = rows[row];
    // Compare without trailing blanks; unwritten cells are blank in both.
    want.erase(want.find_last_not_of(' ') + 1);
    got.erase(got.find_last_not_of(' ') + 1);
    EXPECT_EQ(got, want) << "row " << row;
  }
}

// The command's drawing is made from the screen as the panel's prompt shows it,
// the same moment as its PNG: before the line end after Enter scrolls the picture.
TEST_P(SvgExport, CommandDrawsTheScreenAtThePanelPrompt) {
  const Case& c = GetParam();
  ScratchDir dir;
  const std::vector<std::string> answers =
      c.polarity == std::string("P")
          ? std::vector<std::string>{"--positive", "--input", "12",          "--output", "5",
                                     "--current",  "1",       "--tolerance", "10"}
          : std::vector<std::string>{"--negative", "--input", "-15", "--output", "-5", "--current", "0.1"};
  std::vector<std::string> args{"--drive-c", VESK_BUILD_DRIVE_C, "design"};
  args.insert(args.end(), answers.begin(), answers.end());
  args.insert(args.end(), {"--svg", (dir / "c.svg").string()});
  const auto r = testing::run_process(testing::kVeskProgram, args);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string svg = testing::read_whole_file(dir / "c.svg");
  EXPECT_EQ(svg, schematic_svg(c.polarity, testing::console_after(c.script)));
  // The file says it is the screen; the negative one, that its wiring is not the circuit to build.
  EXPECT_NE(svg.find("<desc>The program's schematic screen"), std::string::npos);
  EXPECT_EQ(svg.find("Build the circuit of the KiCad and SPICE exports") != std::string::npos,
            c.polarity == std::string("N"));
}

// The label's text line: the y of the <text> holding "R1" or "D1".
int label_y(const std::string& svg, char letter) {
  const std::regex re(std::string(R"re(<text y="([0-9.]+)"[^>]*>(?:<tspan[^>]*>[^<]*</tspan>)*?<tspan[^>]*>)re") +
                      letter + R"re(</tspan><tspan[^>]*>1</tspan>)re");
  std::smatch m;
  return std::regex_search(svg, m, re) ? static_cast<int>(std::stod(m[1])) : -1;
}

// --svg-wiring circuit draws the negative regulator as the exports wire it:
// R1 above the base node, the zener below; the screen has them the other way
// round. The positive drawing is the same either way.
TEST(SvgWiring, CircuitDrawsTheNegativeRegulatorAsWired) {
  ScratchDir dir;
  std::map<std::string, std::string> svg;
  for (const char* polarity : {"P", "N"}) {
    for (const char* wiring : {"screen", "circuit"}) {
      const std::vector<std::string> answers =
          polarity == std::string("P")
              ? std::vector<std::string>{"--positive", "--input", "12", "--output", "5", "--current", "1"}
              : std::vector<std::string>{"--negative", "--input", "-15", "--output", "-5", "--current", "0.1"};
      std::vector<std::string> args{"--drive-c", VESK_BUILD_DRIVE_C, "design"};
      args.insert(args.end(), answers.begin(), answers.end());
      const std::string file = (dir / (std::string(polarity) + wiring + ".svg")).string();
      args.insert(args.end(), {"--svg", file, "--svg-wiring", wiring});
      const auto r = testing::run_process(testing::kVeskProgram, args);
      ASSERT_EQ(r.status, 0) << r.err;
      svg[std::string(polarity) + wiring] = testing::read_whole_file(file);
    }
  }
  EXPECT_EQ(svg["Pscreen"], svg["Pcircuit"]);
  EXPECT_GT(label_y(svg["Nscreen"], 'R'), label_y(svg["Nscreen"], 'D')) << "the screen: D1 above R1";
  EXPECT_LT(label_y(svg["Ncircuit"], 'R'), label_y(svg["Ncircuit"], 'D')) << "as wired: R1 above D1";
  EXPECT_GT(label_y(svg["Ncircuit"], 'D'), 0);
  EXPECT_NE(svg["Ncircuit"].find("as the circuit is wired in the KiCad and SPICE exports"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Polarities, SvgExport, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.polarity); });

}  // namespace
}  // namespace vesk
