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

inline constexpr double kFilterCapacitanceF = 100e-6;
// Steps of each sweep. The load sweep runs the load resistor from full load
// to kLightLoadFactor times its value (a tenth of the load).
inline constexpr int kSweepSteps = 100;

struct SpiceNetlist {
  std::string text;   // empty when the design cannot be written
  std::string error;  // why not, in one line
};

// Nodes: in (supply), base (zener and R1), out (emitter, C1, load). The input
// sweep runs from 0 to the envelope's input max. The zener is the design's
// unless `zener` names the one to simulate (the part bought).
SpiceNetlist spice_netlist(const DesignState& design, const ReportEnvelope& envelope = {},
                           const std::optional<ZenerModel>& zener = std::nullopt);

}  // namespace vesk
