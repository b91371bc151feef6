// compute_design and choose_transistor: the worked designs, the entry limits,
// the transistor thresholds, the table chosen by tolerance, the progress screen
// and the pass that does nothing after a menu request.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "console/screen_text.h"
#include "design/compute.h"
#include "support/design_fixture.h"
#include "support/script_host.h"
#include "support/table_folder.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using testing::TableFolder;

using testing::entered_design;

// The console as the entry screen leaves it: white on blue, its footer on row 25.
Console after_entry_screen() {
  Console con;
  for (int col = 1; col <= kCols; ++col) con.at(25, col) = Cell{'F', 0x4E};
  set_colors(con, 15, 1);
  return con;
}

// ---- worked designs, with the tables that come with the program ----

struct DesignCase {
  const char* what;
  DesignState design;
  float zener_v;
  float series_ohm;
  const char* transistor;
  float standard_ohm;
};

class WorkedDesign : public ::testing::TestWithParam<DesignCase> {};

TEST_P(WorkedDesign, FillsEveryValue) {
  const DesignCase& tc = GetParam();
  Console con = after_entry_screen();
  DesignState design = tc.design;
  compute_design(con, design, VESK_BUILD_DRIVE_C);
  EXPECT_EQ(design.zener_voltage, tc.zener_v);
  EXPECT_EQ(design.series_resistance, tc.series_ohm);
  EXPECT_EQ(design.transistor, tc.transistor);
  EXPECT_EQ(design.standard_resistance, tc.standard_ohm);
}

INSTANTIATE_TEST_SUITE_P(
    Designs, WorkedDesign,
    ::testing::Values(
        // 1 A exactly takes the upper row; E12 holds 120 and 150 around 126.
        DesignCase{"P12_5_10pc", entered_design("P", 12, 5, 1, 10), 5.69999981f, 126, "2N3055", 120},
        DesignCase{"N15_5_empty_tolerance", entered_design("N", -15, -5, 0.1f, 0), 5.69999981f, 186, "2N5087",
                   187},
        DesignCase{"P12_9_5pc", entered_design("P", 12, 9, 0.5f, 5), 9.69999981f, 46.0000038f, "2N3054", 47},
        DesignCase{"P60_1mV", entered_design("P", 60, 0.001f, 2, 1), 0.70099998f, 1185.97998f, "2N3055", 1180},
        // R = 46.9500008 lies at equal 32-bit gaps from 46.4 and 47.5: the lower wins.
        DesignCase{"tie_goes_low", entered_design("P", 4, 0.9525f, 0.5f, 1), 1.65249991f, 46.9500008f, "2N3054",
                   46.4f},
        // The entry limits: a 3 V difference gives the smallest R, -70 V and a tiny
        // output the largest.
        DesignCase{"smallest_R", entered_design("P", 60, 57, 0.5f, 10), 57.7000008f, 45.9999847f, "2N3054", 47},
        DesignCase{"largest_R", entered_design("N", -70, -1e-45f, 7, 5), 0.69999999f, 1386, "2N6107", 1300}),
    [](const ::testing::TestParamInfo<DesignCase>& param_info) { return std::string(param_info.param.what); });

TEST(ComputeDesign, NegativeSignsDoNotMatter) {
  Console con = after_entry_screen();
  DesignState negative = entered_design("N", -15, -5, 0.1f, 0);
  DesignState positive = entered_design("P", 15, 5, 0.1f, 0);
  compute_design(con, negative, VESK_BUILD_DRIVE_C);
  compute_design(con, positive, VESK_BUILD_DRIVE_C);
  EXPECT_EQ(negative.zener_voltage, positive.zener_voltage);
  EXPECT_EQ(negative.series_resistance, positive.series_resistance);
}

// ---- the transistor thresholds ----

struct TransistorCase {
  const char* polarity;
  float load_a;
  const char* want;
};

TEST(ChooseTransistor, AtAndAroundEachThreshold) {
  const TransistorCase cases[] = {
      {"P", 0.0001f, "2N3903"},
      {"P", 0.001f, "2N3903"},
      {"P", std::nextafter(0.001f, 1.0f), "2N3054"},
      {"P", 0.0011f, "2N3054"},
      {"P", 0.999f, "2N3054"},
      {"P", std::nextafter(1.0f, 0.0f), "2N3054"},
      {"P", 1, "2N3055"},
      {"P", 15, "2N3055"},
      {"N", 0.1f, "2N5087"},
      {"N", 0.2f, "2N5087"},
      {"N", std::nextafter(0.2f, 1.0f), "2N6107"},
      {"N", 0.21f, "2N6107"},
      {"N", 7, "2N6107"},
  };
  for (const TransistorCase& tc : cases) {
    DesignState design;
    design.polarity = tc.polarity;
    design.load_current = tc.load_a;
    choose_transistor(design);
    EXPECT_EQ(design.transistor, tc.want) << tc.polarity << " " << tc.load_a;
  }
}

// ---- the table chosen by tolerance ----

TEST(ComputeDesign, ToleranceChoosesTheTable) {
  TableFolder folder;
  // Each table answers with its own value, so the result names the table read.
  folder.write("1RESARY.DAT", {1, 1e9});
  folder.write("5RESARY.DAT", {5, 1e9});
  folder.write("10RESARY.DAT", {10, 1e9});
  const std::pair<float, float> cases[] = {
      {1, 1},     {5, 5}, {10, 10}, {0, 1},  {2, 1},
      {5.5f, 1},  {7, 1}, {100, 1}, {-5, 1}, {std::nextafter(5.0f, 6.0f), 1},
      {-0.0f, 1},
  };
  for (const auto& [tolerance, want] : cases) {
    Console con = after_entry_screen();
    DesignState design = entered_design("P", 12, 5, 1, tolerance);
    compute_design(con, design, folder.drive_c());
    EXPECT_EQ(design.standard_resistance, want) << "tolerance " << tolerance;
  }
}

// ---- the progress screen ----

TEST(ComputeDesign, ProgressScreen) {
  TableFolder folder;
  folder.write_all({120, 150});
  Console con = after_entry_screen();
  for (int col = 1; col <= kCols; ++col) con.at(5, col) = Cell{'x', 0x07};
  DesignState design = entered_design("P", 12, 5, 1, 10);
  compute_design(con, design, folder.drive_c());
  for (int row = 1; row <= 24; ++row) {
    const std::string text =
        row == 12 ? std::string(31, ' ') + "COMPUTING VALUES" + std::string(33, ' ') : std::string(80, ' ');
    EXPECT_EQ(row_utf8(con, row), text) << "row " << row;
    for (int col = 1; col <= kCols; ++col) {
      ASSERT_EQ(con.at(row, col).attr, 0x1F) << "row " << row << " col " << col;
    }
  }
  for (int col = 1; col <= kCols; ++col) ASSERT_EQ(con.at(25, col), (Cell{'F', 0x4E})) << "col " << col;
  EXPECT_EQ(con.fg, 15);
  EXPECT_EQ(con.bg, 1);
  EXPECT_EQ(con.row, 13);
  EXPECT_EQ(con.col, 1);
}

TEST(ComputeDesign, BackToMenuDoesNothing) {
  TableFolder folder;
  fs::remove_all(folder.folder());  // a lookup would stop the run
  Console con = after_entry_screen();
  move_cursor(con, 3, 7);
  const Console before = con;
  DesignState design = entered_design("P", 12, 5, 1, 10);
  design.back_to_menu = true;
  design.zener_voltage = 1;
  design.series_resistance = 2;
  design.transistor = "old";
  design.standard_resistance = 3;
  compute_design(con, design, folder.drive_c());
  EXPECT_EQ(con.cells, before.cells);
  EXPECT_EQ(con.row, 3);
  EXPECT_EQ(con.col, 7);
  EXPECT_EQ(design.zener_voltage, 1);
  EXPECT_EQ(design.series_resistance, 2);
  EXPECT_EQ(design.transistor, "old");
  EXPECT_EQ(design.standard_resistance, 3);
}

// A stop during the lookup shows under the progress message and ends with 255.
TEST(ComputeDesign, LookupStopAfterProgressMessage) {
  TableFolder folder;
  fs::remove_all(folder.folder());
  testing::ScriptHost host({char_key(' ')});
  Console con = after_entry_screen();
  con.host = &host;
  DesignState design = entered_design("P", 12, 5, 1, 10);
  int status = -1;
  try {
    compute_design(con, design, folder.drive_c());
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  EXPECT_EQ(status, 255);
  EXPECT_TRUE(row_utf8(con, 12).find("COMPUTING VALUES") != std::string::npos);
  EXPECT_TRUE(row_utf8(con, 14).starts_with("Path not found in module MOBRAVIK at address ")) << row_utf8(con, 14);
}

}  // namespace
}  // namespace vesk
