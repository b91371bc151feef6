// The SPICE netlist of a computed design: supply, series resistor, zener,
// filter capacitor, pass transistor and a resistive load drawing the design
// current, with our own models of the zener and of the five transistors, set up
// for an operating-point run in ngspice's batch mode. Pure text, no I/O.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "design/design_state.h"

namespace vesk {

inline constexpr double kFilterCapacitanceF = 100e-6;

struct SpiceNetlist {
  std::string text;   // empty when the design cannot be written
  std::string error;  // why not, in one line
};

// Nodes: in (supply), base (zener and R1), out (emitter, C1, load).
SpiceNetlist spice_netlist(const DesignState& design);

// Writes text to path (the file the user named, replaced if present); false
// with a one-line reason on failure.
bool write_text_file(const std::filesystem::path& path, std::string_view text,
                     std::string& error);

}  // namespace vesk
