// Reading what the netlist's print line leaves in ngspice's output. Pure text
// parsing; running the simulator is the host's business.
#pragma once

#include <optional>
#include <string_view>

namespace vesk {

// Node voltages and device currents as ngspice reports them, signs included:
// for a PNP design the voltages and currents come out negative.
struct OperatingPoint {
  double output_v = 0;
  double base_v = 0;
  double input_v = 0;
  double collector_current_a = 0;
  double base_current_a = 0;
  double zener_current_a = 0;
};

// Needs every value of the print line; nullopt when one is missing.
std::optional<OperatingPoint> parse_operating_point(std::string_view ngspice_output);

}  // namespace vesk
