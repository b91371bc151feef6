// Reading what the netlist's print lines leave in ngspice's output. Pure text
// parsing; running the simulator is the host's business.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// The names the netlist prints and this parser looks for.
inline constexpr std::string_view kOperatingPointPrint = "print v(out) v(base) v(in) @q1[ic] @q1[ib] @d1[id]";
inline constexpr std::string_view kSweepVectors = "v(in) v(out) v(base) @q1[ic] @q1[ib] @d1[id]";
inline constexpr std::string_view kLineSweepMark = "vesk-line-sweep";
inline constexpr std::string_view kLoadSweepMark = "vesk-load-sweep";
inline constexpr std::string_view kShortMark = "vesk-short-circuit";
// Each corner's operating point follows a line "vesk-corner NAME"; the load's
// current (what a shorted output carries) is printed as kLoadCurrentPrint in
// the short and in each corner.
inline constexpr std::string_view kCornerMark = "vesk-corner ";
inline constexpr std::string_view kLoadCurrentPrint = "print @rload[i]";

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

// One row of a sweep: the swept value, then the vectors of kSweepVectors.
struct SweepRow {
  double sweep = 0;
  OperatingPoint point;
};

// A corner's point at full load and with the output shorted; the load
// currents are magnitudes, 0 when the run did not print them.
struct CornerPoint {
  std::string name;
  OperatingPoint point;
  double load_a = 0;
  OperatingPoint shorted;
  double shorted_load_a = 0;
};

struct SimulationResult {
  OperatingPoint op;
  std::vector<SweepRow> line;  // input from 0 to the envelope's max, full load
  std::vector<SweepRow> load;  // load resistor from full load to a tenth of it, nominal input
  OperatingPoint shorted;
  double shorted_load_a = 0;  // the shorted output's current, 0 when not printed
  std::vector<CornerPoint> corners;
};

// Needs every value of the print line; nullopt when one is missing or is not a
// finite number.
std::optional<OperatingPoint> parse_operating_point(std::string_view ngspice_output);

// The whole run; nullopt when a part is missing or one of its values is not a
// finite plain decimal number, with `error` (when given) saying what is missing
// ("no operating point", ...).
std::optional<SimulationResult> parse_simulation(std::string_view ngspice_output, std::string* error);

}  // namespace vesk
