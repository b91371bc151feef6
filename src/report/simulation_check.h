// The simulated circuit set beside the computed one: the operating point, the
// line and load regulation and dropout from the sweeps, the worst Q1 power
// over the input range, and the short circuit. A figure that disagrees by more
// than the tolerance is a warning.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "report/design_report.h"
#include "report/spice_output.h"

namespace vesk {

// Computed and simulated voltages agree within this fraction of the computed
// output, and never closer than the floor: the calculation solves the same
// device laws as the simulator, so what is left is ngspice's own convergence
// and the sweep's step.
inline constexpr double kSimulationTolerance = 0.03;
inline constexpr double kSimulationFloorV = 0.01;

// One corner the netlist ran, beside the report's bounds.
struct SimulatedCorner {
  std::string name;    // "hfe_max_hot"
  double input_v = 0;  // magnitudes
  double r1_ohm = 0;
  double zener_v = 0;
  double temperature_c = 0;
  std::string hfe;  // "min" or "max"
  double output_v = 0;
  double q1_w = 0;
  double short_current_a = 0;  // the shorted output's current
  double short_q1_w = 0;
  bool output_within = true;  // inside the computed range (with RS, if fitted)
  bool power_within = true;   // at or under the computed worst case
  bool short_within = true;   // at or under the computed short maximum or limit
};

struct SimulationCheck {
  double computed_output_v = 0;  // signed as the design's polarity
  double simulated_output_v = 0;
  double tolerance_v = 0;
  double computed_dissipation_w = 0;   // nominal input, full load
  double simulated_dissipation_w = 0;  // |Vce x Ic| + |Vbe x Ib|
  double simulated_vce_v = 0;          // magnitude
  double simulated_collector_a = 0;    // magnitude
  double simulated_zener_a = 0;        // magnitude of the reverse current
  double computed_line_change_v = 0;   // output at input max - at input min, full load
  double simulated_line_change_v = 0;
  double computed_load_change_v = 0;  // output at 10 % load - at full load
  double simulated_load_change_v = 0;
  double computed_dropout_v = 0;   // typical
  double simulated_dropout_v = 0;  // lowest swept input with the zener above its knee
  double dropout_tolerance_v = 0;
  double computed_worst_w = 0;   // the report's worst case
  double simulated_worst_w = 0;  // over the input range at full load
  double simulated_short_a = 0;
  double simulated_short_q1_w = 0;
  double simulated_short_r1_w = 0;
  bool output_within_tolerance = false;
  double simulated_short_output_a = 0;  // what the shorted output carries (Q2's share included)
  std::vector<SimulatedCorner> corners;
  std::vector<ReportWarning> warnings;
};

SimulationCheck make_simulation_check(const DesignReport& report, const SimulationResult& sim);
std::string simulation_text(const SimulationCheck& check);
nlohmann::json simulation_json(const SimulationCheck& check);

}  // namespace vesk
