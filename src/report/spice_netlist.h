// The SPICE netlist of a computed design: supply, series resistor, zener,
// filter capacitor, pass transistor and a resistive load drawing the design
// current, with the models of device_model.h, set up for ngspice's batch mode:
// the operating point, a sweep of the input at full load, a sweep of the load
// resistor at the nominal input, and the operating point with the output shorted.
// Pure text, no I/O.
#pragma once

#include <string>

#include <optional>

#include "design/design_state.h"
#include "report/design_report.h"
#include "report/device_model.h"

namespace vesk {

// A number as the netlists write it: six significant digits.
std::string netlist_number(double value);

inline constexpr double kFilterCapacitanceF = 100e-6;
// Steps of each sweep. The load sweep runs the load resistor from full load
// to kLightLoadFactor times its value (a tenth of the load).
inline constexpr int kSweepSteps = 100;
// The least load resistor (|Vout| / I) the netlist is written for: below it
// the shorted load (a hundredth of it) leaves ngspice stepping gmin for
// minutes, so the design is refused with that reason instead.
inline constexpr double kLeastLoadOhm = 0.001;

struct SpiceNetlist {
  std::string text;   // empty when the design cannot be written
  std::string error;  // why not, in one line
};

// The corners the netlist runs after the nominal analyses, each at full load
// and with the output shorted: Q1 as a sheet-minimum part (hFE min, Vbe max)
// cold and as a sheet-maximum part (hFE max with its Early voltage) hot, each
// at both ends of the input, R1 and the zener.
struct SpiceCorner {
  const char* name;
  bool hfe_max;
  bool high_line;  // input max, R1 low; else input min, R1 high
  bool zener_high;
};
// clang-format off
inline constexpr SpiceCorner kSpiceCorners[] = {
    {"hfe_min_cold", false, false, false},     {"hfe_min_cold_high_line", false, true, false},
    {"hfe_max_hot", true, true, true},          {"hfe_max_hot_low_line", true, false, true},
};
// clang-format on

// A corner's input, R1, zener voltage and temperature for a reviewed design.
struct SpiceCornerConditions {
  double input_v = 0;  // magnitude
  double r1_ohm = 0;
  double zener_v = 0;
  double temperature_c = 0;
};
SpiceCornerConditions spice_corner_conditions(const DesignReport& report, const SpiceCorner& corner);

// Nodes: in (supply), base (zener and R1), out (emitter, C1, load); with a
// current limit e (Q1's emitter) and sense (the foldback tap), with a fuse
// supply (V1's side of it). The input sweep runs from 0 to the envelope's
// input max. The zener is the design's unless `zener` names the one to
// simulate (the part bought). With the design's report, the netlist also
// carries the protection stage it designed and runs its corners.
SpiceNetlist spice_netlist(const DesignState& design, const ReportEnvelope& envelope = {},
                           const std::optional<ZenerModel>& zener = std::nullopt,
                           const DesignReport* report = nullptr);

}  // namespace vesk
