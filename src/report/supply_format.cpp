#include "report/supply_format.h"

#include "report/report_format.h"

namespace vesk {
namespace {

std::string pp(double v) { return qty(v, "V") + " p-p"; }

std::string rectifier_name(const SupplyFigures& s) {
  const bool tap = s.asked.rectifier == Rectifier::CentreTap;
  const std::string kind = s.asked.diode == DiodeKind::Schottky ? "Schottky" : "silicon";
  return (tap ? "centre tap, two " : "bridge, ") + kind + (tap ? " diodes" : "");
}

}  // namespace

std::string ripple_section(const DesignReport& r) {
  const RippleFigures& p = r.ripple;
  std::string out = "Ripple\n";
  out += report_line("rejection", format_plain(p.rejection_db) + " dB at " + qty(p.frequency_hz, "Hz") + ": R1 " +
                                      qty(r.r1.resistance_ohm, "ohm") + " against the zener's " +
                                      qty(p.zener_ohm, "ohm") + " at its nominal current");
  if (!p.known) return out + report_line("input", "not given (--ripple VPP or --mains)");
  out += report_line("input", pp(p.input_pp_v) + (p.input_pp_max_v > p.input_pp_v
                                                      ? ", up to " + pp(p.input_pp_max_v) + " (low mains, C0 -" +
                                                            format_percent(kCapacitorTolerance) + ")"
                                                      : ""));
  out += report_line(
      "output", pp(p.output_pp_v) + (p.output_pp_max_v > p.output_pp_v ? ", up to " + pp(p.output_pp_max_v) : ""));
  if (p.target_pp_v) {
    const SplitR1& s = p.split_r1;
    std::string cure = "target " + pp(*p.target_pp_v);
    if (!s.needed) {
      cure += ": met without a cure";
    } else if (s.capacitance_f > 0) {
      cure += ": R1 as two " + qty(s.half_ohm, "ohm") + " halves (" + format_rating_w(s.half_rating_w) +
              ") with C2 " + microfarads(s.capacitance_f) + " " + qty(s.voltage_v, "V") +
              " to ground between them: " + pp(s.output_pp_v) + ", " + format_plain(s.rejection_db) + " dB";
    } else {
      cure += ": no split-R1 capacitor up to " + qty(kLargestCapacitorF, "F") + " reaches it";
    }
    out += report_line("split R1", cure);
  }
  return out;
}

std::string supply_section(const DesignReport& r) {
  if (!r.envelope.supply) return "";
  const SupplyFigures& s = *r.envelope.supply;
  const bool tap = s.asked.rectifier == Rectifier::CentreTap;
  std::string out = "Supply: " + qty(s.asked.mains_v, "V") + " " + qty(s.asked.mains_hz, "Hz") + " mains (" +
                    qty(s.mains_low_v, "V") + " to " + qty(s.mains_high_v, "V") + "), " + rectifier_name(s) + "\n";
  out += report_line("F0", "T " + qty(s.fuse_a, "A") + " time-lag in the primary (" +
                               format_plain(kPrimaryFuseFactor) + " x the rated primary " +
                               qty(s.va_rating / s.asked.mains_v, "A") + ")");
  out += report_line("T1", (tap ? "2 x " : "") + qty(s.secondary_vrms, "V") + " secondary, " +
                               format_plain(s.va_rating) + " VA; draws " + qty(s.va, "VA") + " at " +
                               qty(s.secondary_rms_a, "A") + " rms = " + format_plain(s.rms_factor) +
                               " x the DC " + qty(s.dc_current_a, "A") +
                               " (the charging pulses through the winding's source resistance)");
  out += report_line("", "regulation " + format_percent(s.regulation) +
                             (s.regulation_given ? " (given)" : " (typical for the size)") + ": " +
                             qty(s.open_circuit_vrms, "V") + " open circuit, source " + qty(s.source_ohm, "ohm") +
                             (tap ? " per half" : ""));
  const std::string part = s.rectifier != nullptr ? std::string(s.rectifier->part) : "no tabled part";
  out += report_line(tap || s.asked.diode == DiodeKind::Schottky ? "D2.." : "BR1",
                     part + ": needs VRRM " + qty(s.vrrm_v, "V") + ", IF(AV) " + qty(s.if_av_a, "A") + ", peaks " +
                         qty(s.peak_a, "A") + ", switch-on surge up to " + qty(s.surge_a, "A") +
                         (s.rectifier != nullptr ? " (IFSM " + qty(s.rectifier->ifsm_a, "A") + ")" : ""));
  out += report_line("C0",
                     microfarads(s.capacitance_f) + " " +
                         (s.capacitor_voltage_v > 0 ? qty(s.capacitor_voltage_v, "V") : std::string("> 450 V")) +
                         ", ripple current " + qty(s.capacitor_rms_a, "A") + " rms at " + qty(s.ripple_hz, "Hz") +
                         "; ripple " + pp(s.nominal.ripple_pp_v) + " (target " + pp(s.ripple_target_pp_v) + ")");
  out += report_line("reservoir", qty(s.nominal.mean_v, "V") + " mean at nominal mains and full load; trough " +
                                      qty(s.trough_v, "V") + " at low mains with C0 -" +
                                      format_percent(kCapacitorTolerance) + ", peak " + qty(s.peak_v, "V") +
                                      " at high mains, no load");
  out +=
      report_line("hold-up", qty(s.hold_up_s, "s") + " from the nominal trough " + qty(s.nominal.trough_v, "V") +
                                 " down to the dropout " + qty(s.dropout_v, "V"));
  out += report_line("efficiency", format_percent(s.efficiency) + " from the mains to the output (nominal)");
  return out;
}

nlohmann::json ripple_json(const DesignReport& r) {
  const RippleFigures& p = r.ripple;
  nlohmann::json out = {{"frequency_hz", p.frequency_hz},
                        {"rejection_db", p.rejection_db},
                        {"zener_dynamic_ohm", p.zener_ohm},
                        {"input_pp_v", p.known ? nlohmann::json(p.input_pp_v) : nlohmann::json(nullptr)},
                        {"output_pp_v", p.known ? nlohmann::json(p.output_pp_v) : nlohmann::json(nullptr)},
                        {"input_pp_max_v", p.known ? nlohmann::json(p.input_pp_max_v) : nlohmann::json(nullptr)},
                        {"output_pp_max_v", p.known ? nlohmann::json(p.output_pp_max_v) : nlohmann::json(nullptr)},
                        {"target_pp_v", p.target_pp_v ? nlohmann::json(*p.target_pp_v) : nlohmann::json(nullptr)}};
  const SplitR1& s = p.split_r1;
  out["split_r1"] = nullptr;
  if (s.needed) {
    out["split_r1"] = {
        {"half_ohm", s.half_ohm},
        {"half_rating_w", s.half_rating_w},
        {"capacitance_uf", s.capacitance_f > 0 ? nlohmann::json(s.capacitance_f * 1e6) : nlohmann::json(nullptr)},
        {"voltage_v", s.voltage_v},
        {"output_pp_v", s.capacitance_f > 0 ? nlohmann::json(s.output_pp_v) : nlohmann::json(nullptr)},
        {"rejection_db", s.capacitance_f > 0 ? nlohmann::json(s.rejection_db) : nlohmann::json(nullptr)}};
  }
  return out;
}

nlohmann::json supply_json(const SupplyFigures& s, bool negative) {
  nlohmann::json parts = nlohmann::json::array();
  for (const SupplyPart& p : supply_parts(s, negative)) {
    nlohmann::json pins = nlohmann::json::object();
    for (const SupplyPin& pin : p.pins) pins[pin.name] = pin.net;
    parts.push_back({{"reference", p.reference},
                     {"kind", p.kind},
                     {"value", p.value},
                     {"rating", p.rating},
                     {"sheet", p.sheet},
                     {"pins", pins}});
  }
  auto state = [](const ReservoirState& v) {
    return nlohmann::json{{"peak_v", v.peak_v}, {"trough_v", v.trough_v},
                          {"mean_v", v.mean_v}, {"ripple_pp_v", v.ripple_pp_v},
                          {"dc_a", v.dc_a},     {"winding_rms_a", v.winding_rms_a},
                          {"peak_a", v.peak_a}, {"capacitor_rms_a", v.capacitor_rms_a}};
  };
  return {
      {"mains_v", s.asked.mains_v},
      {"mains_hz", s.asked.mains_hz},
      {"mains_min_v", s.mains_low_v},
      {"mains_max_v", s.mains_high_v},
      {"rectifier_form", s.asked.rectifier == Rectifier::CentreTap ? "centre-tap" : "bridge"},
      {"diode", s.asked.diode == DiodeKind::Schottky ? "schottky" : "silicon"},
      {"secondary_vrms", s.secondary_vrms},
      {"secondary_found", s.secondary_found},
      {"open_circuit_vrms", s.open_circuit_vrms},
      {"va", s.va},
      {"va_rating", s.va_rating},
      {"regulation", s.regulation},
      {"regulation_given", s.regulation_given},
      {"source_ohm", s.source_ohm},
      {"secondary_rms_a", s.secondary_rms_a},
      {"rms_factor", s.rms_factor},
      {"primary_rms_a", s.primary_rms_a},
      {"dc_current_a", s.dc_current_a},
      {"rectifier",
       {{"part", s.rectifier != nullptr ? nlohmann::json(s.rectifier->part) : nlohmann::json(nullptr)},
        {"vrrm_v", s.vrrm_v},
        {"if_av_a", s.if_av_a},
        {"surge_a", s.surge_a},
        {"peak_a", s.peak_a}}},
      {"reservoir",
       {{"capacitance_uf", s.capacitance_f * 1e6},
        {"voltage_v", s.capacitor_voltage_v > 0 ? nlohmann::json(s.capacitor_voltage_v) : nlohmann::json(nullptr)},
        {"ripple_current_a", s.capacitor_rms_a},
        {"ripple_pp_v", s.nominal.ripple_pp_v},
        {"ripple_pp_max_v", s.low.ripple_pp_v},
        {"tolerance", kCapacitorTolerance}}},
      {"trough_v", s.trough_v},
      {"peak_v", s.peak_v},
      {"mean_v", s.nominal.mean_v},
      {"fuse_a", s.fuse_a},
      {"hold_up_ms", s.hold_up_s * 1e3},
      {"efficiency", s.efficiency},
      {"nominal", state(s.nominal)},
      {"low_mains", state(s.low)},
      {"no_load_high_mains", state(s.idle)},
      {"parts", parts},
  };
}

}  // namespace vesk
