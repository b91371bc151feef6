// The report's text and JSON forms. Text is plain ASCII so that it survives any
// terminal and any pipe; JSON carries the same figures in SI units.
#include "report/report_format.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "report/supply_format.h"

namespace vesk {
namespace {

struct Prefix {
  double scale;
  const char* name;
};
constexpr std::array<Prefix, 7> kPrefixes{
    {{1e6, "M"}, {1e3, "k"}, {1, ""}, {1e-3, "m"}, {1e-6, "u"}, {1e-9, "n"}, {1e-12, "p"}}};

// Zero, a subnormal and a value near the largest double all come back as
// numbers: the scaling is done in long double, and a value that cannot be
// rounded within double's range is kept as it is. Minus zero reads as zero.

// A junction past this many times Tj max (in C) reads as words: the figure
// itself only says that nothing holds it.
constexpr double kRunawayFactor = 2;

double round_to_3_digits(double value) {
  if (value == 0) return 0;
  if (!std::isfinite(value)) return value;
  const long double magnitude = std::floor(std::log10(std::fabs(static_cast<long double>(value))));
  const long double factor = std::pow(10.0L, 2 - magnitude);
  const double rounded = static_cast<double>(std::round(value * factor) / factor);
  return std::isfinite(rounded) && rounded != 0 ? rounded : value;
}

// A figure that is no number at all reads as "n/a" wherever a number stands.
constexpr const char* kNoFigure = "n/a";

std::string rating_advice(double rating_w, double margin, double derating = 1, double ambient_c = 0) {
  if (rating_w == 0) return "more than any standard rating at " + format_percent(margin);
  return "use a " + format_rating_w(rating_w) + " part or larger (at most " + format_percent(margin) +
         " of its rating" +
         (derating < 1 ? ", derated to " + format_percent(derating) + " at " + qty(ambient_c, "C")
                       : std::string()) +
         ")";
}

nlohmann::json rating_or_null(double rating_w) {
  return rating_w == 0 ? nlohmann::json(nullptr) : nlohmann::json(rating_w);
}

std::string envelope_text(const DesignReport& r) {
  const EnvelopeFigures& e = r.envelope;
  return "Envelope: input " + qty(e.input_min_v, "V") + " to " + qty(e.input_max_v, "V") + ", ambient " +
         qty(e.ambient_c, "C") + ", R1 +-" + format_percent(e.r_tolerance) + ", zener +-" +
         format_percent(kZenerTolerance) + "; resistors and zeners at most " + format_percent(e.power_margin) +
         " of their rating, Vce at most " + format_percent(kVoltageMargin) + " of Vceo, Ic at most " +
         format_percent(kCurrentMargin) + " of Ic max, junction " + format_plain(kJunctionMarginC) +
         " C below Tj max\n";
}

std::string transistor_section(const DesignReport& r) {
  const TransistorFigures& q1 = r.q1;
  std::string out = "Q1 " + r.transistor;
  if (q1.rating == nullptr) return out + " (no ratings known)\n";
  const TransistorRating& t = *q1.rating;
  out += std::string(" (") + (t.pnp ? "PNP" : "NPN") + ", " + std::string(t.package) +
         "; ratings: " + std::string(t.source) + ")\n";
  if (!r.analysed) return out;
  out += report_line("dissipation", qty(q1.dissipation_w, "W") + " worst case (" + q1.dissipation_corner.text() +
                                        "); " + qty(q1.nominal_dissipation_w, "W") +
                                        " = (|Vin| - |Vout|) x I load as typed; Ptot " + qty(t.ptot_case_w, "W") +
                                        " at 25 C case");
  out += report_line("collector", qty(q1.collector_current_a, "A") + "; Ic max " + qty(t.ic_max_a, "A"));
  // A design that never regulates in its envelope has no "in regulation".
  const bool regulates = r.output.dropout_v <= r.envelope.input_max_v;
  out +=
      report_line("Vce", qty(q1.vce_v, "V") + (regulates ? " worst in regulation, " : " worst at full load, ") +
                             qty(q1.vce_shorted_v, "V") + " with the output shorted; Vceo " + qty(t.vceo_v, "V"));
  out += report_line("hFE min", format_plain(q1.hfe_min) + " at " + qty(q1.collector_current_a, "A") + " (sheet" +
                                    (q1.hfe_outside_sheet ? ", outside its points" : "") +
                                    (t.hfe_confirmed ? "" : ", not confirmed") + "); typical " +
                                    format_plain(model_hfe(t, q1.collector_current_a)) + " (model)");
  out += report_line("base current", qty(q1.base_current_a, "A") + " = I load / (hFE min + 1); R1 supplies " +
                                         qty(r.r1.current_a, "A") + " nominal");
  out += report_line("Vbe", qty(q1.vbe_typical_v, "V") + " typical (model), " + qty(q1.vbe_max_v, "V") + " worst" +
                                (q1.vbe_from_sheet ? " (sheet's Vbe(on) max)" : " (model: no sheet figure)") +
                                "; VEBO " + qty(t.vebo_v, "V"));
  return out;
}

std::string thermal_section(const DesignReport& r) {
  const ThermalFigures& th = r.thermal;
  const TransistorRating& t = *r.q1.rating;
  std::string out = "Thermal (Q1 at " + qty(th.power_w, "W") + ")\n";
  out += report_line("free air", "junction " + qty(th.junction_free_air_c, "C") + " = " + qty(th.ambient_c, "C") +
                                     " + P x RthJA " + qty(t.theta_ja_c_per_w, "C/W") +
                                     (t.theta_ja_estimated ? " (estimated)" : "") + "; design limit " +
                                     qty(th.junction_design_c, "C") + " (Tj max " + qty(t.tj_max_c, "C") + " - " +
                                     format_plain(kJunctionMarginC) + " C)");
  std::string sink;
  if (!th.needs_heat_sink) {
    sink = "none needed";
  } else if (!t.heat_sink_mountable) {
    sink = "a " + std::string(t.package) + " part cannot be heat-sunk: over its rating";
  } else if (th.impossible) {
    sink = "no heat sink can do this: (Tj design - Ta) / P - RthJC - RthCS <= 0";
  } else {
    sink = qty(*th.theta_sa_c_per_w, "C/W") + " or less = (Tj design - Ta) / P - RthJC " +
           qty(t.theta_jc_c_per_w, "C/W") + " - RthCS " + qty(r.envelope.theta_cs_c_per_w, "C/W");
  }
  if (th.sized_for_short_w > 0) sink += "; sized for the lasting limited short, " + qty(th.sized_for_short_w, "W");
  out += report_line("heat sink", sink);
  return out;
}

std::string short_heading(const DesignReport& r) {
  switch (r.protection.kind) {
    case Protection::None: return "Short circuit (output shorted, nothing limits the current)\n";
    case Protection::External: return "Short circuit (output shorted; an external limit is stated, not checked)\n";
    case Protection::Fuse: return "Short circuit (output shorted; the fuse protects the wiring and R1, not Q1)\n";
    case Protection::Limit:
    case Protection::Foldback: break;
  }
  return "Short circuit without the current limit (output shorted)\n";
}

std::string short_section(const DesignReport& r) {
  const ShortCircuitFigures& s = r.short_circuit;
  const TransistorRating& t = *r.q1.rating;
  std::string out = short_heading(r);
  out += report_line("current",
                     qty(s.current_min_a, "A") + " (hFE min, input min, R1 high) to " + qty(s.current_max_a, "A") +
                         " (hFE max at a hot junction, input max, R1 low); Ic max " + qty(t.ic_max_a, "A"));
  out += report_line("Q1", qty(s.transistor_w, "W") + " = input max x current max; Ptot " +
                               qty(t.ptot_case_w, "W") + " at 25 C case");
  out += report_line("R1", qty(s.resistor_w, "W") + " = (input max - 0.7 V)^2 / R1 low; advised " +
                               (r.r1.rating_w > 0 ? format_rating_w(r.r1.rating_w) : std::string("no rating")));
  return out;
}

std::string protection_section(const DesignReport& r) {
  const ProtectionFigures& p = r.protection;
  const TransistorRating& t = *r.q1.rating;
  std::string out = "Protection: " + std::string(protection_name(p.kind)) + "\n";
  const bool stage = p.kind == Protection::Limit || p.kind == Protection::Foldback;
  if (stage) {
    out +=
        report_line("stage", "RS " + qty(p.sense_ohm, "ohm") + " (" + format_rating_w(p.sense_rating_w) + ", " +
                                 qty(p.sense_w, "W") + " shorted) from Q1's emitter to the output; Q2 " +
                                 p.sense_transistor + " (TO-92) collector at Q1's base, emitter at the output" +
                                 (p.foldback_fitted ? ", base at the divider R2 " + qty(p.divider_top_ohm, "ohm") +
                                                          " / R3 " + qty(p.divider_bottom_ohm, "ohm")
                                                    : std::string(", base at Q1's emitter")));
    out += report_line("limit", "starts at " + qty(p.onset_a, "A") + " (hot); the shorted output carries " +
                                    qty(p.limit_current_min_a, "A") + " (hot, input min) to " +
                                    qty(p.limit_current_a, "A") + " (cold, input max) = Vbe2 / RS + R1's " +
                                    qty(p.q2_current_a, "A") + " through Q2");
    if (p.foldback_fitted) {
      out += report_line("foldback", "knee " + qty(p.knee_a, "A") + " at full output; shorted, Q1 carries " +
                                         qty(p.foldback_short_a, "A"));
    }
    out += report_line("output", "drops " + qty(p.output_drop_v, "V") + " = I load x RS at full load; range " +
                                     qty(p.output_min_v, "V") + " to " + qty(p.output_max_v, "V") + " with RS");
    out += report_line("Q1 shorted", qty(p.q1_short_w, "W") + " in a lasting short; its cooling carries " +
                                         qty(p.cooling_carries_w, "W") + "; " + "its junction would " +
                                         junction_words(p.q1_short_junction_c, t) +
                                         (p.q1_short_survives ? "" : ": destroyed"));
    out +=
        report_line("Q2 shorted", qty(p.q2_w, "W") + " at " + qty(p.q2_current_a, "A") + "; Ptot " +
                                      qty(p.q2_rating_w, "W") + " at the ambient" + (p.q2_over ? ": over" : ""));
    out += report_line("R1 shorted",
                       qty(p.r1_short_w, "W") + "; advised " +
                           (r.r1.rating_w > 0 ? format_rating_w(r.r1.rating_w) : std::string("no rating")));
    if (p.cannot_work) {
      out += report_line("cannot work", "the load is below " + format_plain(kLimitLoadPerR1Current) +
                                            " x R1's current: R1 feeds the short through Q2");
    }
  }
  if (p.kind == Protection::Fuse || p.kind == Protection::None) {
    out += report_line("fuse", p.fuse_a > 0 ? qty(p.fuse_a, "A") + " time-lag: the high-line input current " +
                                                  qty(p.input_current_max_a, "A") + " is " +
                                                  format_percent(p.fuse_load) + " of it; a short draws " +
                                                  format_plain(p.fuse_short_ratio) + " x its rating or more"
                                            : std::string("none small enough"));
  }
  if (p.kind == Protection::None) {
    out += report_line("limit", "--protect limit would fit RS " + qty(p.sense_ohm, "ohm") + " and a " +
                                    p.sense_transistor + ", the short then carrying up to " +
                                    qty(p.limit_current_a, "A") +
                                    (p.cannot_work ? " (it cannot work at this load)" : ""));
  }
  return out;
}

std::string zener_section(const DesignReport& r) {
  const ZenerFigures& z = r.d1;
  std::string out = "D1 zener " + qty(z.voltage_v, "V") + "\n";
  if (!r.analysed) return out;
  out += report_line("current", qty(z.current_max_a, "A") + " max (" + z.current_max_corner.text() + "), " +
                                    qty(z.current_min_a, "A") + " min (" + z.current_min_corner.text() +
                                    "); knee " + qty(z.knee_a, "A"));
  out += report_line("dissipation",
                     qty(z.dissipation_w, "W") + " worst case, " + qty(z.nominal_dissipation_w, "W") +
                         " at the nominal input with no load; " +
                         rating_advice(z.rating_w, r.envelope.power_margin,
                                       zener_derating(z.rating_w, r.envelope.ambient_c), r.envelope.ambient_c));
  std::string standard;
  for (size_t i = 0; i < z.choices.size(); ++i) {
    const ZenerChoice& c = z.choices[i];
    if (i) standard += "; ";
    standard += qty(c.voltage_v, "V") + " gives " + qty(c.output_v, "V") + " (" + qty(c.output_low_v, "V") +
                " to " + qty(c.output_high_v, "V") + ")";
  }
  out += report_line("standard", standard + " at " + qty(r.load_a, "A"));
  if (z.recommended >= 0) {
    const ZenerChoice& c = z.choices[static_cast<size_t>(z.recommended)];
    out += report_line("buy", (c.part.empty() ? "a " + qty(c.voltage_v, "V") + " zener"
                                              : c.part + " (" + qty(c.voltage_v, "V") + ")") +
                                  (z.rating_w > 0 ? ", " + format_rating_w(z.rating_w) : std::string()));
  }
  return out;
}

std::string resistor_section(const DesignReport& r) {
  std::string out = "R1 " + qty(r.r1.resistance_ohm, "ohm") + "\n";
  if (!r.analysed) return out;
  out += report_line("current", qty(r.r1.current_a, "A") + " = (|Vin| - Vz) / R1 nominal");
  out +=
      report_line("dissipation", qty(r.r1.dissipation_w, "W") + " nominal, " + qty(r.r1.worst_w, "W") +
                                     " worst (input max, R1 low, Vz low); " +
                                     rating_advice(r.r1.rating_w, r.envelope.power_margin,
                                                   resistor_derating(r.envelope.ambient_c), r.envelope.ambient_c));
  return out;
}

std::string output_section(const DesignReport& r) {
  const OutputFigures& o = r.output;
  std::string out = "Output\n";
  out += report_line("expected", qty(o.nominal.output_v, "V") +
                                     " at full load and nominal input (typical); wanted " + qty(o.wanted_v, "V"));
  out += report_line("range", qty(o.min_v, "V") + " (" + o.min_corner.text() + ") to " + qty(o.max_v, "V") + " (" +
                                  o.max_corner.text() + ")");
  out += report_line("no load", "about " + qty(o.no_load_v, "V") + " at most (" + o.no_load_corner.text() + ")");
  const ZenerFigures& z = r.d1;
  out += report_line("zener drift", (o.zener_drift_v >= 0 ? "+" : "") + qty(o.zener_drift_v, "V") + " from " +
                                        qty(z.cold_c, "C") + " to " + qty(z.hot_c, "C") + " (TC " +
                                        (z.tc_per_c >= 0 ? "+" : "") + format_percent(z.tc_per_c) + "/K" +
                                        (z.tc_estimated ? ", estimated" : "") + "), in the range above");
  // A dropout above the envelope's input is no voltage to aim for: it says
  // only that the design never regulates at full load.
  if (o.dropout_v > r.envelope.input_max_v) {
    out += report_line("dropout", "does not regulate at full load in this envelope (worst case)" +
                                      (o.dropout_typical_v > r.envelope.input_max_v
                                           ? std::string(", nor typically")
                                           : "; typically down to " + qty(o.dropout_typical_v, "V") + " in"));
  } else {
    out += report_line("dropout", "regulates down to " + qty(o.dropout_v, "V") + " in (worst case), " +
                                      qty(o.dropout_typical_v, "V") + " typical");
  }
  out += report_line("load reg.", format_percent(o.load_regulation) + " from 10 % to full load (typical)");
  out +=
      report_line("line reg.", format_percent(o.line_regulation) + " over the input range at full load (typical)");
  out += report_line("efficiency", format_percent(o.efficiency) + " nominal, " +
                                       format_percent(o.efficiency_high_line) + " at input max");
  return out;
}
}  // namespace

std::string format_quantity(double value, std::string_view unit) {
  std::string text;
  if (!std::isfinite(value)) {
    text = std::string(kNoFigure) + " ";
  } else if (unit == "C" || unit == "C/W") {
    // Temperatures and thermal resistances read best without prefixes, and
    // from 1000 on as whole numbers rather than "2.02e+03" (up to where the
    // digits would no longer fit).
    const double rounded = round_to_3_digits(value);
    const bool whole = std::fabs(rounded) >= 1000 && std::fabs(rounded) < 1e15;
    char digits[32];
    std::snprintf(digits, sizeof digits, whole ? "%.0f " : "%.3g ", rounded);
    text = digits;
  } else if (value == 0) {
    text = "0 ";
  } else {
    const double rounded = round_to_3_digits(value);
    Prefix prefix = kPrefixes.back();
    for (const Prefix& p : kPrefixes) {
      if (std::fabs(rounded) >= p.scale) {
        prefix = p;
        break;
      }
    }
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.3g ", rounded / prefix.scale);
    text = std::string(digits) + prefix.name;
  }
  return text + std::string(unit);
}

std::string report_line(std::string_view label, const std::string& text) {
  std::string out = "  ";
  out += label;
  out.append(label.size() < 14 ? 14 - label.size() : 1, ' ');
  return out + text + "\n";
}

std::string format_plain(double value) {
  if (!std::isfinite(value)) return kNoFigure;
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value == 0 ? 0.0 : value);
  return text;
}

std::string format_percent(double fraction) {
  const double percent = fraction * 100;
  if (!std::isfinite(percent)) return std::string(kNoFigure) + " %";
  char text[32];
  std::snprintf(text, sizeof text, "%.3g %%", percent == 0 ? 0.0 : percent);
  return text;
}

std::string junction_words(double junction_c, const TransistorRating& t) {
  if (junction_c > kRunawayFactor * t.tj_max_c) return "run far above its Tj max of " + qty(t.tj_max_c, "C");
  return "reach " + qty(junction_c, "C");
}

std::string format_rating_w(double rating_w) {
  if (rating_w == 0.125) return "1/8 W";
  if (rating_w == 0.25) return "1/4 W";
  if (rating_w == 0.5) return "1/2 W";
  char text[32];
  std::snprintf(text, sizeof text, "%g W", rating_w);
  return text;
}

std::string_view severity_name(Severity severity) {
  switch (severity) {
    case Severity::Danger: return "danger";
    case Severity::Problem: return "problem";
    case Severity::Advice: return "advice";
  }
  return "advice";
}

std::string verdict_text(const DesignReport& r) {
  const size_t count = warning_count(r);
  std::string out = count == 0 ? "Verdict: no problem found over the envelope.\n"
                               : "Verdict: " + std::to_string(count) + (count == 1 ? " problem" : " problems") +
                                     ", most serious first\n";
  for (const ReportWarning& w : r.warnings) {
    out += "  [" + std::string(severity_name(w.severity)) + "] " + w.text + "\n";
    if (!w.cure.empty()) out += "      cure: " + w.cure + "\n";
  }
  return out;
}

std::string report_text(const DesignReport& r) {
  const double sign = r.negative ? -1 : 1;
  std::string out = std::string("Design report: ") + (r.negative ? "negative" : "positive") + " regulator, " +
                    format_quantity(sign * r.input_v, "V") + " in, " + format_quantity(sign * r.output_v, "V") +
                    " out, " + format_quantity(r.load_a, "A") + " load\n";
  out += envelope_text(r);
  out += verdict_text(r);
  out += transistor_section(r);
  if (r.analysed) {
    out += thermal_section(r);
    out += short_section(r);
    out += protection_section(r);
  }
  out += zener_section(r);
  out += resistor_section(r);
  if (r.analysed) out += output_section(r) + ripple_section(r) + supply_section(r);
  if (!r.notes.empty()) {
    out += "Notes\n";
    for (const std::string& n : r.notes) out += "  " + n + "\n";
  }
  return out;
}

namespace {

nlohmann::json corner_json(const Corner& c) {
  return {{"input_v", c.input_v},
          {"r1_ohm", c.r1_ohm},
          {"zener_v", c.zener_v},
          {"full_load", c.full_load},
          {"hfe_min", c.hfe_min},
          {"hfe", c.gain == Gain::SheetMin   ? "min"
                  : c.gain == Gain::SheetMax ? "max"
                                             : "typical"},
          {"junction_c", c.junction_c},
          {"zener_c", c.zener_c}};
}

nlohmann::json protection_json(const ProtectionFigures& p) {
  nlohmann::json parts = nlohmann::json::array();
  for (const ProtectionPart& part : p.parts) {
    parts.push_back({{"reference", part.reference},
                     {"kind", part_kind_name(part.kind)},
                     {"value", part.value},
                     {"value_si", part.value_si},
                     {"part", part.part},
                     {"package", part.package},
                     {"dissipation_w", part.dissipation_w},
                     {"rating_w", rating_or_null(part.rating_w)},
                     {"rating", part.rating},
                     {"nets", part.nets},
                     {"note", part.note}});
  }
  const bool stage = p.kind == Protection::Limit || p.kind == Protection::Foldback;
  auto stage_figure = [&](double v) { return stage ? nlohmann::json(v) : nlohmann::json(nullptr); };
  return {{"kind", protection_name(p.kind)},
          {"parts", std::move(parts)},
          {"limit_current_a", stage_figure(p.limit_current_a)},
          {"limit_current_min_a", stage_figure(p.limit_current_min_a)},
          {"onset_a", stage_figure(p.onset_a)},
          {"q2_current_a", stage_figure(p.q2_current_a)},
          {"q2_w", stage_figure(p.q2_w)},
          {"output_drop_v", stage_figure(p.output_drop_v)},
          {"output_min_v", stage_figure(p.output_min_v)},
          {"output_max_v", stage_figure(p.output_max_v)},
          {"q1_short_w", p.q1_short_w},
          {"q1_short_junction_c", p.q1_short_junction_c},
          {"q1_short_survives", p.q1_short_survives},
          {"cooling_carries_w", p.cooling_carries_w},
          {"r1_short_w", p.r1_short_w},
          {"cannot_work", stage ? nlohmann::json(p.cannot_work) : nlohmann::json(nullptr)},
          {"foldback_needed", p.foldback_needed},
          {"knee_a", p.foldback_fitted ? nlohmann::json(p.knee_a) : nlohmann::json(nullptr)},
          {"foldback_short_a", p.foldback_fitted ? nlohmann::json(p.foldback_short_a) : nlohmann::json(nullptr)},
          {"q1_emitter_net", p.q1_emitter_net},
          {"supply_net", p.supply_net},
          {"fuse_a", p.fuse_a > 0 ? nlohmann::json(p.fuse_a) : nlohmann::json(nullptr)},
          {"fuse_load", p.fuse_load},
          {"input_current_max_a", p.input_current_max_a},
          {"fuse_short_ratio", p.fuse_short_ratio}};
}

nlohmann::json optional_json(const std::optional<double>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

nlohmann::json report_json(const DesignReport& r) {
  const TransistorFigures& q1 = r.q1;
  nlohmann::json transistor = {
      // clang-format off
      {"part", r.transistor},
      {"dissipation_w", q1.dissipation_w},
      {"collector_current_a", q1.collector_current_a},
      {"vce_v", q1.vce_v},
      {"vce_shorted_v", q1.vce_shorted_v},
      // clang-format on
  };
  nlohmann::json warnings = nlohmann::json::array();
  nlohmann::json advice = nlohmann::json::array();
  for (const ReportWarning& w : r.warnings) {
    (w.severity == Severity::Advice ? advice : warnings)
        .push_back(
            {{"code", w.code}, {"severity", severity_name(w.severity)}, {"text", w.text}, {"cure", w.cure}});
  }
  nlohmann::json out = {
      {"warnings", std::move(warnings)},
      {"advice", std::move(advice)},
      {"notes", r.notes},
      {"envelope",
       {{"input_min_v", r.envelope.input_min_v},
        {"input_max_v", r.envelope.input_max_v},
        {"ambient_c", r.envelope.ambient_c},
        {"r_tolerance", r.envelope.r_tolerance},
        {"zener_tolerance", kZenerTolerance},
        {"power_margin", r.envelope.power_margin},
        {"theta_cs_c_per_w", r.envelope.theta_cs_c_per_w},
        {"short_protected", r.envelope.short_protected},
        {"protection", protection_name(r.envelope.protection)},
        {"cold_ambient_c", r.envelope.cold_ambient_c}}},
  };
  if (q1.rating != nullptr) {
    const TransistorRating& t = *q1.rating;
    transistor.update({
        {"type", t.pnp ? "PNP" : "NPN"},
        {"package", t.package},
        {"ratings_source", t.source},
        {"ptot_case_w", t.ptot_case_w},
        {"ptot_free_air_w", (t.tj_max_c - 25) / t.theta_ja_c_per_w},
        {"free_air_estimated", t.theta_ja_estimated},
        {"ic_max_a", t.ic_max_a},
        {"vceo_v", t.vceo_v},
        {"vebo_v", t.vebo_v},
        {"hfe_min", q1.hfe_min},
        {"base_current_a", q1.base_current_a},
        {"over_power", q1.over_power},
        {"needs_heat_sink", q1.needs_heat_sink},
        {"over_current", q1.over_current},
        {"over_vceo", q1.over_vceo},
        {"over_vceo_shorted", q1.over_vceo_shorted},
        {"starves_zener", q1.starves_zener},
        {"soa_exceeded", q1.soa_exceeded},
        {"nominal_dissipation_w", q1.nominal_dissipation_w},
        {"dissipation_corner", corner_json(q1.dissipation_corner)},
        {"vbe_typical_v", q1.vbe_typical_v},
        {"vbe_max_v", q1.vbe_max_v},
    });
  }
  const ZenerFigures& z = r.d1;
  nlohmann::json zener = {{"voltage_v", z.voltage_v},
                          {"current_a", kZenerCurrentA},
                          {"dissipation_w", z.dissipation_w},
                          {"rating_w", rating_or_null(z.rating_w)}};
  const ResistorFigures& res = r.r1;
  nlohmann::json resistor = {{"resistance_ohm", res.resistance_ohm},
                             {"current_a", res.current_a},
                             {"dissipation_w", res.dissipation_w},
                             {"rating_w", rating_or_null(res.rating_w)}};
  if (r.analysed) {
    nlohmann::json choices = nlohmann::json::array();
    for (const ZenerChoice& c : z.choices) {
      choices.push_back({{"voltage_v", c.voltage_v},
                         {"output_v", c.output_v},
                         {"output_low_v", c.output_low_v},
                         {"output_high_v", c.output_high_v},
                         {"part", c.part.empty() ? nlohmann::json(nullptr) : nlohmann::json(c.part)}});
    }
    const ZenerChoice* pick = z.recommended >= 0 ? &z.choices[static_cast<size_t>(z.recommended)] : nullptr;
    zener.update({{"current_max_a", z.current_max_a},
                  {"current_min_a", z.current_min_a},
                  {"knee_current_a", z.knee_a},
                  {"dynamic_resistance_ohm", z.dynamic_ohm},
                  {"nominal_dissipation_w", z.nominal_dissipation_w},
                  {"temperature_coefficient_per_c", z.tc_per_c},
                  {"temperature_coefficient_estimated", z.tc_estimated},
                  {"theta_ja_c_per_w", z.theta_ja_c_per_w},
                  {"junction_cold_c", z.cold_c},
                  {"junction_hot_c", z.hot_c},
                  {"standard_voltage_v", pick ? nlohmann::json(pick->voltage_v) : nlohmann::json(nullptr)},
                  {"part", pick && !pick->part.empty() ? nlohmann::json(pick->part) : nlohmann::json(nullptr)},
                  {"standard_choices", std::move(choices)}});
    resistor.update({{"worst_dissipation_w", res.worst_w}});
    const ShortCircuitFigures& s = r.short_circuit;
    out["short_circuit"] = {{"current_a", s.current_max_a},
                            {"current_min_a", s.current_min_a},
                            {"transistor_w", s.transistor_w},
                            {"resistor_w", s.resistor_w},
                            {"over_current", s.over_current},
                            {"over_power", s.over_power},
                            {"soa_exceeded", s.soa_exceeded},
                            {"limit_sense_ohm", s.limit_sense_ohm},
                            {"limit_current_a", s.limit_current_a},
                            {"limit_transistor", s.limit_transistor},
                            {"fuse_a", s.fuse_a}};
    out["protection"] = protection_json(r.protection);
    const ThermalFigures& th = r.thermal;
    out["thermal"] = {{"power_w", th.power_w},
                      {"junction_c", th.junction_free_air_c},
                      {"junction_design_c", th.junction_design_c},
                      {"needs_heat_sink", th.needs_heat_sink},
                      {"no_heat_sink_can_do_this", th.impossible},
                      {"theta_sa_c_per_w", optional_json(th.theta_sa_c_per_w)}};
    const OutputFigures& o = r.output;
    out["output"] = {{"wanted_v", o.wanted_v},
                     {"expected_v", o.nominal.output_v},
                     {"min_v", o.min_v},
                     {"max_v", o.max_v},
                     {"no_load_v", o.no_load_v},
                     {"no_load_corner", corner_json(o.no_load_corner)},
                     {"no_load_typical_v", o.no_load_typical_v},
                     {"zener_drift_v", o.zener_drift_v},
                     {"dropout_v", o.dropout_v},
                     {"dropout_typical_v", o.dropout_typical_v},
                     {"load_regulation", o.load_regulation},
                     {"line_regulation", o.line_regulation},
                     {"efficiency", o.efficiency},
                     {"efficiency_high_line", o.efficiency_high_line}};
  }
  if (r.analysed) out["ripple"] = ripple_json(r);
  if (r.envelope.supply) out["supply"] = supply_json(*r.envelope.supply, r.negative);
  out["transistor"] = std::move(transistor);
  out["zener"] = std::move(zener);
  out["resistor"] = std::move(resistor);
  if (r.analysed) out["explain"] = explanations_json(r.explanations);
  return out;
}

}  // namespace vesk
