// Component calculation: the progress message, the zener voltage, the series
// resistance, the pass transistor and the table that supplies the standard value.
// Every stored value is a float; sums and quotients are carried as doubles and
// rounded once when stored.
#include "design/compute.h"

#include <cmath>

#include "design/resistor_table.h"

namespace vesk {
namespace {

constexpr std::string_view kProgressText = "COMPUTING VALUES";
constexpr int kProgressRow = 12;
constexpr int kProgressCol = 32;

constexpr float kBaseEmitterDropV = 0.7f;
// Like every figure of the design, the zener current is taken as a 32-bit value.
constexpr float kZenerCurrentF = static_cast<float>(kZenerCurrentA);
static_assert(kZenerCurrentF == 0.05f);
constexpr float kSmallSignalMaxA = 0.001f;  // positive regulation, lower threshold
constexpr float kPowerMinA = 1.0f;          // positive regulation, upper threshold
constexpr float kNegativeSplitA = 0.2f;     // negative regulation

}  // namespace

void choose_transistor(DesignState& design) {
  const float current_a = design.load_current;
  if (design.polarity == "N") {
    design.transistor = current_a <= kNegativeSplitA ? "2N5087" : "2N6107";
    return;
  }
  if (current_a <= kSmallSignalMaxA) {
    design.transistor = "2N3903";
  } else if (current_a < kPowerMinA) {
    design.transistor = "2N3054";
  } else {
    design.transistor = "2N3055";
  }
}

void compute_design(Console& con, DesignState& design, const std::filesystem::path& drive_c) {
  if (design.back_to_menu) return;

  // The entry screen left white on blue; the message is shown in those colours.
  clear_screen(con);
  move_cursor(con, kProgressRow, kProgressCol);
  write_line(con, kProgressText);

  // Only magnitudes matter: the negative screen stores its voltages below zero.
  const double output_v = std::fabs(static_cast<double>(design.output_voltage));
  const double input_v = std::fabs(static_cast<double>(design.input_voltage));
  design.zener_voltage = round_to_float(output_v + kBaseEmitterDropV);
  design.series_resistance = round_to_float((input_v - design.zener_voltage) / kZenerCurrentF);

  choose_transistor(design);

  const int tolerance = table_tolerance_percent(design.tolerance_percent);
  const std::string_view table = tolerance == 5    ? kTable5Percent
                                 : tolerance == 10 ? kTable10Percent
                                                   : kTable1Percent;
  nearest_standard_value(con, design, drive_c, table);
}

int table_tolerance_percent(float tolerance_percent) {
  if (tolerance_percent == 5.0f) return 5;
  if (tolerance_percent == 10.0f) return 10;
  return 1;
}

}  // namespace vesk
