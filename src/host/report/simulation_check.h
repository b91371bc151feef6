// The simulated operating point set beside the computed design: output voltage
// and transistor dissipation, computed, simulated and their difference.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "host/report/design_report.h"
#include "host/report/ngspice_run.h"

namespace vesk {

struct SimulationCheck {
  double computed_output_v = 0;   // signed as the design's polarity
  double simulated_output_v = 0;
  double computed_dissipation_w = 0;
  double simulated_dissipation_w = 0;  // |Vce x Ic| + |Vbe x Ib|
  double simulated_vce_v = 0;          // magnitude
  double simulated_collector_a = 0;    // magnitude
  double simulated_zener_a = 0;        // magnitude of the reverse current
};

SimulationCheck make_simulation_check(const DesignReport& report, const OperatingPoint& op);
std::string simulation_text(const SimulationCheck& check);
nlohmann::json simulation_json(const SimulationCheck& check);

}  // namespace vesk
