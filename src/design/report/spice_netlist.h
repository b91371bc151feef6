// The SPICE netlist of a computed design: supply, series resistor, zener,
// filter capacitor, pass transistor and a resistive load drawing the design
// current, with our own models of the zener and of the five transistors, set up
// for an operating-point run in ngspice's batch mode. Pure text, no I/O.
#pragma once

#include <string>

#include "design/design_state.h"

namespace vesk {

inline constexpr double kFilterCapacitanceF = 100e-6;

struct SpiceNetlist {
  std::string text;   // empty when the design cannot be written
  std::string error;  // why not, in one line
};

// Nodes: in (supply), base (zener and R1), out (emitter, C1, load).
SpiceNetlist spice_netlist(const DesignState& design);

}  // namespace vesk
