// Each explanation restates its figure's formula in words, puts in the values
// the stage used and says where each came from. Where a figure is a worst case
// the corner's circuit is solved again with the same law, so the values shown
// are the ones that gave it.
#include "report/explain_figures.h"

#include <cmath>

#include "report/operating_point.h"
#include "report/report_format.h"

namespace vesk {
namespace {

std::string sheet_of(const DesignReport& r) { return std::string(r.q1.rating->source); }

// The envelope's values and where each came from.
ExplainedValue typed_input(const DesignReport& r) {
  return {"|Vin|", r.input_v, "V", ValueSource::User, "--input"};
}
ExplainedValue input_min(const DesignReport& r, const ReportEnvelope& env) {
  if (env.input_min_v) return {"Vin min", r.envelope.input_min_v, "V", ValueSource::User, "--input-range"};
  return {"Vin min", r.envelope.input_min_v, "V", env.mains ? ValueSource::Computed : ValueSource::Default,
          env.mains ? "the supply's trough" : "the typed input -10 %"};
}
ExplainedValue input_max(const DesignReport& r, const ReportEnvelope& env) {
  if (env.input_max_v) return {"Vin max", r.envelope.input_max_v, "V", ValueSource::User, "--input-range"};
  return {"Vin max", r.envelope.input_max_v, "V", env.mains ? ValueSource::Computed : ValueSource::Default,
          env.mains ? "the supply's no-load peak" : "the typed input +10 %"};
}
ExplainedValue r_tolerance(const DesignReport& r, const ReportEnvelope& env) {
  return {"R1 tolerance", r.envelope.r_tolerance, "%", env.r_tolerance ? ValueSource::User : ValueSource::Design,
          env.r_tolerance ? "--r-tolerance" : "the resistor table's"};
}
ExplainedValue ambient(const DesignReport& r, const ReportEnvelope& env) {
  const bool set = env.ambient_c != kDefaultAmbientC;
  return {"Ta", r.envelope.ambient_c, "C", set ? ValueSource::User : ValueSource::Default, "--ambient"};
}
ExplainedValue margin(const DesignReport& r, const ReportEnvelope& env) {
  const bool set = env.power_margin != kDefaultPowerMargin;
  return {"margin", r.envelope.power_margin, "%", set ? ValueSource::User : ValueSource::Default, "--margin"};
}
ExplainedValue r1_value(const DesignReport& r) {
  return {"R1", r.r1.resistance_ohm, "ohm", ValueSource::Design, "the table's value nearest (|Vin| - Vz) / 50 mA"};
}
ExplainedValue zener_value(const DesignReport& r) {
  return {"Vz", r.d1.voltage_v, "V", ValueSource::Design, "|Vout| + 0.7 V"};
}
ExplainedValue zener_grade() {
  return {"Vz tolerance", kZenerTolerance, "%", ValueSource::Sheet, "the 1N47xxA and 1N52xxB grades"};
}
ExplainedValue zener_ohm(const DesignReport& r) {
  return {"rz", r.d1.dynamic_ohm, "ohm", ValueSource::Estimate, "the nearest part's ZZT scaled to 50 mA"};
}
ExplainedValue load_ohm(const DesignReport& r) {
  return {"Rload", r.output_v / r.load_a, "ohm", ValueSource::User, "|Vout| / I load as typed"};
}

Law corner_law(const DesignReport& r, const Corner& c) {
  return make_law(*r.q1.rating, c.gain, c.junction_c, c.input_v);
}

// The circuit at a corner, and the values it puts into a figure.
OperatingFigures solve_at(const DesignReport& r, const Corner& c) {
  const ZenerModel zener{c.zener_v, r.d1.dynamic_ohm};
  return solve_operating_point(corner_law(r, c), c.input_v, c.r1_ohm, zener,
                               c.full_load ? r.output_v / r.load_a : kNoLoad);
}

std::vector<ExplainedValue> corner_values(const DesignReport& r, const Corner& c, const OperatingFigures& op) {
  const Law law = corner_law(r, c);
  const bool sheet_gain = c.gain != Gain::Typical;
  const bool sheet_vbe = c.gain == Gain::SheetMin && !r.q1.rating->vbe_on_max.empty();
  std::vector<ExplainedValue> v{
      {"Vin", c.input_v, "V", ValueSource::Computed, "the corner's input"},
      {"R1", c.r1_ohm, "ohm", ValueSource::Computed, "the corner's R1 within its tolerance"},
      {"Vz", c.zener_v, "V", ValueSource::Computed, "the corner's zener within +-5 %"},
  };
  if (c.full_load) v.push_back(load_ohm(r));
  if (op.load_a > 0) {
    v.push_back({"hFE", law.hfe(op.load_a), "", sheet_gain ? ValueSource::Sheet : ValueSource::Model,
                 sheet_gain ? sheet_of(r) : "the SPICE model's BF and IKF"});
    v.push_back({"Vbe", op.base_v - op.output_v, "V", sheet_vbe ? ValueSource::Sheet : ValueSource::Model,
                 sheet_vbe ? sheet_of(r) + ", Vbe(on) max" : "the SPICE model's IS, RB, RE"});
  }
  v.push_back({"Vb", op.base_v, "V", ValueSource::Computed, "solved"});
  v.push_back({"Vout", op.output_v, "V", ValueSource::Computed, "solved"});
  v.push_back({"Ic", op.collector_a, "A", ValueSource::Computed, "solved"});
  v.push_back({"Ib", op.base_a, "A", ValueSource::Computed, "solved"});
  v.push_back({"Iz", op.zener_a, "A", ValueSource::Computed, "solved"});
  return v;
}

void add(DesignReport& r, Explanation e) { r.explanations.push_back(std::move(e)); }

constexpr const char* kSolved =
    "the circuit solved from the device laws: (Vin - Vb) / R1 = Iz + Ib, Iz on the zener's law at Vb, "
    "Vb = Vout + Vbe, Vout = Ie x Rload";

}  // namespace

void explain_resistor(DesignReport& r, const ReportEnvelope& env) {
  const ResistorFigures& res = r.r1;
  add(r, {"r1.current_a",
          "R1 current, nominal",
          res.current_a,
          "A",
          "(|Vin| - Vz) / R1",
          "the typed input",
          {typed_input(r), zener_value(r), r1_value(r)}});
  add(r, {"r1.dissipation_w",
          "R1 dissipation, nominal",
          res.dissipation_w,
          "W",
          "(|Vin| - Vz)^2 / R1",
          "the typed input",
          {typed_input(r), zener_value(r), r1_value(r)}});
  add(r, {"r1.worst_w",
          "R1 dissipation, worst case",
          res.worst_w,
          "W",
          "(Vin max - Vz x (1 - 5 %))^2 / (R1 x (1 - tolerance))",
          "input max, R1 low, zener low",
          {input_max(r, env), zener_value(r), zener_grade(), r1_value(r), r_tolerance(r, env)}});
  add(r, {"r1.rating_w",
          "R1 rating advised",
          res.rating_w,
          "W",
          "the smallest standard rating (1/8 W to 100 W) with the worst case at most margin x rating; 0: none",
          "",
          {{"worst", res.worst_w, "W", ValueSource::Computed, "r1.worst_w"}, margin(r, env)}});
}

void explain_zener(DesignReport& r, const ReportEnvelope& env) {
  const ZenerFigures& z = r.d1;
  const OperatingFigures most = solve_at(r, z.current_max_corner);
  std::vector<ExplainedValue> in = corner_values(r, z.current_max_corner, most);
  in.push_back(zener_ohm(r));
  add(r, {"d1.current_max_a", "zener current, most", z.current_max_a, "A",
          std::string("no load, so R1's current all flows in it; ") + kSolved, z.current_max_corner.text(), in});
  const OperatingFigures least = solve_at(r, z.current_min_corner);
  in = corner_values(r, z.current_min_corner, least);
  in.push_back(zener_ohm(r));
  add(r, {"d1.current_min_a", "zener current, least", z.current_min_a, "A",
          std::string("full load, the base taking its share; ") + kSolved, z.current_min_corner.text(), in});
  add(r, {"d1.dissipation_w",
          "zener dissipation, worst case",
          z.dissipation_w,
          "W",
          "Iz x Vz with no load, the largest over the envelope's input, R1 and zener corners",
          z.current_max_corner.text() + " (Iz x Vz there: " + qty(most.zener_a * most.base_v, "W") + ")",
          {input_max(r, env), r_tolerance(r, env), zener_value(r), zener_grade(), zener_ohm(r)}});
  const Corner typed{r.input_v, r.r1.resistance_ohm, z.voltage_v, false, false, Gain::Typical, kModelTemperatureC};
  const OperatingFigures idle = solve_at(r, typed);
  std::vector<ExplainedValue> at_typed = corner_values(r, typed, idle);
  at_typed.push_back(zener_ohm(r));
  add(r, {"d1.nominal_dissipation_w", "zener dissipation at the typed input", z.nominal_dissipation_w, "W",
          std::string("Iz x Vz with no load; ") + kSolved, "the typed input, R1 and zener nominal, no load",
          at_typed});
  add(r, {"d1.rating_w",
          "zener rating advised",
          z.rating_w,
          "W",
          "the smallest standard rating (0.5 W to 50 W) with the worst case at most margin x rating; 0: none",
          "",
          {{"worst", z.dissipation_w, "W", ValueSource::Computed, "d1.dissipation_w"}, margin(r, env)}});
}

void explain_transistor(DesignReport& r, const ReportEnvelope& env) {
  const TransistorFigures& q = r.q1;
  const OperatingFigures op = solve_at(r, q.dissipation_corner);
  add(r, {"q1.dissipation_w", "Q1 dissipation, worst case", q.dissipation_w, "W",
          std::string("(Vin - Vout) x Ic + (Vb - Vout) x Ib, the largest over the envelope's corners; ") + kSolved,
          q.dissipation_corner.text(), corner_values(r, q.dissipation_corner, op)});
  add(r, {"q1.nominal_dissipation_w",
          "Q1 dissipation as typed",
          q.nominal_dissipation_w,
          "W",
          "(|Vin| - |Vout|) x I load",
          "the typed values",
          {typed_input(r),
           {"|Vout|", r.output_v, "V", ValueSource::User, "--output"},
           {"I load", r.load_a, "A", ValueSource::User, "--current"}}});
  add(r, {"q1.vce_v",
          "Q1 Vce, worst in regulation",
          q.vce_v,
          "V",
          "Vin max - Vout min",
          "input max, the lowest output",
          {input_max(r, env), {"Vout min", r.output.min_v, "V", ValueSource::Computed, "output.min_v"}}});
  add(r, {"q1.base_current_a",
          "Q1 base current, most",
          q.base_current_a,
          "A",
          "I load / (hFE min + 1)",
          "full load",
          {{"I load", r.load_a, "A", ValueSource::User, "--current"},
           {"hFE min", q.hfe_min, "", ValueSource::Sheet, sheet_of(r)}}});
  add(r, {"q1.vce_shorted_v",
          "Q1 Vce with the output shorted",
          q.vce_shorted_v,
          "V",
          "Vin max: the whole input lies across Q1",
          "input max, output shorted",
          {input_max(r, env)}});
  add(r, {"q1.hfe_min",
          "Q1 hFE min at the load current",
          q.hfe_min,
          "",
          "the sheet's hFE min interpolated on log Ic; below its first point held, above its last falling as the "
          "model's hFE",
          "Ic = the load current",
          {{"Ic", r.load_a, "A", ValueSource::User, "--current"},
           {"hFE min", q.hfe_min, "", ValueSource::Sheet, sheet_of(r)}}});
  const bool sheet_vbe = !r.q1.rating->vbe_on_max.empty();
  add(r, {"q1.vbe_max_v",
          "Q1 Vbe, worst",
          q.vbe_max_v,
          "V",
          "the model's Vbe shifted up to pass through the sheet's Vbe(on) max points (interpolated on log Ic)",
          "Ic = the load current",
          {{"Ic", r.load_a, "A", ValueSource::User, "--current"},
           {"Vbe typical", q.vbe_typical_v, "V", ValueSource::Model, "VT ln(IF / IS) + Ib RB + Ie RE"},
           {"Vbe(on) max", sheet_vbe ? r.q1.rating->vbe_on_max.front().value : q.vbe_typical_v, "V",
            sheet_vbe ? ValueSource::Sheet : ValueSource::Model,
            sheet_vbe ? sheet_of(r) : "no sheet figure: the model's"}}});
}

void explain_output(DesignReport& r, const ReportEnvelope& env) {
  const OutputFigures& o = r.output;
  const Corner nominal{r.envelope.input_nominal_v, r.r1.resistance_ohm, r.d1.voltage_v, true, false, Gain::Typical,
                       kModelTemperatureC};
  std::vector<ExplainedValue> in = corner_values(r, nominal, o.nominal);
  in.push_back(zener_ohm(r));
  add(r, {"output.expected_v", "output, nominal", o.nominal.output_v, "V", kSolved,
          "nominal input, full load, typical hFE", in});
  for (const auto& [figure, label, value, corner] :
       {std::tuple{"output.min_v", "output, lowest", o.min_v, o.min_corner},
        std::tuple{"output.max_v", "output, highest", o.max_v, o.max_corner}}) {
    const OperatingFigures op = solve_at(r, corner);
    std::vector<ExplainedValue> values = corner_values(r, corner, op);
    values.push_back(zener_ohm(r));
    add(r, {figure, label, value, "V", std::string("the extreme over the envelope's corners; ") + kSolved,
            corner.text(), values});
  }
  const OperatingFigures idle = solve_at(r, o.no_load_corner);
  std::vector<ExplainedValue> idle_values = corner_values(r, o.no_load_corner, idle);
  idle_values.push_back(zener_ohm(r));
  add(r, {"output.no_load_v", "output without a load", o.no_load_v, "V",
          std::string("the zener's voltage at R1's whole current, the highest of cold, 25 C and hot; ") + kSolved,
          o.no_load_corner.text(), idle_values});
  const ZenerFigures& z = r.d1;
  const ExplainedValue tc{"TC per K", z.tc_per_c, "%", z.tc_estimated ? ValueSource::Estimate : ValueSource::Sheet,
                          "TKVZ of the 1N52xxB sheet at the nearest voltage"};
  add(r, {"output.zener_drift_v",
          "zener drift over temperature",
          o.zener_drift_v,
          "V",
          "Vz x TC x (Tj hot - Tj cold); Tj hot = Ta + Pz x RthJA, Tj cold = the cold ambient",
          "D1 from " + qty(z.cold_c, "C") + " to " + qty(z.hot_c, "C"),
          {zener_value(r),
           tc,
           {"Tj cold", z.cold_c, "C", ValueSource::Default, "the cold start's ambient"},
           ambient(r, env),
           {"Pz", z.dissipation_w, "W", ValueSource::Computed, "d1.dissipation_w"},
           {"RthJA", z.theta_ja_c_per_w, "C/W", ValueSource::Sheet, "the zener series' sheet at its rating"},
           {"Tj hot", z.hot_c, "C", ValueSource::Computed, "Ta + Pz x RthJA"}}});
  add(r, {"output.dropout_v",
          "dropout, worst case",
          o.dropout_v,
          "V",
          "Vb(1 mA) + R1 high x (1 mA + Ib): the input at which the zener falls to its 1 mA knee",
          "R1 high, zener +5 % at the cold start or the ambient, whichever raises it, hFE min and Vbe max (cold)",
          {r1_value(r),
           r_tolerance(r, env),
           zener_value(r),
           zener_grade(),
           zener_ohm(r),
           load_ohm(r),
           {"knee", kZenerKneeCurrentA, "A", ValueSource::Default, "the 0.5 W and 1 W series' knee"}}});
  add(r, {"output.dropout_typical_v",
          "dropout, typical",
          o.dropout_typical_v,
          "V",
          "Vb(1 mA) + R1 x (1 mA + Ib): the input at which the zener falls to its 1 mA knee",
          "R1 and zener nominal, the typical model",
          {r1_value(r),
           zener_value(r),
           zener_ohm(r),
           load_ohm(r),
           {"knee", kZenerKneeCurrentA, "A", ValueSource::Default, "the 0.5 W and 1 W series' knee"}}});
  add(r, {"output.load_regulation",
          "load regulation",
          o.load_regulation,
          "%",
          "(Vout at 10 % load - Vout at full load) / Vout at full load, typical model",
          "nominal input",
          {typed_input(r),
           load_ohm(r),
           {"Vout full load", o.nominal.output_v, "V", ValueSource::Computed, "solved"}}});
  add(r, {"output.line_regulation",
          "line regulation",
          o.line_regulation,
          "%",
          "(Vout at input max - Vout at input min) / Vout nominal, full load, typical model",
          "full load",
          {input_min(r, env),
           input_max(r, env),
           {"Vout", o.nominal.output_v, "V", ValueSource::Computed, "solved"}}});
  add(r, {"output.efficiency",
          "efficiency, nominal",
          o.efficiency,
          "%",
          "Vout x I load / (|Vin| x (Ic + I R1))",
          "nominal input, full load, typical model",
          {typed_input(r),
           {"Vout", o.nominal.output_v, "V", ValueSource::Computed, "solved"},
           {"I load", o.nominal.load_a, "A", ValueSource::Computed, "solved"},
           {"Ic", o.nominal.collector_a, "A", ValueSource::Computed, "solved"},
           {"I R1", o.nominal.r1_a, "A", ValueSource::Computed, "solved"}}});
  const Corner high_corner{r.envelope.input_max_v, r.r1.resistance_ohm, r.d1.voltage_v, true, false,
                           Gain::Typical,          kModelTemperatureC};
  const OperatingFigures high = solve_at(r, high_corner);
  add(r, {"output.efficiency_high_line",
          "efficiency at input max",
          o.efficiency_high_line,
          "%",
          "Vout x I load / (Vin max x (Ic + I R1)), the typical model",
          "input max, full load",
          {input_max(r, env),
           {"Vout", high.output_v, "V", ValueSource::Computed, "solved"},
           {"I load", high.load_a, "A", ValueSource::Computed, "solved"},
           {"Ic", high.collector_a, "A", ValueSource::Computed, "solved"},
           {"I R1", high.r1_a, "A", ValueSource::Computed, "solved"}}});
}

void explain_thermal(DesignReport& r, const ReportEnvelope& env) {
  const ThermalFigures& th = r.thermal;
  const TransistorRating& t = *r.q1.rating;
  const ExplainedValue ja{"RthJA", t.theta_ja_c_per_w, "C/W",
                          t.theta_ja_estimated ? ValueSource::Estimate : ValueSource::Sheet,
                          t.theta_ja_estimated ? "for the " + std::string(t.package) + " package" : sheet_of(r)};
  const ExplainedValue power{"P", th.power_w, "W", ValueSource::Computed, "q1.dissipation_w"};
  add(r, {"thermal.junction_free_air_c",
          "Q1 junction in free air",
          th.junction_free_air_c,
          "C",
          "Ta + P x RthJA",
          "the worst-case dissipation at the highest ambient",
          {ambient(r, env), power, ja}});
  if (th.theta_sa_c_per_w) {
    const bool cs_set = env.theta_cs_c_per_w != kDefaultThetaCsCPerW;
    add(r, {"thermal.theta_sa_c_per_w",
            "heat sink needed",
            *th.theta_sa_c_per_w,
            "C/W",
            "(Tj max - 25 C - Ta) / P - RthJC - RthCS",
            "the worst-case dissipation at the highest ambient",
            {{"Tj max", t.tj_max_c, "C", ValueSource::Sheet, sheet_of(r)},
             {"margin", kJunctionMarginC, "C", ValueSource::Default, "the design junction below Tj max"},
             ambient(r, env),
             power,
             {"RthJC", t.theta_jc_c_per_w, "C/W", ValueSource::Sheet, sheet_of(r)},
             {"RthCS", r.envelope.theta_cs_c_per_w, "C/W", cs_set ? ValueSource::User : ValueSource::Default,
              "--theta-cs"}}});
  }
}

void explain_short_circuit(DesignReport& r, const ReportEnvelope& env) {
  const ShortCircuitFigures& s = r.short_circuit;
  add(r,
      {"short.current_max_a",
       "shorted output current, most",
       s.current_max_a,
       "A",
       std::string("the output shorted; ") + kSolved,
       "hFE max, hot, input max, R1 low, zener +5 %",
       {input_max(r, env),
        r1_value(r),
        r_tolerance(r, env),
        zener_value(r),
        zener_grade(),
        zener_ohm(r),
        {"hFE max", r.q1.rating->hfe_max, "", r.q1.rating->hfe_max > 0 ? ValueSource::Sheet : ValueSource::Model,
         r.q1.rating->hfe_max > 0 ? sheet_of(r) : "the model's BF (no hFE max confirmed)"}}});
  add(r, {"short.current_min_a",
          "shorted output current, least",
          s.current_min_a,
          "A",
          std::string("the output shorted; ") + kSolved,
          "hFE min, cold, input min, R1 high, zener -5 %",
          {input_min(r, env),
           r1_value(r),
           r_tolerance(r, env),
           zener_value(r),
           zener_grade(),
           zener_ohm(r),
           {"hFE min", hfe_min_at(*r.q1.rating, s.current_min_a).value, "", ValueSource::Sheet, sheet_of(r)}}});
  add(r, {"short.transistor_w",
          "Q1 power with the output shorted",
          s.transistor_w,
          "W",
          "Vin max x shorted current max",
          "input max",
          {input_max(r, env), {"I short", s.current_max_a, "A", ValueSource::Computed, "short.current_max_a"}}});
  add(r, {"short.resistor_w",
          "R1 power with the output shorted",
          s.resistor_w,
          "W",
          "(Vin max - 0.7 V)^2 / R1 low",
          "input max, R1 low",
          {input_max(r, env), r1_value(r), r_tolerance(r, env)}});
}

}  // namespace vesk
