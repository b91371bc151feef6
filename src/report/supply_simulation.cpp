#include "report/supply_simulation.h"

#include <cmath>
#include <sstream>

#include "report/report_format.h"
#include "report/supply_netlist.h"

namespace vesk {
namespace {

// The numbers on the line that starts with mark and a space; empty when
// there is none or one is not a finite number.
std::vector<double> marked_numbers(std::string_view output, std::string_view mark) {
  std::istringstream lines{std::string(output)};
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(std::string(mark) + " ", 0) != 0) continue;
    std::istringstream words(line.substr(mark.size()));
    std::vector<double> values;
    for (std::string w; words >> w;) {
      char* stop = nullptr;
      const double v = std::strtod(w.c_str(), &stop);
      if (*stop != '\0' || !std::isfinite(v)) return {};
      values.push_back(v);
    }
    return values;
  }
  return {};
}

std::optional<TranFigures> simulated_tran(std::string_view output, std::string_view mark) {
  const std::vector<double> v = marked_numbers(output, mark);
  if (v.size() != 6) return std::nullopt;
  // Peak and trough as magnitudes: for a negative supply the maximum is the trough.
  TranFigures t;
  t.peak_v = std::max(std::fabs(v[0]), std::fabs(v[1]));
  t.trough_v = std::min(std::fabs(v[0]), std::fabs(v[1]));
  t.output_pp_v = std::fabs(v[2] - v[3]);
  t.secondary_rms_a = v[4];
  t.zener_least_a = std::fabs(v[5]);
  return t;
}

TranFigures computed_tran(const ReservoirState& s, const SupplyFigures& supply, double gain) {
  const double windings = supply.asked.rectifier == Rectifier::CentreTap ? 2 : 1;
  return {s.peak_v, s.trough_v, gain * s.ripple_pp_v, s.winding_rms_a / std::sqrt(windings), 0};
}

bool differs(double computed, double simulated, double tolerance) {
  return std::fabs(computed - simulated) > tolerance * std::fabs(simulated);
}

void compare(RippleCheck& c, const TranComparison& t) {
  const TranFigures& a = t.computed;
  const TranFigures& b = t.simulated;
  auto disagree = [&](const std::string& what, double computed, double simulated, const char* unit) {
    c.warnings.push_back({"SIM_SUPPLY_DIFFERS", Severity::Problem,
                          "Simulation (" + t.condition + "): " + what + " " + qty(simulated, unit) +
                              " against the computed " + qty(computed, unit),
                          "check the supply's figures on the bench"});
  };
  if (differs(a.peak_v - a.trough_v, b.peak_v - b.trough_v, kRippleSimulationTolerance)) {
    disagree("reservoir ripple", a.peak_v - a.trough_v, b.peak_v - b.trough_v, "V");
  }
  if (differs(a.output_pp_v, b.output_pp_v, kRippleSimulationTolerance)) {
    disagree("output ripple", a.output_pp_v, b.output_pp_v, "V");
  }
  if (differs(a.secondary_rms_a, b.secondary_rms_a, kRmsSimulationTolerance)) {
    disagree("secondary current", a.secondary_rms_a, b.secondary_rms_a, "A");
  }
  if (b.trough_v < c.dropout_v) {
    c.warnings.push_back({"SIM_TROUGH", Severity::Danger,
                          "Simulation (" + t.condition + "): the reservoir falls to " + qty(b.trough_v, "V") +
                              ", below the regulator's dropout of " + qty(c.dropout_v, "V") +
                              ": the output dips at every trough",
                          "a larger reservoir capacitor or a higher secondary"});
  }
}

std::string tran_line(const TranComparison& t) {
  const TranFigures& a = t.computed;
  const TranFigures& b = t.simulated;
  std::string out = "  " + t.condition + "\n";
  out += report_line("  reservoir", qty(a.trough_v, "V") + " to " + qty(a.peak_v, "V") + " computed, " +
                                        qty(b.trough_v, "V") + " to " + qty(b.peak_v, "V") + " simulated");
  out += report_line("  output",
                     qty(a.output_pp_v, "V") + " p-p computed, " + qty(b.output_pp_v, "V") + " p-p simulated");
  out += report_line("  secondary", qty(a.secondary_rms_a, "A") + " rms computed, " + qty(b.secondary_rms_a, "A") +
                                        " rms simulated; zener at least " + qty(b.zener_least_a, "A"));
  return out;
}

nlohmann::json tran_json(const TranComparison& t) {
  auto figures = [](const TranFigures& f) {
    return nlohmann::json{{"peak_v", f.peak_v},
                          {"trough_v", f.trough_v},
                          {"ripple_pp_v", f.peak_v - f.trough_v},
                          {"output_pp_v", f.output_pp_v},
                          {"secondary_rms_a", f.secondary_rms_a}};
  };
  nlohmann::json sim = figures(t.simulated);
  sim["zener_least_a"] = t.simulated.zener_least_a;
  return {{"condition", t.condition}, {"computed", figures(t.computed)}, {"simulated", sim}};
}

}  // namespace

std::optional<RippleCheck> make_ripple_check(const DesignReport& r, std::string_view output) {
  const std::vector<double> ac = marked_numbers(output, kRippleAcMark);
  if (ac.size() != 1 || ac[0] <= 0 || !r.analysed) return std::nullopt;
  RippleCheck c;
  c.frequency_hz = r.ripple.frequency_hz;
  c.computed_rejection_db = r.ripple.rejection_db;
  c.simulated_rejection_db = -20 * std::log10(ac[0]);
  c.dropout_v = r.output.dropout_v;
  if (std::fabs(c.computed_rejection_db - c.simulated_rejection_db) > kRejectionSimulationToleranceDb) {
    c.warnings.push_back({"SIM_REJECTION_DIFFERS", Severity::Problem,
                          "Simulation: ripple rejection " + format_plain(c.simulated_rejection_db) + " dB at " +
                              qty(c.frequency_hz, "Hz") + " against the computed " +
                              format_plain(c.computed_rejection_db) + " dB",
                          "measure the output ripple on the bench"});
  }
  if (!r.envelope.supply) return c;
  const SupplyFigures& s = *r.envelope.supply;
  const double gain = std::pow(10.0, -c.computed_rejection_db / 20);
  const std::optional<TranFigures> nominal = simulated_tran(output, kSupplyNominalMark);
  const std::optional<TranFigures> low = simulated_tran(output, kSupplyLowMark);
  if (nominal) c.nominal = TranComparison{"nominal mains", computed_tran(s.nominal, s, gain), *nominal};
  if (low) {
    c.low = TranComparison{"low mains, C0 -" + format_percent(kCapacitorTolerance), computed_tran(s.low, s, gain),
                           *low};
  }
  if (c.nominal) compare(c, *c.nominal);
  if (c.low) compare(c, *c.low);
  return c;
}

std::string ripple_check_text(const RippleCheck& c) {
  std::string out = "Ripple simulated (ngspice: .ac at " + qty(c.frequency_hz, "Hz") +
                    (c.nominal ? ", .tran of the whole supply" : "") + ")\n";
  out += report_line("rejection", format_plain(c.computed_rejection_db) + " dB computed, " +
                                      format_plain(c.simulated_rejection_db) + " dB simulated");
  if (c.nominal) out += tran_line(*c.nominal);
  if (c.low)
    out += tran_line(*c.low) + report_line("dropout", qty(c.dropout_v, "V") + " (the report's, worst case)");
  return out;
}

nlohmann::json ripple_check_json(const RippleCheck& c) {
  nlohmann::json out = {{"frequency_hz", c.frequency_hz},
                        {"computed_rejection_db", c.computed_rejection_db},
                        {"simulated_rejection_db", c.simulated_rejection_db},
                        {"dropout_v", c.dropout_v}};
  if (c.nominal) out["nominal"] = tran_json(*c.nominal);
  if (c.low) out["low_mains"] = tran_json(*c.low);
  return out;
}

}  // namespace vesk
