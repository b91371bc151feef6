// The schematic picture for both polarities: golden pictures, pixel probes,
// the label strips, and the pictures for a skipped pass and an unknown polarity.
// VESK_UPDATE_GOLDEN=1 rewrites the golden PNGs from the current drawing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/png_writer.h"
#include "present/schematic.h"
#include "support/png_file.h"
#include "support/scratch.h"

namespace vesk {
namespace {

constexpr int kWhite = 15;
constexpr int kBlue = 1;
constexpr int kBlack = 0;

Console drawn(const std::string& polarity) {
  Console con;
  DesignState design;
  design.polarity = polarity;
  draw_schematic(con, design);
  return con;
}

std::filesystem::path golden_path(const std::string& name) {
  return std::filesystem::path(VESK_TEST_DIR) / "golden" / (name + ".png");
}

// Compares the surface with a golden PNG; on a mismatch writes <name>.actual.png
// beside it and reports the first differing pixel and how many differ.
void expect_golden_picture(const Console& con, const std::string& name) {
  const auto golden = golden_path(name);
  std::string error;
  const char* update = std::getenv("VESK_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(golden.parent_path());
    ASSERT_TRUE(write_surface_png(con, golden, &error)) << error;
  }
  testing::IndexedImage want;
  const bool have_golden = testing::read_png_indexed(golden, want, &error);
  size_t differing = 0;
  std::string first;
  if (have_golden && want.width_px == kWidthPx && want.height_px == kHeightPx) {
    for (size_t i = 0; i < con.pixels.size(); ++i) {
      if (con.pixels[i] == want.pixels[i]) continue;
      if (differing++ == 0) {
        first = "(" + std::to_string(i % kWidthPx) + ", " + std::to_string(i / kWidthPx) + ") is " +
                std::to_string(con.pixels[i]) + ", golden " + std::to_string(want.pixels[i]);
      }
    }
  }
  if (have_golden && differing == 0 && want.width_px == kWidthPx) return;
  auto actual = golden;
  actual.replace_extension(".actual.png");
  std::string write_error;
  write_surface_png(con, actual, &write_error);
  if (!have_golden) {
    ADD_FAILURE() << "no golden picture " << golden << ": " << error << "; wrote " << actual;
  } else {
    ADD_FAILURE() << name << ": " << differing << " pixels differ, first " << first << "; wrote " << actual;
  }
}

TEST(SchematicTest, PositivePictureMatchesItsGolden) { expect_golden_picture(drawn("P"), "schematic_positive"); }

TEST(SchematicTest, NegativePictureMatchesItsGolden) { expect_golden_picture(drawn("N"), "schematic_negative"); }

TEST(SchematicTest, PixelProbes) {
  struct Probe {
    int x;
    int y;
    int positive;
    int negative;
  };
  // clang-format off
  const Probe probes[] = {
      // Outside the frame, the frame corners, the field, the box and its divider.
      {0, 0, kBlack, kBlack},         {320, 470, kBlack, kBlack},    {1, 18, kWhite, kWhite},
      {638, 463, kWhite, kWhite},     {600, 400, kBlue, kBlue},      {30, 360, kBlack, kBlack},
      {60, 360, kWhite, kWhite},      {0, 479, kBlack, kBlack},      {639, 17, kBlack, kBlack},
      // Terminals: blue centres, white rings touching the rails.
      {178, 117, kBlue, kBlue},       {492, 117, kBlue, kBlue},      {175, 117, kWhite, kWhite},
      {181, 117, kWhite, kWhite},     {489, 117, kWhite, kWhite},
      // Reference branch and emitter arrow, one variant each.
      {261, 151, kWhite, kBlue},      {256, 266, kWhite, kBlue},     {368, 122, kWhite, kBlue},
      {261, 260, kBlue, kWhite},      {256, 180, kBlue, kWhite},     {356, 125, kBlue, kWhite},
      // Shared parts: transistor, C1 and its ground, junctions, base lead.
      {370, 125, kWhite, kWhite},     {350, 125, kBlue, kBlue},      {419, 178, kBlue, kBlue},
      {409, 176, kWhite, kWhite},     {429, 181, kWhite, kWhite},    {415, 251, kWhite, kWhite},
      {258, 230, kWhite, kWhite},     {300, 230, kWhite, kWhite},    {350, 200, kWhite, kWhite},
      {331, 117, kWhite, kWhite},     {256, 119, kWhite, kWhite},
  };
  // clang-format on
  const Console positive = drawn("P");
  const Console negative = drawn("N");
  for (const Probe& p : probes) {
    EXPECT_EQ(positive.pixel(p.x, p.y), p.positive) << "P at " << p.x << "," << p.y;
    EXPECT_EQ(negative.pixel(p.x, p.y), p.negative) << "N at " << p.x << "," << p.y;
  }
  EXPECT_EQ(positive.mode, ScreenMode::Graphics);
  EXPECT_EQ(positive.fg, 15);
}

struct Box {
  int x1, y1, x2, y2;
  bool contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

Box cell_box(int row, int col, int length) {
  return {(col - 1) * kCellWidthPx, (row - 1) * kCellHeightPx, (col - 1 + length) * kCellWidthPx - 1,
          row * kCellHeightPx - 1};
}

TEST(SchematicTest, VariantsDifferOnlyInTheBranchArrowAndLabels) {
  const std::vector<Box> allowed = {
      {240, 116, 272, 357},  // reference branch with its grounds
      {355, 116, 369, 131},  // emitter arrow
      cell_box(6, 18, 6),   cell_box(7, 60, 13), cell_box(11, 28, 3), cell_box(17, 28, 2), cell_box(18, 29, 2),
  };
  const Console positive = drawn("P");
  const Console negative = drawn("N");
  int differing = 0;
  for (int y = 0; y < kHeightPx; ++y) {
    for (int x = 0; x < kWidthPx; ++x) {
      if (positive.pixel(x, y) == negative.pixel(x, y)) continue;
      ++differing;
      bool inside = false;
      for (const Box& b : allowed) inside = inside || b.contains(x, y);
      if (!inside) {
        ADD_FAILURE() << "variants differ at " << x << "," << y;
        return;
      }
    }
  }
  EXPECT_GT(differing, 100);
}

std::string cells_text(const Console& con, int row, int col, int length) {
  std::string out;
  for (int c = col; c < col + length; ++c) out += static_cast<char>(con.at(row, c).glyph);
  return out;
}

struct LabelCase {
  int row;
  int col;
  std::string text;
};

const std::vector<LabelCase> kPositiveLabels = {{11, 29, "R1"},       {17, 28, "D1"},          {6, 18, "dc In"},
                                                {7, 18, "Rectified"}, {7, 60, "dc Regulated"}, {12, 56, "C1"},
                                                {6, 44, "Q1"}};
const std::vector<LabelCase> kNegativeLabels = {{11, 28, "D1"},       {18, 29, "R1"},           {6, 18, "-dc In"},
                                                {7, 18, "Rectified"}, {7, 60, "-dc Regulated"}, {12, 56, "C1"},
                                                {6, 44, "Q1"}};

TEST(SchematicTest, LabelsAreWhiteStripsClearOfTheDrawing) {
  for (const auto& [polarity, labels] : {std::pair{"P", &kPositiveLabels}, std::pair{"N", &kNegativeLabels}}) {
    const Console con = drawn(polarity);
    std::vector<Box> strips;
    for (const LabelCase& l : *labels) strips.push_back(cell_box(l.row, l.col, static_cast<int>(l.text.size())));
    for (size_t i = 0; i < labels->size(); ++i) {
      const LabelCase& l = (*labels)[i];
      EXPECT_EQ(cells_text(con, l.row, l.col, static_cast<int>(l.text.size())), l.text) << polarity;
      const Box& s = strips[i];
      int white = 0;
      for (int y = s.y1; y <= s.y2; ++y) {
        for (int x = s.x1; x <= s.x2; ++x) {
          const int px = con.pixel(x, y);
          EXPECT_TRUE(px == kWhite || px == kBlack) << polarity << " " << l.text << " at " << x << "," << y;
          white += px == kWhite;
        }
      }
      EXPECT_GT(white, 0) << l.text;
      // The ring around the strip is open field: no line runs into the label.
      for (int y = s.y1 - 1; y <= s.y2 + 1; ++y) {
        for (int x = s.x1 - 1; x <= s.x2 + 1; ++x) {
          if (s.contains(x, y)) continue;
          bool in_other = false;
          for (const Box& o : strips) in_other = in_other || o.contains(x, y);
          if (!in_other) {
            EXPECT_EQ(con.pixel(x, y), kBlue) << polarity << " " << l.text << " ring " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(SchematicTest, UnknownPolarityDrawsHeadAndTailOnly) {
  const Console positive = drawn("P");
  for (const char* polarity : {"", "p", "X", "PN"}) {
    const Console other = drawn(polarity);
    // Everything it draws is also in the positive picture, minus the branch,
    // the arrow and the polarity labels.
    for (int y = 0; y < kHeightPx; ++y) {
      for (int x = 0; x < kWidthPx; ++x) {
        if (other.pixel(x, y) == kWhite && positive.pixel(x, y) != kWhite) {
          ADD_FAILURE() << "'" << polarity << "' draws " << x << "," << y;
          return;
        }
      }
    }
    for (auto [x, y] :
         {std::pair{261, 151}, {256, 266}, {368, 122}, {261, 260}, {256, 180}, {356, 125}, {256, 200}}) {
      EXPECT_EQ(other.pixel(x, y), kBlue) << "'" << polarity << "' at " << x << "," << y;
    }
    EXPECT_EQ(cells_text(other, 12, 56, 2), "C1");
    EXPECT_EQ(cells_text(other, 6, 44, 2), "Q1");
    EXPECT_EQ(cells_text(other, 6, 18, 6), "      ");
    EXPECT_EQ(cells_text(other, 7, 60, 13), std::string(13, ' '));
    // Shared parts are all there: junction dots, terminals, C1, the base lead.
    for (auto [x, y] :
         {std::pair{258, 230}, {256, 115}, {421, 117}, {175, 117}, {495, 117}, {419, 200}, {350, 200}}) {
      EXPECT_EQ(other.pixel(x, y), kWhite) << "'" << polarity << "' at " << x << "," << y;
    }
  }
}

TEST(SchematicTest, SkippedPassLeavesScreenAndModeAlone) {
  Console con;
  write_line(con, "MENU");
  const auto cells = con.cells;
  DesignState design;
  design.polarity = "P";
  design.back_to_menu = true;
  draw_schematic(con, design);
  EXPECT_EQ(con.mode, ScreenMode::Text);
  EXPECT_EQ(con.cells, cells);

  Console picture = drawn("N");
  const auto pixels = picture.pixels;
  draw_schematic(picture, design);
  EXPECT_EQ(picture.pixels, pixels);
}

TEST(SchematicTest, PngRoundTripKeepsEveryColourAndIsFourBitIndexed) {
  Console con;
  set_mode(con, ScreenMode::Graphics);
  for (int i = 0; i < kWidthPx * kHeightPx; ++i)
    con.pixels[static_cast<size_t>(i)] = static_cast<uint8_t>((i / 7) % 16);
  const testing::ScratchDir dir;
  const auto file = dir / "roundtrip.png";
  std::string error;
  ASSERT_TRUE(write_surface_png(con, file, &error)) << error;
  testing::IndexedImage back;
  ASSERT_TRUE(testing::read_png_indexed(file, back, &error)) << error;
  EXPECT_EQ(back.width_px, kWidthPx);
  EXPECT_EQ(back.height_px, kHeightPx);
  EXPECT_EQ(back.pixels, con.pixels);
  // IHDR: bit depth 4, colour type 3 (palette).
  std::FILE* f = std::fopen(file.string().c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char header[26] = {};
  ASSERT_EQ(std::fread(header, 1, sizeof header, f), sizeof header);
  std::fclose(f);
  EXPECT_EQ(header[24], 4);
  EXPECT_EQ(header[25], 3);
}

TEST(SchematicTest, PngWriterReportsAnUnwritablePath) {
  Console con;
  std::string error;
  EXPECT_FALSE(write_surface_png(con, "/nonexistent-dir/x.png", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vesk
