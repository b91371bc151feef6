// Comparing the ngspice operating point with the computed figures.
#include "design/report/simulation_check.h"

#include <cmath>

#include "design/report/report_format.h"

namespace vesk {
namespace {

std::string signed_quantity(double value, std::string_view unit) {
  return (value > 0 ? "+" : "") + format_quantity(value, unit);
}

std::string row(std::string_view label, double computed, double simulated,
                std::string_view unit) {
  std::string out = "  ";
  out += label;
  out.append(14 - label.size(), ' ');
  return out + "computed " + format_quantity(computed, unit) + ", simulated " +
         format_quantity(simulated, unit) + ", difference " +
         signed_quantity(simulated - computed, unit) + "\n";
}

}  // namespace

SimulationCheck make_simulation_check(const DesignReport& report, const OperatingPoint& op) {
  SimulationCheck c;
  c.computed_output_v = report.negative ? -report.output_v : report.output_v;
  c.simulated_output_v = op.output_v;
  c.computed_dissipation_w = report.q1.dissipation_w;
  c.simulated_vce_v = std::fabs(op.input_v - op.output_v);
  c.simulated_collector_a = std::fabs(op.collector_current_a);
  const double vbe_v = std::fabs(op.base_v - op.output_v);
  c.simulated_dissipation_w =
      c.simulated_vce_v * c.simulated_collector_a + vbe_v * std::fabs(op.base_current_a);
  c.simulated_zener_a = std::fabs(op.zener_current_a);
  c.output_within_tolerance =
      std::fabs(c.simulated_output_v - c.computed_output_v) <= kOutputToleranceV;
  return c;
}

std::string simulation_text(const SimulationCheck& c) {
  std::string out = "Simulated check (ngspice operating point)\n";
  out += row("output", c.computed_output_v, c.simulated_output_v, "V");
  out += row("Q1 power", c.computed_dissipation_w, c.simulated_dissipation_w, "W");
  out += "  Q1            Vce " + format_quantity(c.simulated_vce_v, "V") + ", Ic " +
         format_quantity(c.simulated_collector_a, "A") + "; zener current " +
         format_quantity(c.simulated_zener_a, "A") + "\n";
  if (!c.output_within_tolerance) {
    out += "  Warning: the simulated output is more than " +
           format_quantity(kOutputToleranceV, "V") +
           " from the wanted one; the design does not hold its output at full load\n";
  }
  return out;
}

nlohmann::json simulation_json(const SimulationCheck& c) {
  return {
      {"computed_output_v", c.computed_output_v},
      {"simulated_output_v", c.simulated_output_v},
      {"output_difference_v", c.simulated_output_v - c.computed_output_v},
      {"computed_dissipation_w", c.computed_dissipation_w},
      {"simulated_dissipation_w", c.simulated_dissipation_w},
      {"dissipation_difference_w", c.simulated_dissipation_w - c.computed_dissipation_w},
      {"simulated_vce_v", c.simulated_vce_v},
      {"simulated_collector_current_a", c.simulated_collector_a},
      {"simulated_zener_current_a", c.simulated_zener_a},
      {"output_within_tolerance", c.output_within_tolerance},
  };
}

}  // namespace vesk
