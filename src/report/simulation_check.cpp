// Comparing ngspice's results with the computed figures.
#include "report/simulation_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/report_format.h"
#include "report/spice_netlist.h"

namespace vesk {
namespace {

std::string signed_quantity(double value, std::string_view unit) {
  return (value > 0 ? "+" : "") + qty(value, unit);
}

std::string row(std::string_view label, double computed, double simulated, std::string_view unit) {
  return report_line(label, "computed " + qty(computed, unit) + ", simulated " + qty(simulated, unit) +
                                ", difference " + signed_quantity(simulated - computed, unit));
}

double q1_power(const OperatingPoint& p) {
  return std::fabs((p.input_v - p.output_v) * p.collector_current_a) +
         std::fabs((p.base_v - p.output_v) * p.base_current_a);
}

// The output at a swept value, interpolated between rows (magnitudes).
double output_at(const std::vector<SweepRow>& rows, double sweep) {
  for (size_t i = 1; i < rows.size(); ++i) {
    const double a = std::fabs(rows[i - 1].sweep);
    const double b = std::fabs(rows[i].sweep);
    if (sweep > b && i + 1 < rows.size()) continue;
    const double t = b > a ? (sweep - a) / (b - a) : 0;
    const double va = std::fabs(rows[i - 1].point.output_v);
    const double vb = std::fabs(rows[i].point.output_v);
    return va + t * (vb - va);
  }
  return std::fabs(rows.back().point.output_v);
}

// The corners against the report's bounds: the output range, Q1's worst case,
// and the short's maximum (the limit's, with a stage fitted).
void corner_checks(const DesignReport& report, const SimulationResult& sim, SimulationCheck& c) {
  const ProtectionFigures& p = report.protection;
  const bool sensed = p.kind == Protection::Limit || p.kind == Protection::Foldback;
  const double min_v = sensed ? p.output_min_v : report.output.min_v;
  const double max_v = sensed ? p.output_max_v : report.output.max_v;
  const double short_max = sensed ? p.limit_current_a : report.short_circuit.current_max_a;
  const double tol_v = std::max(kSimulationTolerance * report.output_v, kSimulationFloorV);
  for (const CornerPoint& point : sim.corners) {
    const SpiceCorner* corner = nullptr;
    for (const SpiceCorner& k : kSpiceCorners) {
      if (point.name == k.name) corner = &k;
    }
    if (corner == nullptr) continue;
    const SpiceCornerConditions at = spice_corner_conditions(report, *corner);
    SimulatedCorner s{point.name, at.input_v,       at.r1_ohm,
                      at.zener_v, at.temperature_c, corner->hfe_max ? "max" : "min"};
    s.output_v = std::fabs(point.point.output_v);
    s.q1_w = q1_power(point.point);
    s.short_current_a =
        point.shorted_load_a > 0 ? point.shorted_load_a : std::fabs(point.shorted.collector_current_a);
    s.short_q1_w = q1_power(point.shorted);
    s.output_within = s.output_v >= min_v - tol_v && s.output_v <= max_v + tol_v;
    s.power_within = s.q1_w <= report.q1.dissipation_w * (1 + kSimulationTolerance) + 1e-9;
    s.short_within = s.short_current_a <= short_max * (1 + kSimulationTolerance);
    c.corners.push_back(s);
  }
  // The nominal short counts too: a stage that does not limit shows there first.
  const double nominal_short =
      sim.shorted_load_a > 0 ? sim.shorted_load_a : std::fabs(sim.shorted.collector_current_a);
  std::string worst_name = "nominal";
  double worst_short = nominal_short;
  for (const SimulatedCorner& s : c.corners) {
    if (s.short_current_a > worst_short) {
      worst_short = s.short_current_a;
      worst_name = s.name;
    }
  }
  if (worst_short > short_max * (1 + kSimulationTolerance)) {
    if (sensed) {
      c.warnings.push_back({"SIM_LIMIT", Severity::Danger,
                            "Simulation: the shorted output carries " + qty(worst_short, "A") + " (" + worst_name +
                                "), above the limit of " + qty(short_max, "A") +
                                " the report states: the stage does not limit where it says",
                            "check the limit stage's wiring and RS before trusting the short-circuit figures"});
    } else {
      c.warnings.push_back({"SIM_SHORT", Severity::Problem,
                            "Simulation: the shorted output carries " + qty(worst_short, "A") + " (" + worst_name +
                                "), above the computed maximum of " + qty(short_max, "A"),
                            "take the simulated figure for the short"});
    }
  }
  std::vector<std::string> outside;
  for (const SimulatedCorner& s : c.corners) {
    if (!s.output_within) outside.push_back(s.name + " " + qty(s.output_v, "V"));
  }
  if (!outside.empty()) {
    std::string names;
    for (size_t i = 0; i < outside.size(); ++i) names += (i ? ", " : "") + outside[i];
    c.warnings.push_back({"SIM_CORNER", Severity::Problem,
                          "Simulation: the output at the corners " + names + " lies outside the computed " +
                              qty(min_v, "V") + " to " + qty(max_v, "V"),
                          "take the wider of the two ranges"});
  }
  for (const SimulatedCorner& s : c.corners) {
    c.simulated_worst_w = std::max(c.simulated_worst_w, s.q1_w);
  }
}

}  // namespace

SimulationCheck make_simulation_check(const DesignReport& report, const SimulationResult& sim) {
  SimulationCheck c;
  const double sign = report.negative ? -1 : 1;
  const OutputFigures& o = report.output;
  const EnvelopeFigures& e = report.envelope;
  const OperatingPoint& op = sim.op;
  // With a sense resistor the emitter's voltage divides across RS and the
  // load, and the output falls by a further I x RS as the load rises.
  const ProtectionFigures& p = report.protection;
  const bool sensed = p.kind == Protection::Limit || p.kind == Protection::Foldback;
  const double load_ohm = report.output_v / report.load_a;
  const double divide = sensed ? load_ohm / (load_ohm + p.sense_ohm) : 1;
  c.computed_output_v = sign * o.nominal.output_v * divide;
  c.simulated_output_v = op.output_v;
  c.tolerance_v = std::max(kSimulationTolerance * o.nominal.output_v, kSimulationFloorV);
  c.computed_dissipation_w = o.nominal.q1_w;
  c.simulated_vce_v = std::fabs(op.input_v - op.output_v);
  c.simulated_collector_a = std::fabs(op.collector_current_a);
  c.simulated_dissipation_w = q1_power(op);
  c.simulated_zener_a = std::fabs(op.zener_current_a);
  c.output_within_tolerance = std::fabs(c.simulated_output_v - c.computed_output_v) <= c.tolerance_v;

  c.computed_line_change_v = o.line_regulation * o.nominal.output_v;
  c.simulated_line_change_v = output_at(sim.line, e.input_max_v) - output_at(sim.line, e.input_min_v);
  const double light_ohm = kLightLoadFactor * load_ohm;
  c.computed_load_change_v =
      (o.load_regulation + 1) * o.nominal.output_v * (sensed ? light_ohm / (light_ohm + p.sense_ohm) : 1) -
      o.nominal.output_v * divide;
  c.simulated_load_change_v = output_at(sim.load, kLightLoadFactor * load_ohm) - output_at(sim.load, load_ohm);

  // Dropout: scanning down from the top, the last input with the zener above its knee.
  // With RS the load draws less at the same emitter voltage, and so does the
  // base: R1 drops that much less at the knee.
  const double typical_base_a = report.load_a / (model_hfe(*report.q1.rating, report.load_a) + 1);
  c.computed_dropout_v = o.dropout_typical_v - report.r1.resistance_ohm * typical_base_a * (1 - divide);
  c.simulated_dropout_v = 0;
  // The zener's current from R1's drop less the base current: in a sweep
  // ngspice's own @d1[id] can lag behind the converged node voltages.
  const double r1_ohm = report.r1.resistance_ohm;
  auto zener_a = [r1_ohm](const SweepRow& row) {
    return std::fabs(row.point.input_v - row.point.base_v) / r1_ohm - std::fabs(row.point.base_current_a);
  };
  const SweepRow& top = sim.line.back();
  const bool above_sweep = zener_a(top) < kZenerKneeCurrentA;
  const double step = std::fabs(sim.line[1].sweep - sim.line[0].sweep);
  double bracket_v = step;
  if (above_sweep) c.simulated_dropout_v = std::fabs(top.sweep);
  for (size_t i = sim.line.size(); !above_sweep && i-- > 1;) {
    const SweepRow& hi = sim.line[i];
    const SweepRow& lo = sim.line[i - 1];
    if (zener_a(lo) >= kZenerKneeCurrentA) continue;
    const double ih = zener_a(hi);
    const double il = zener_a(lo);
    const double t = ih > il ? (kZenerKneeCurrentA - il) / (ih - il) : 1;
    c.simulated_dropout_v = std::fabs(lo.sweep) + t * (std::fabs(hi.sweep) - std::fabs(lo.sweep));
    bracket_v = std::fabs(hi.sweep) - std::fabs(lo.sweep);
    break;
  }
  // The crossing is interpolated between two rows (further apart where a row
  // was skipped), so it is only known to within their distance.
  c.dropout_tolerance_v = std::max(kSimulationTolerance * c.computed_dropout_v, bracket_v);

  c.computed_worst_w = report.q1.dissipation_w;
  c.simulated_worst_w = c.simulated_dissipation_w;
  for (const SweepRow& r : sim.line) {
    const double vin = std::fabs(r.sweep);
    if (vin >= e.input_min_v - step && vin <= e.input_max_v + step) {
      c.simulated_worst_w = std::max(c.simulated_worst_w, q1_power(r.point));
    }
  }
  c.simulated_short_a = std::fabs(sim.shorted.collector_current_a);
  c.simulated_short_q1_w = q1_power(sim.shorted);
  c.simulated_short_r1_w = (sim.shorted.input_v - sim.shorted.base_v) *
                           (sim.shorted.input_v - sim.shorted.base_v) / report.r1.resistance_ohm;

  c.simulated_short_output_a = sim.shorted_load_a > 0 ? sim.shorted_load_a : c.simulated_short_a;
  corner_checks(report, sim, c);

  // Each figure that strays, with both values, for the one warning line.
  std::vector<std::string> off;
  auto stray = [&](const char* what, double computed, double simulated, double tolerance) {
    if (std::fabs(simulated - computed) <= tolerance) return;
    off.push_back(std::string(what) + " (computed " + qty(computed, "V") + ", simulated " + qty(simulated, "V") +
                  ")");
  };
  stray("the output", c.computed_output_v, c.simulated_output_v, c.tolerance_v);
  stray("the line change", c.computed_line_change_v, c.simulated_line_change_v, c.tolerance_v);
  stray("the load change", c.computed_load_change_v, c.simulated_load_change_v, c.tolerance_v);
  // Beyond the sweep both only say "not within the input range".
  const bool both_above = above_sweep && c.computed_dropout_v >= std::fabs(top.sweep) - step;
  if (!both_above) stray("the dropout", c.computed_dropout_v, c.simulated_dropout_v, c.dropout_tolerance_v);
  if (!off.empty()) {
    std::string what;
    for (size_t i = 0; i < off.size(); ++i) what += (i ? (i + 1 == off.size() ? " and " : ", ") : "") + off[i];
    c.warnings.push_back({"SIM_MISMATCH", Severity::Problem,
                          "Simulation: " + what + " disagree" + (off.size() == 1 ? "s" : "") +
                              " with the calculation beyond the tolerance",
                          "check the netlist by hand before trusting either"});
  }
  if (c.simulated_worst_w > c.computed_worst_w * (1 + kSimulationTolerance)) {
    c.warnings.push_back({"SIM_POWER", Severity::Danger,
                          "Simulation: Q1 dissipates " + qty(c.simulated_worst_w, "W") +
                              " over the input range and the corners, above the computed worst case of " +
                              qty(c.computed_worst_w, "W"),
                          "rate the heat sink for the simulated figure"});
  }
  return c;
}

std::string simulation_text(const SimulationCheck& c) {
  std::string out =
      "Simulated check (ngspice: operating point, input and load sweeps, short circuit;"
      " tolerance " +
      qty(c.tolerance_v, "V") + ")\n";
  out += row("output", c.computed_output_v, c.simulated_output_v, "V");
  out += row("Q1 power", c.computed_dissipation_w, c.simulated_dissipation_w, "W");
  out += row("line change", c.computed_line_change_v, c.simulated_line_change_v, "V");
  out += row("load change", c.computed_load_change_v, c.simulated_load_change_v, "V");
  out += row("dropout", c.computed_dropout_v, c.simulated_dropout_v, "V");
  out += row("worst Q1", c.computed_worst_w, c.simulated_worst_w, "W");
  out += "  short circuit simulated " + qty(c.simulated_short_a, "A") + ", Q1 " +
         qty(c.simulated_short_q1_w, "W") + ", R1 " + qty(c.simulated_short_r1_w, "W") + "\n";
  out += "  Q1            Vce " + qty(c.simulated_vce_v, "V") + ", Ic " + qty(c.simulated_collector_a, "A") +
         "; zener current " + qty(c.simulated_zener_a, "A") + "\n";
  if (!c.corners.empty()) {
    out +=
        "  corners (Q1 as a sheet-minimum part cold and a sheet-maximum part hot, with the Early effect "
        "and temperature terms):\n";
    char line[200];
    std::snprintf(line, sizeof line, "    %-24s %-9s %-10s %-9s %-7s %-9s %-9s %s\n", "corner", "input", "R1",
                  "zener", "temp", "output", "Q1", "shorted");
    out += line;
    for (const SimulatedCorner& k : c.corners) {
      std::snprintf(line, sizeof line, "    %-24s %-9s %-10s %-9s %-7s %-9s %-9s %s%s\n", k.name.c_str(),
                    qty(k.input_v, "V").c_str(), qty(k.r1_ohm, "ohm").c_str(), qty(k.zener_v, "V").c_str(),
                    qty(k.temperature_c, "C").c_str(), qty(k.output_v, "V").c_str(), qty(k.q1_w, "W").c_str(),
                    qty(k.short_current_a, "A").c_str(),
                    k.output_within && k.power_within && k.short_within ? "" : "  outside the report's bounds");
      out += line;
    }
  }
  if (c.warnings.empty()) out += "  The simulation agrees with the calculation.\n";
  for (const ReportWarning& w : c.warnings) out += "  Warning: " + w.text + "\n";
  return out;
}

nlohmann::json simulation_json(const SimulationCheck& c) {
  nlohmann::json warnings = nlohmann::json::array();
  for (const ReportWarning& w : c.warnings) {
    warnings.push_back(
        {{"code", w.code}, {"severity", severity_name(w.severity)}, {"text", w.text}, {"cure", w.cure}});
  }
  nlohmann::json corners = nlohmann::json::array();
  for (const SimulatedCorner& k : c.corners) {
    corners.push_back({{"name", k.name},
                       {"conditions",
                        {{"input_v", k.input_v},
                         {"r1_ohm", k.r1_ohm},
                         {"zener_v", k.zener_v},
                         {"temperature_c", k.temperature_c},
                         {"hfe", k.hfe}}},
                       {"output_v", k.output_v},
                       {"q1_w", k.q1_w},
                       {"short_current_a", k.short_current_a},
                       {"short_q1_w", k.short_q1_w},
                       {"output_within", k.output_within},
                       {"power_within", k.power_within},
                       {"short_within", k.short_within}});
  }
  return {
      {"computed_output_v", c.computed_output_v},
      {"simulated_output_v", c.simulated_output_v},
      {"output_difference_v", c.simulated_output_v - c.computed_output_v},
      {"tolerance_v", c.tolerance_v},
      {"computed_dissipation_w", c.computed_dissipation_w},
      {"simulated_dissipation_w", c.simulated_dissipation_w},
      {"dissipation_difference_w", c.simulated_dissipation_w - c.computed_dissipation_w},
      {"simulated_vce_v", c.simulated_vce_v},
      {"simulated_collector_current_a", c.simulated_collector_a},
      {"simulated_zener_current_a", c.simulated_zener_a},
      {"output_within_tolerance", c.output_within_tolerance},
      {"computed_line_change_v", c.computed_line_change_v},
      {"simulated_line_change_v", c.simulated_line_change_v},
      {"computed_load_change_v", c.computed_load_change_v},
      {"simulated_load_change_v", c.simulated_load_change_v},
      {"computed_dropout_v", c.computed_dropout_v},
      {"simulated_dropout_v", c.simulated_dropout_v},
      {"computed_worst_dissipation_w", c.computed_worst_w},
      {"simulated_worst_dissipation_w", c.simulated_worst_w},
      {"simulated_short_current_a", c.simulated_short_a},
      {"simulated_short_transistor_w", c.simulated_short_q1_w},
      {"simulated_short_resistor_w", c.simulated_short_r1_w},
      {"simulated_short_output_a", c.simulated_short_output_a},
      {"corners", std::move(corners)},
      {"warnings", std::move(warnings)},
  };
}

}  // namespace vesk
