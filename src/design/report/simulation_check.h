// The simulated operating point set beside the computed design: output voltage
// and transistor dissipation, computed, simulated and their difference.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "design/report/design_report.h"
#include "design/report/spice_output.h"

namespace vesk {

// How far the simulated output may sit from the wanted one in a design that
// regulates: the calculation assumes a 0.7 V base-emitter drop where the models
// give 0.6 to 0.9 V at the currents each part is chosen for, and the zener sits
// within tens of millivolts of its voltage at the 45-55 mA that standard values
// of R1 pass. Further off, the design does not hold its output at full load.
inline constexpr double kOutputToleranceV = 0.3;

struct SimulationCheck {
  double computed_output_v = 0;   // signed as the design's polarity
  double simulated_output_v = 0;
  double computed_dissipation_w = 0;
  double simulated_dissipation_w = 0;  // |Vce x Ic| + |Vbe x Ib|
  double simulated_vce_v = 0;          // magnitude
  double simulated_collector_a = 0;    // magnitude
  double simulated_zener_a = 0;        // magnitude of the reverse current
  bool output_within_tolerance = false;
};

SimulationCheck make_simulation_check(const DesignReport& report, const OperatingPoint& op);
std::string simulation_text(const SimulationCheck& check);
nlohmann::json simulation_json(const SimulationCheck& check);

}  // namespace vesk
