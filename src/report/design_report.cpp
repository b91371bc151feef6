// The review's arithmetic. The circuit is solved at each corner of the
// envelope from the device laws (device_model.h): R1 feeds the zener and the
// base, the emitter drives a resistive load of |Vout| / I. "Worst" corners use
// the sheet's minimum hFE and maximum Vbe; "typical" ones the SPICE model.
#include "report/design_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "report/explain_figures.h"
#include "report/protection_stage.h"
#include "report/report_format.h"
#include "report/ripple.h"
#include "report/zener_series.h"

namespace vesk {
namespace {

// Standard power ratings as sold: leaded film and wirewound resistors, and the
// zener families (500 mW glass, 1 W, then 3 W, 5 W, 10 W and 50 W stud parts).
constexpr std::array<double, 11> kResistorRatingsW{0.125, 0.25, 0.5, 1, 2, 3, 5, 10, 25, 50, 100};
constexpr std::array<double, 6> kZenerRatingsW{0.5, 1, 3, 5, 10, 50};
// Leaded film resistors carry their full rating up to 70 C and nothing at
// 155 C (the IEC 60115-1 derating curve the makers print).
constexpr double kResistorFullPowerC = 70;
constexpr double kResistorZeroPowerC = 155;
// Zener derating above the temperature each series is rated at: the 1N47xxA
// 1 W at TL 50 C, 6.67 mW/C above (crea-tek 1N4728A thru 1N4764A); the
// 1N52xxB 500 mW, 4 mW/C above 50 C (Fairchild 1N5221B-1N5263B, the more
// cautious of its two published figures). The larger families are not in
// our tables, and are not derated.
struct ZenerDerating {
  double rating_w;
  double full_power_c;
  double per_c;  // share of the rating lost per C above it
};
constexpr std::array<ZenerDerating, 2> kZenerDeratings{{{1, 50, 0.00667}, {0.5, 50, 0.004 / 0.5}}};
// With the output shorted the base sits about one base-emitter drop above it.
constexpr double kShortedBaseV = 0.7;
// The hottest junction the zener is taken at: the glass parts' Tj max (an
// overloaded zener is warned of on its own).
constexpr double kZenerHottestC = 200;
// A bleeder draws at least this many times Q1's hot leakage.
constexpr double kLeakageMargin = 2;
// The no-load output counts as a rise worth a warning beyond this.
constexpr double kNoLoadRise = 0.05;

template <size_t N>
double next_rating(const std::array<double, N>& ladder, double power_w, double margin) {
  for (double rating : ladder) {
    if (power_w <= margin * rating) return rating;
  }
  return 0;
}

bool usable(double value) { return std::isfinite(value) && value > 0; }

// A corner replaces the one kept only when it is worse by more than rounding,
// so that of equal corners (a starved zener makes its voltage irrelevant) the
// first in order is named, whatever the last bits of the solution.
bool above(double value, double kept) { return value > kept + 1e-9 * std::fabs(kept); }

// Solves the corners of the envelope and keeps the extremes.
// Each gain at the junction that pushes it furthest: the sheet's minimum cold
// (its Vbe highest), the model at its own 27 C, the sheet's maximum hot at the
// design junction the advised cooling holds (its Vbe lowest, its gain risen
// with temperature and, at the corner's Vce, with the Early effect). Each is
// taken with the zener cold, at 25 C and at its hottest, as the zener's
// junction follows its own current and not Q1's.
struct GainCorner {
  Gain gain;
  double junction_c;
};
struct CornerSet {
  std::vector<double> inputs;
  std::vector<double> resistors;
  std::vector<double> zener_factors;
  std::vector<GainCorner> gains;
  std::vector<double> zener_temperatures;
};

// The zener's voltage at a tolerance factor and its junction temperature.
double zener_at(const ZenerFigures& z, double factor, double junction_c) {
  return factor * z.voltage_v * (1 + z.tc_per_c * (junction_c - kZenerReferenceC));
}

void transistor_and_output(DesignReport& r, const CornerSet& corners, double load_ohm, double zener_ohm) {
  TransistorFigures& q = r.q1;
  OutputFigures& o = r.output;
  const TransistorRating& t = *q.rating;
  bool first = true;
  for (double vin : corners.inputs) {
    for (double r1 : corners.resistors) {
      for (double k : corners.zener_factors) {
        for (const GainCorner& g : corners.gains) {
          for (double tz : corners.zener_temperatures) {
            const Law law = make_law(t, g.gain, g.junction_c, vin);
            const double vz = zener_at(r.d1, k, tz);
            const OperatingFigures op = solve_operating_point(law, vin, r1, {vz, zener_ohm}, load_ohm);
            const Corner c{vin, r1, vz, true, g.gain == Gain::SheetMin, g.gain, g.junction_c, tz};
            if (first || above(op.q1_w, q.dissipation_w)) {
              q.dissipation_w = op.q1_w;
              q.dissipation_corner = c;
            }
            if (first || above(o.min_v, op.output_v)) {
              o.min_v = op.output_v;
              o.min_corner = c;
            }
            if (first || above(op.output_v, o.max_v)) {
              o.max_v = op.output_v;
              o.max_corner = c;
            }
            first = false;
          }
        }
      }
    }
  }
}

void zener_currents(DesignReport& r, const CornerSet& corners, double load_ohm, double zener_ohm) {
  ZenerFigures& z = r.d1;
  z.dissipation_w = 0;
  bool first_max = true;
  bool first_min = true;
  const Law typical = make_law(*r.q1.rating, Gain::Typical);
  const Law worst = make_law(*r.q1.rating, Gain::SheetMin, r.envelope.cold_ambient_c);
  for (double vin : corners.inputs) {
    for (double r1 : corners.resistors) {
      for (double k : corners.zener_factors) {
        for (double tz : corners.zener_temperatures) {
          const ZenerModel model{zener_at(z, k, tz), zener_ohm};
          const OperatingFigures idle = solve_operating_point(typical, vin, r1, model, kNoLoad);
          if (first_max || above(idle.zener_a, z.current_max_a)) {
            z.current_max_a = idle.zener_a;
            z.current_max_corner = {vin, r1, model.voltage_v, false, false, Gain::Typical, kModelTemperatureC, tz};
            first_max = false;
          }
          z.dissipation_w = std::max(z.dissipation_w, idle.zener_a * idle.base_v);
          const OperatingFigures full = solve_operating_point(worst, vin, r1, model, load_ohm);
          if (first_min || above(z.current_min_a, full.zener_a)) {
            z.current_min_a = full.zener_a;
            z.current_min_corner = {
                vin, r1, model.voltage_v, true, true, Gain::SheetMin, r.envelope.cold_ambient_c, tz};
            first_min = false;
          }
        }
      }
    }
  }
}

// The zener's temperature coefficient and junction range: its dissipation
// at 25 C, from the first pass, heats it; one pass is enough, as a few
// percent of Vz moves its power by no more.
void zener_temperature(DesignReport& r) {
  ZenerFigures& z = r.d1;
  const ZenerTc tc = zener_tc(z.voltage_v, z.rating_w);
  z.tc_per_c = tc.per_c;
  z.tc_estimated = tc.estimated;
  z.theta_ja_c_per_w = zener_thermal(z.rating_w).theta_ja_c_per_w;
  z.cold_c = r.envelope.cold_ambient_c;
  z.hot_c = std::min(kZenerHottestC, r.envelope.ambient_c + z.dissipation_w * z.theta_ja_c_per_w);
}

// The standard voltages around Vz with the output each gives at the load current.
void zener_choices(DesignReport& r) {
  ZenerFigures& z = r.d1;
  const std::span<const double> volts = standard_zener_voltages();
  const double vbe = model_vbe_v(*r.q1.rating, r.load_a);
  auto below = std::upper_bound(volts.begin(), volts.end(), z.voltage_v);
  std::vector<double> picks;
  if (below != volts.begin()) picks.push_back(*(below - 1));
  if (below != volts.end()) picks.push_back(*below);
  z.below_smallest = z.voltage_v < volts.front();
  // The smallest series rated for the need: a 3 W need is bought at 5 W.
  const ZenerSeries* series = nullptr;
  for (const ZenerSeries& s : zener_series()) {
    if (z.rating_w > 0 && s.rating_w >= z.rating_w && (series == nullptr || s.rating_w < series->rating_w)) {
      series = &s;
    }
  }
  double best_error = 0;
  for (double v : picks) {
    ZenerChoice c;
    c.voltage_v = v;
    c.output_v = v - vbe;
    c.output_low_v = v * (1 - kZenerTolerance) - vbe;
    c.output_high_v = v * (1 + kZenerTolerance) - vbe;
    if (series != nullptr) {
      if (const ZenerPart* p = find_zener_part(*series, v)) c.part = std::string(p->part);
    }
    const double error = std::fabs(c.output_v - r.output_v);
    if (z.recommended < 0 || error < best_error) {
      z.recommended = static_cast<int>(z.choices.size());
      best_error = error;
    }
    z.choices.push_back(c);
  }
}

void short_circuit(DesignReport& r) {
  ShortCircuitFigures& s = r.short_circuit;
  const TransistorRating& t = *r.q1.rating;
  const EnvelopeFigures& e = r.envelope;
  const double r_low = r.r1.resistance_ohm * (1 - e.r_tolerance);
  const double r_high = r.r1.resistance_ohm * (1 + e.r_tolerance);
  // The circuit solved with the output shorted: R1 drives the base, and a
  // low zener clamps it too. Least current: hFE min, Vbe max, input min, R1
  // high, zener low; most: hFE max, input max, R1 low, zener high.
  const double shorted_ohm = std::min(kShortedLoadOhm, r.output_v / r.load_a / 100);
  const double vz = r.d1.voltage_v;
  const double zz = r.d1.dynamic_ohm;
  // Most: hot, with the Early effect's gain at Vce = input max.
  const OperatingFigures least =
      solve_operating_point(make_law(t, Gain::SheetMin, e.cold_ambient_c), e.input_min_v, r_high,
                            {(1 - kZenerTolerance) * vz, zz}, shorted_ohm);
  const OperatingFigures most =
      solve_operating_point(make_law(t, Gain::SheetMax, r.thermal.junction_design_c, e.input_max_v), e.input_max_v,
                            r_low, {(1 + kZenerTolerance) * vz, zz}, shorted_ohm);
  s.current_min_a = least.collector_a;
  s.current_max_a = most.collector_a;
  s.current_outside_sheet = hfe_min_at(t, s.current_min_a).outside;
  s.transistor_w = e.input_max_v * s.current_max_a;
  const double drop = std::max(0.0, e.input_max_v - kShortedBaseV);
  s.resistor_w = drop * drop / r_low;
  s.over_current = s.current_max_a > t.ic_max_a;
  s.over_power = s.transistor_w > t.ptot_case_w;
  const SecondBreakdown& sb = t.second_breakdown;
  s.soa_exceeded =
      sb.vce_v > 0 && e.input_max_v >= sb.vce_v && s.current_max_a > sb.ic_a * sb.vce_v / e.input_max_v;
  s.resistor_over_rating = r.r1.rating_w == 0 || s.resistor_w > r.r1.rating_w;
}

void thermal(DesignReport& r) {
  ThermalFigures& th = r.thermal;
  const TransistorRating& t = *r.q1.rating;
  th.power_w = r.q1.dissipation_w;
  th.ambient_c = r.envelope.ambient_c;
  th.junction_free_air_c = th.ambient_c + th.power_w * t.theta_ja_c_per_w;
  th.junction_design_c = t.tj_max_c - kJunctionMarginC;
  th.needs_heat_sink = th.junction_free_air_c > th.junction_design_c;
  if (!th.needs_heat_sink) return;
  if (!t.heat_sink_mountable || th.power_w <= 0) {
    th.impossible = true;
    return;
  }
  const double theta_sa =
      (th.junction_design_c - th.ambient_c) / th.power_w - t.theta_jc_c_per_w - r.envelope.theta_cs_c_per_w;
  if (theta_sa <= 0) {
    th.impossible = true;
  } else {
    th.theta_sa_c_per_w = theta_sa;
  }
}

void output_behaviour(DesignReport& r, double load_ohm, double zener_ohm) {
  OutputFigures& o = r.output;
  const EnvelopeFigures& e = r.envelope;
  const Law typical = make_law(*r.q1.rating, Gain::Typical);
  const Law worst = make_law(*r.q1.rating, Gain::SheetMin, e.cold_ambient_c);
  const ZenerModel nominal_zener{r.d1.voltage_v, zener_ohm};
  const double r1 = r.r1.resistance_ohm;
  o.wanted_v = r.output_v;
  o.nominal = solve_operating_point(typical, e.input_nominal_v, r1, nominal_zener, load_ohm);
  // Unloaded, Q1 sits at the ambient: the cold start, the reference, and the
  // warm ambient with the zener at its hottest; the highest is kept.
  const ZenerFigures& z = r.d1;
  bool first = true;
  for (const auto& [q1_c, zener_c] :
       {std::pair{e.cold_ambient_c, z.cold_c}, std::pair{kModelTemperatureC, kZenerReferenceC},
        std::pair{e.ambient_c, z.hot_c}}) {
    const double vz = zener_at(z, 1, zener_c);
    const Law law = make_law(*r.q1.rating, Gain::Typical, q1_c);
    const double v = solve_operating_point(law, e.input_nominal_v, r1, {vz, zener_ohm}, kNoLoad).output_v;
    if (zener_c == kZenerReferenceC) o.no_load_typical_v = v;
    if (first || above(v, o.no_load_v)) {
      o.no_load_v = v;
      o.no_load_corner = {e.input_nominal_v, r1, vz, false, false, Gain::Typical, q1_c, zener_c};
      first = false;
    }
  }
  o.zener_drift_v = z.voltage_v * z.tc_per_c * (z.hot_c - z.cold_c);
  const OperatingFigures light =
      solve_operating_point(typical, e.input_nominal_v, r1, nominal_zener, load_ohm * kLightLoadFactor);
  o.load_regulation = (light.output_v - o.nominal.output_v) / o.nominal.output_v;
  const OperatingFigures low = solve_operating_point(typical, e.input_min_v, r1, nominal_zener, load_ohm);
  const OperatingFigures high = solve_operating_point(typical, e.input_max_v, r1, nominal_zener, load_ohm);
  o.line_regulation = (high.output_v - low.output_v) / o.nominal.output_v;
  auto efficiency = [](const OperatingFigures& op, double input_v) {
    const double in_w = input_v * (op.collector_a + op.r1_a);
    return in_w > 0 ? op.output_v * op.load_a / in_w : 0;
  };
  o.efficiency = efficiency(o.nominal, e.input_nominal_v);
  o.efficiency_high_line = efficiency(high, e.input_max_v);
  // Dropout: the input at which the zener current falls to its knee.
  auto dropout = [&](const Law& law, double r1_ohm, double zener_v) {
    const double base_v = ZenerModel{zener_v, zener_ohm}.voltage_at(kZenerKneeCurrentA);
    double vbe_v = 0;
    const double ie = emitter_current(law, base_v, load_ohm, vbe_v);
    return base_v + r1_ohm * (kZenerKneeCurrentA + ie / (law.hfe(ie) + 1));
  };
  // At the knee the zener heats itself by next to nothing: its junction is
  // between the cold start and the ambient, +5 % at the end that raises it.
  const double zener_high_v =
      std::max(zener_at(z, 1 + kZenerTolerance, z.cold_c), zener_at(z, 1 + kZenerTolerance, e.ambient_c));
  o.dropout_v = dropout(worst, r1 * (1 + e.r_tolerance), zener_high_v);
  o.dropout_typical_v = dropout(typical, r1, r.d1.voltage_v);
}

// A figure against a rating: a danger above it, a problem above the share of
// it the margin allows.
struct RatingCheck {
  const char* over_code;
  const char* margin_code;
  std::string what;  // "Q1 2N3055: collector current"
  double value;
  const char* unit;
  const char* rating_name;
  double rating;
  double margin;
  const char* cure;
};

void check_rating(DesignReport& r, const RatingCheck& c) {
  const std::string figure = c.what + " " + qty(c.value, c.unit) + " is above ";
  const std::string rating = "its " + std::string(c.rating_name) + " of " + qty(c.rating, c.unit);
  if (c.value > c.rating) {
    add_warning(r, {c.over_code, Severity::Danger, figure + rating, c.cure});
  } else if (c.value > c.margin * c.rating) {
    add_warning(r,
                {c.margin_code, Severity::Problem, figure + format_percent(c.margin) + " of " + rating, c.cure});
  }
}

// The base current is the cause when it takes most of what R1 passes.
bool base_starved(const DesignReport& r) { return r.q1.base_current_a > 0.5 * r.r1.current_a; }

// A driver ahead of Q1 (a Darlington pair) when the base current is the
// cause: its gain, the base current left for R1, and the zener and input it
// needs with a second Vbe in the chain.
std::string darlington_cure(const DesignReport& r) {
  const TransistorRating& driver = sense_transistor_rating(r.q1.rating->pnp);
  const double driver_a = r.q1.base_current_a;
  const double driver_hfe = hfe_min_at(driver, driver_a).value;
  const double base_a = driver_a / (driver_hfe + 1);
  const double zener_v = r.output_v + r.q1.vbe_max_v + make_law(driver, Gain::SheetMin).vbe(driver_a);
  const double r_high = r.r1.resistance_ohm * (1 + r.envelope.r_tolerance);
  const double input_v = zener_v * (1 + kZenerTolerance) + r_high * (kZenerKneeCurrentA + base_a);
  return "a driver transistor ahead of Q1 (a Darlington pair with a " + std::string(driver.part) + ": hFE min " +
         format_plain(r.q1.hfe_min) + " x " + format_plain(driver_hfe) + ", so " + qty(base_a, "A") +
         " of base current against R1's " + qty(r.r1.current_a, "A") +
         "); with its second Vbe the zener becomes " + qty(zener_v, "V") + " and the input must stay above " +
         qty(input_v, "V");
}

std::string output_range_cure(const DesignReport& r) {
  const ZenerFigures& z = r.d1;
  if (base_starved(r)) return darlington_cure(r);
  if (z.below_smallest) return "a shunt voltage reference or forward-biased diodes in place of the zener";
  return z.recommended >= 0 ? "the " + qty(z.choices[static_cast<size_t>(z.recommended)].voltage_v, "V") +
                                  " zener the report recommends"
                            : "a different zener voltage";
}

// The zener's own tolerance against the drop R1 has to work with: when it
// takes half of it, R1's current (and the zener's power) swings widely.
void zener_tolerance_warning(DesignReport& r) {
  const ZenerFigures& z = r.d1;
  const double spread_v = kZenerTolerance * z.voltage_v;
  const double drop_v = r.input_v - z.voltage_v;
  if (spread_v < 0.5 * drop_v) return;
  add_warning(r, {"D1_TOLERANCE", Severity::Problem,
                  "D1: its +-" + format_percent(kZenerTolerance) + " tolerance (+-" + qty(spread_v, "V") +
                      ") is more than half the " + qty(drop_v, "V") + " across R1: R1's current runs from " +
                      qty(z.current_min_a, "A") + " to " + qty(z.current_max_a, "A") + " and D1 takes up to " +
                      qty(z.dissipation_w, "W") + " for a " + qty(r.output_v * r.load_a, "W") + " load",
                  "a higher input (more drop across R1), or a zener of 1 or 2 % tolerance"});
}

void transistor_warnings(DesignReport& r) {
  const TransistorFigures& q = r.q1;
  const TransistorRating& t = *q.rating;
  const ThermalFigures& th = r.thermal;
  const EnvelopeFigures& e = r.envelope;
  const std::string name = "Q1 " + r.transistor + ": ";
  if (th.impossible) {
    const std::string why = t.heat_sink_mountable
                                ? "; no heat sink can hold its junction at " + qty(th.junction_design_c, "C")
                                : "; a " + std::string(t.package) + " part cannot be heat-sunk";
    add_warning(r, {"Q1_OVER_POWER", Severity::Danger,
                    name + "dissipates up to " + qty(q.dissipation_w, "W") + " (" + q.dissipation_corner.text() +
                        "): in free air its junction would " + junction_words(th.junction_free_air_c, t) + why,
                    "a pass transistor of higher power rating on a heat sink, several in parallel with "
                    "emitter resistors, or a lower input voltage"});
  } else if (th.needs_heat_sink && *th.theta_sa_c_per_w < kPracticalThetaSaCPerW) {
    add_warning(r, {"Q1_HEAT_SINK", Severity::Problem,
                    name + "dissipates up to " + qty(q.dissipation_w, "W") + " (" + q.dissipation_corner.text() +
                        "): it needs a heat sink of " + qty(*th.theta_sa_c_per_w, "C/W") + ", below the " +
                        qty(kPracticalThetaSaCPerW, "C/W") + " one device on an insulating washer can be given",
                    "two or more pass transistors sharing the current through emitter resistors, each on its "
                    "own sink, or a lower input voltage"});
  } else if (th.needs_heat_sink) {
    add_warning(r, {"Q1_HEAT_SINK", Severity::Advice,
                    name + "dissipates up to " + qty(q.dissipation_w, "W") + ": in free air its junction would " +
                        junction_words(th.junction_free_air_c, t),
                    "a heat sink of " + qty(*th.theta_sa_c_per_w, "C/W") + " or less, insulated mounting" +
                        (th.sized_for_short_w > 0
                             ? " (sized for the lasting limited short, " + qty(th.sized_for_short_w, "W") + ")"
                             : std::string())});
  }
  check_rating(r, {"Q1_OVER_CURRENT", "Q1_CURRENT_MARGIN", name + "collector current", q.collector_current_a, "A",
                   "Ic max", t.ic_max_a, kCurrentMargin, "a transistor with a higher Ic rating"});
  if (q.over_vceo) {
    add_warning(
        r, {"Q1_OVER_VCEO", Severity::Danger,
            name + "Vce reaches " + qty(q.vce_v, "V") + " in regulation, above its Vceo of " + qty(t.vceo_v, "V"),
            "a transistor with a higher Vceo, or a lower input voltage"});
  } else {
    check_rating(
        r, {"Q1_OVER_VCEO_SHORTED", "Q1_VOLTAGE_MARGIN", name + "with the output shorted Vce", q.vce_shorted_v,
            "V", "Vceo", t.vceo_v, kVoltageMargin, "a transistor with a higher Vceo, or a lower input voltage"});
  }
  if (q.soa_exceeded) {
    add_warning(r, {"Q1_SOA", Severity::Danger,
                    name + "Vce " + qty(q.vce_v, "V") + " at " + qty(q.collector_current_a, "A") +
                        " is outside its second-breakdown limit (" + qty(t.second_breakdown.ic_a, "A") + " at " +
                        qty(t.second_breakdown.vce_v, "V") + ")",
                    "a lower input voltage or two transistors sharing the current"});
  }
  if (r.output.dropout_v > e.input_min_v) {
    const bool even_nominal = r.output.dropout_v > e.input_nominal_v;
    // The base current is the cause when it takes most of what R1 passes;
    // otherwise the zener's own tolerance and R1's leave too little drop.
    const bool base_starves = base_starved(r);
    add_warning(
        r,
        {"DROPOUT", Severity::Problem,
         name + "the zener falls below its " + qty(kZenerKneeCurrentA, "A") + " knee " +
             (r.output.dropout_v > e.input_max_v ? std::string("anywhere in the envelope at full load")
                                                 : "below " + qty(r.output.dropout_v, "V") + " in") +
             " (R1 high, zener +5 %, hFE min " + format_plain(q.hfe_min) + " needing " +
             qty(q.base_current_a, "A") + " of base current)" +
             (even_nominal && r.output.dropout_v <= e.input_max_v ? ", above even the nominal input" : "") +
             ": the output falls at full load" +
             (even_nominal ? "" : " and low line (" + qty(e.input_min_v, "V") + ")"),
         base_starves ? darlington_cure(r) : "a higher input, or a smaller R1 and a zener of tighter tolerance"});
  }
  if (r.output_v > t.vebo_v) {
    add_warning(r, {"REVERSE_BIAS", Severity::Advice,
                    name +
                        "if the input collapses while the output is held up, its base-emitter "
                        "junction is reverse-biased by up to " +
                        qty(r.output_v, "V") + ", above its VEBO of " + qty(t.vebo_v, "V"),
                    r.negative ? "a diode from input (anode) to output (cathode)"
                               : "a diode from output (anode) to input (cathode)"});
  }
}

// A bleeder that holds the output down without a load must draw well above
// Q1's leakage at a hot junction, which otherwise lifts the output.
std::string minimum_load_cure(const DesignReport& r) {
  const TransistorRating& t = *r.q1.rating;
  const double load_a = std::max(kZenerKneeCurrentA, kLeakageMargin * t.leakage_hot_a);
  return "a minimum load of about " + qty(load_a, "A") + " (" + qty(r.output.wanted_v / load_a, "ohm") +
         " across the output)" +
         (t.leakage_hot_a > 0 ? ": " + format_plain(kLeakageMargin) + " x the sheet's " +
                                    qty(t.leakage_hot_a, "A") + " collector leakage at a hot junction"
                              : "; the sheet's hot leakage is not in our tables, so check it");
}

void part_warnings(DesignReport& r) {
  const ZenerFigures& z = r.d1;
  if (z.rating_w == 0) {
    add_warning(r, {"D1_OVER_POWER", Severity::Danger,
                    "D1: dissipates up to " + qty(z.dissipation_w, "W") + ", more than any standard zener at " +
                        format_percent(r.envelope.power_margin) + " of its rating",
                    "a larger R1 or a lower input voltage"});
  }
  if (z.below_smallest) {
    add_warning(
        r, {"D1_NO_PART", Severity::Problem,
            "D1: no zener is made below 2.4 V (this design wants " + qty(z.voltage_v, "V") +
                "); the smallest, 2.4 V, gives " + qty(z.choices.empty() ? 0 : z.choices.front().output_v, "V") +
                " out for the wanted " + qty(r.output_v, "V"),
            "a shunt voltage reference or forward-biased diodes in place of the zener"});
  }
  if (r.r1.rating_w == 0) {
    add_warning(r, {"R1_OVER_POWER", Severity::Danger,
                    "R1: dissipates up to " + qty(r.r1.worst_w, "W") + ", more than any standard resistor at " +
                        format_percent(r.envelope.power_margin) + " of its rating",
                    "a lower input voltage"});
  }
  const OutputFigures& o = r.output;
  // With a sense resistor fitted the range is the one it leaves.
  const ProtectionFigures& p = r.protection;
  const bool sensed = p.kind == Protection::Limit || p.kind == Protection::Foldback;
  const double min_v = sensed ? p.output_min_v : o.min_v;
  const double max_v = sensed ? p.output_max_v : o.max_v;
  if (o.wanted_v < min_v || o.wanted_v > max_v) {
    add_warning(r, {"OUTPUT_RANGE", Severity::Problem,
                    "Output: " + qty(min_v, "V") + " to " + qty(max_v, "V") + " at full load over the envelope" +
                        (sensed ? " with RS in place" : "") + ", which misses the wanted " + qty(o.wanted_v, "V") +
                        (base_starved(r) ? ": R1 cannot supply the base current" : ""),
                    output_range_cure(r)});
  }
  zener_tolerance_warning(r);
  // The rise a minimum load cures, at 25 C; the drift is the range's.
  if (o.no_load_typical_v > o.wanted_v * (1 + kNoLoadRise)) {
    add_warning(
        r, {"NO_LOAD_RISE", Severity::Advice,
            "Output: without a load it rises to about " + qty(o.no_load_typical_v, "V"), minimum_load_cure(r)});
  }
}

// Where a figure the report rests on is not on a sheet, it says so.
void sheet_notes(DesignReport& r) {
  const TransistorRating& t = *r.q1.rating;
  const std::string name = "Q1 " + r.transistor + ": ";
  constexpr const char* kOutsideHfeRule =
      "): below them the lowest point's figure is held, above them the last one falls as the model's hFE";
  auto range = [](std::span<const SheetPoint> p) {
    return qty(p.front().ic_a, "A") + (p.size() > 1 ? " to " + qty(p.back().ic_a, "A") : "");
  };
  if (!t.hfe_confirmed) {
    r.notes.push_back(name + "hFE min " + format_plain(t.hfe_min.front().value) + " at " +
                      qty(t.hfe_min.front().ic_a, "A") + " could not be confirmed from a data sheet");
  }
  if (r.q1.hfe_outside_sheet) {
    r.notes.push_back(name + "the load current " + qty(r.load_a, "A") + " lies outside the sheet's hFE points (" +
                      range(t.hfe_min) + kOutsideHfeRule);
  }
  if (r.short_circuit.current_outside_sheet) {
    r.notes.push_back(name + "the short-circuit current lies outside the sheet's hFE points (" + range(t.hfe_min) +
                      kOutsideHfeRule);
  }
  if (t.hfe_max <= 0) {
    r.notes.push_back(name + "no hFE max could be confirmed: the short-circuit maximum uses the model's " +
                      format_plain(t.bf));
  }
  if (t.vbe_on_max.empty()) {
    r.notes.push_back(name + "no Vbe(on) max could be confirmed: the worst case uses the model's Vbe");
  } else if (sheet_value(t.vbe_on_max, r.load_a).outside) {
    r.notes.push_back(name + "Vbe(on) max is given only at " + range(t.vbe_on_max) +
                      ": the nearest figure is used");
  }
  if (t.vaf_v > 0) {
    r.notes.push_back(name + "no sheet gives its Early voltage: VAF " + qty(t.vaf_v, "V") +
                      " is our estimate (the hFE-max corner and the simulated corners use it)");
  }
  if (t.theta_ja_estimated) {
    r.notes.push_back(name + "the sheet gives no free-air thermal resistance: " + qty(t.theta_ja_c_per_w, "C/W") +
                      " is an estimate for the " + std::string(t.package) + " package");
  }
  if (t.second_breakdown.vce_v > 0 && r.q1.vce_shorted_v > t.second_breakdown.vce_v) {
    r.notes.push_back(name + "above " + qty(t.second_breakdown.vce_v, "V") +
                      " the second-breakdown limit is taken as constant power, which the sheet's curve "
                      "undercuts");
  }
  const ZenerTc tc = zener_tc(r.d1.voltage_v, r.d1.rating_w);
  if (tc.estimated) {
    r.notes.push_back("D1: its temperature coefficient, " + format_percent(tc.per_c) +
                      "/K, is an estimate: " + std::string(tc.caveat) + " (" + std::string(tc.source) + ")");
  }
  const ZenerPart& ref = nearest_zener_part(r.d1.voltage_v);
  r.notes.push_back("D1: its dynamic resistance at 50 mA, " + qty(r.d1.dynamic_ohm, "ohm") +
                    ", is an estimate: " + std::string(ref.part) + "'s ZZT " + qty(ref.zzt_ohm, "ohm") + " at " +
                    qty(ref.test_a, "A") + " scaled to 50 mA");
}

int severity_rank(Severity s) { return static_cast<int>(s); }

}  // namespace

std::string Corner::text() const {
  return "input " + qty(input_v, "V") + ", R1 " + qty(r1_ohm, "ohm") + ", zener " + qty(zener_v, "V") + ", " +
         (full_load ? "full load" : "no load") +
         (gain == Gain::SheetMin   ? ", hFE min"
          : gain == Gain::SheetMax ? ", hFE max"
                                   : ", typical hFE") +
         (junction_c != kModelTemperatureC ? ", junction " + qty(junction_c, "C") : "") +
         (zener_c != kZenerReferenceC ? ", zener junction " + qty(zener_c, "C") : "");
}

void add_warning(DesignReport& report, ReportWarning warning) {
  auto at = std::find_if(report.warnings.begin(), report.warnings.end(), [&](const ReportWarning& w) {
    return severity_rank(w.severity) > severity_rank(warning.severity);
  });
  report.warnings.insert(at, std::move(warning));
}

size_t warning_count(const DesignReport& report) {
  return static_cast<size_t>(std::count_if(report.warnings.begin(), report.warnings.end(),
                                           [](const ReportWarning& w) { return w.severity != Severity::Advice; }));
}

double resistor_derating(double ambient_c) {
  if (ambient_c <= kResistorFullPowerC) return 1;
  return std::max(0.0, (kResistorZeroPowerC - ambient_c) / (kResistorZeroPowerC - kResistorFullPowerC));
}

double zener_derating(double rating_w, double ambient_c) {
  for (const ZenerDerating& d : kZenerDeratings) {
    if (d.rating_w == rating_w && ambient_c > d.full_power_c) {
      return std::max(0.0, 1 - d.per_c * (ambient_c - d.full_power_c));
    }
  }
  return 1;
}

double next_resistor_rating_w(double power_w, double margin, double ambient_c) {
  return next_rating(kResistorRatingsW, power_w, margin * resistor_derating(ambient_c));
}

double next_zener_rating_w(double power_w, double margin, double ambient_c) {
  for (double rating : kZenerRatingsW) {
    if (power_w <= margin * rating * zener_derating(rating, ambient_c)) return rating;
  }
  return 0;
}

DesignReport make_design_report(const DesignState& design, const ReportEnvelope& envelope) {
  DesignReport r;
  r.negative = design.polarity == "N";
  r.input_v = std::fabs(design_value(design.input_voltage));
  r.output_v = std::fabs(design_value(design.output_voltage));
  r.load_a = std::fabs(design_value(design.load_current));
  r.transistor = design.transistor;

  r.envelope = envelope_figures(design, envelope);
  const EnvelopeFigures& e = r.envelope;

  ZenerFigures& z = r.d1;
  z.voltage_v = design_value(design.zener_voltage);
  ResistorFigures& res = r.r1;
  res.resistance_ohm = design_value(design.standard_resistance);
  TransistorFigures& q1 = r.q1;
  q1.rating = find_transistor_rating(design.transistor);
  q1.collector_current_a = r.load_a;
  q1.nominal_dissipation_w = (r.input_v - r.output_v) * r.load_a;
  q1.vce_shorted_v = e.input_max_v;

  if (q1.rating == nullptr) {
    add_warning(r, {"Q1_UNKNOWN", Severity::Danger, "Q1: no ratings known for transistor \"" + r.transistor + "\"",
                    "one of the five tabled parts"});
  }
  if (!usable(res.resistance_ohm)) {
    add_warning(r, {"R1_MISSING", Severity::Danger, "R1: no standard resistance to report on",
                    "a design with a resistor value"});
  }
  if (q1.rating == nullptr || !usable(res.resistance_ohm) || !usable(r.load_a) || !usable(r.output_v) ||
      !usable(z.voltage_v) || !usable(e.input_min_v) || e.input_max_v < e.input_min_v) {
    if (q1.rating != nullptr && usable(res.resistance_ohm)) {
      add_warning(r, {"DESIGN_INCOMPLETE", Severity::Danger, "the design has a zero or missing value",
                      "a complete design"});
    }
    return r;
  }
  r.analysed = true;
  const TransistorRating& t = *q1.rating;
  const double load_ohm = r.output_v / r.load_a;
  z.dynamic_ohm = zener_dynamic_ohm(z.voltage_v);
  const double r_low = res.resistance_ohm * (1 - e.r_tolerance);
  const double r_high = res.resistance_ohm * (1 + e.r_tolerance);
  CornerSet corners{{e.input_min_v, e.input_max_v},
                    {r_low, r_high},
                    {1 - kZenerTolerance, 1 + kZenerTolerance},
                    {{Gain::SheetMin, e.cold_ambient_c},
                     {Gain::Typical, kModelTemperatureC},
                     {Gain::SheetMax, t.tj_max_c - kJunctionMarginC}},
                    {kZenerReferenceC}};

  // R1 and the zener: nominal as typed, worst at high line, R1 low, Vz low.
  const double drop = r.input_v - z.voltage_v;
  res.current_a = drop / res.resistance_ohm;
  res.dissipation_w = drop * drop / res.resistance_ohm;
  const double worst_drop = std::max(0.0, e.input_max_v - z.voltage_v * (1 - kZenerTolerance));
  res.worst_w = worst_drop * worst_drop / r_low;
  res.rating_w = next_resistor_rating_w(res.worst_w, e.power_margin, e.ambient_c);
  const ZenerModel nominal_zener{z.voltage_v, z.dynamic_ohm};
  const OperatingFigures idle =
      solve_operating_point(make_law(t, Gain::Typical), r.input_v, res.resistance_ohm, nominal_zener, kNoLoad);
  z.nominal_dissipation_w = idle.zener_a * idle.base_v;
  zener_currents(r, corners, load_ohm, z.dynamic_ohm);
  z.rating_w = next_zener_rating_w(z.dissipation_w, e.power_margin, e.ambient_c);
  // Then over the zener's own temperature range.
  zener_temperature(r);
  corners.zener_temperatures = {z.cold_c, kZenerReferenceC, z.hot_c};
  zener_currents(r, corners, load_ohm, z.dynamic_ohm);
  z.rating_w = next_zener_rating_w(z.dissipation_w, e.power_margin, e.ambient_c);
  zener_choices(r);
  explain_resistor(r, envelope);
  explain_zener(r, envelope);

  // The transistor over the envelope.
  transistor_and_output(r, corners, load_ohm, z.dynamic_ohm);
  const SheetValue hfe = hfe_min_at(t, r.load_a);
  q1.hfe_min = hfe.value;
  q1.hfe_outside_sheet = hfe.outside;
  q1.base_current_a = r.load_a / (hfe.value + 1);
  q1.vbe_typical_v = model_vbe_v(t, r.load_a);
  q1.vbe_from_sheet = !t.vbe_on_max.empty();
  q1.vbe_max_v = make_law(t, Gain::SheetMin).vbe(r.load_a);
  q1.vce_v = e.input_max_v - r.output.min_v;
  q1.over_current = r.load_a > t.ic_max_a;
  q1.over_vceo = q1.vce_v > t.vceo_v;
  q1.over_vceo_shorted = q1.vce_shorted_v > t.vceo_v;
  const SecondBreakdown& sb = t.second_breakdown;
  q1.soa_exceeded = sb.vce_v > 0 && q1.vce_v >= sb.vce_v && r.load_a > sb.ic_a * sb.vce_v / q1.vce_v;
  explain_transistor(r, envelope);

  output_behaviour(r, load_ohm, z.dynamic_ohm);
  explain_output(r, envelope);
  ripple_figures(r);
  q1.starves_zener = r.output.dropout_v > e.input_min_v;
  thermal(r);
  explain_thermal(r, envelope);
  q1.over_power = r.thermal.impossible;
  q1.needs_heat_sink = r.thermal.needs_heat_sink && !r.thermal.impossible;
  short_circuit(r);
  explain_short_circuit(r, envelope);
  protection_stage(r);

  transistor_warnings(r);
  short_warnings(r);
  part_warnings(r);
  supply_review(r);
  sheet_notes(r);
  return r;
}

std::vector<AdvisedRating> advised_ratings(const DesignReport& r) {
  std::vector<AdvisedRating> out;
  if (!r.analysed) return out;
  const ThermalFigures& th = r.thermal;
  std::string heat = !th.needs_heat_sink ? "no heat sink needed"
                     : th.impossible     ? "over its rating: no heat sink can do this"
                                         : "heat sink " + qty(*th.theta_sa_c_per_w, "C/W") + " or less";
  out.push_back({"Q1", r.transistor, r.q1.dissipation_w, 0, heat});
  const ZenerFigures& z = r.d1;
  std::string zener_part = qty(z.voltage_v, "V") + " zener";
  if (z.recommended >= 0 && !z.choices[static_cast<size_t>(z.recommended)].part.empty()) {
    zener_part = z.choices[static_cast<size_t>(z.recommended)].part;
  } else if (z.recommended >= 0) {
    zener_part = qty(z.choices[static_cast<size_t>(z.recommended)].voltage_v, "V") + " zener";
  }
  out.push_back({"D1", zener_part, z.dissipation_w, z.rating_w, ""});
  out.push_back({"R1", qty(r.r1.resistance_ohm, "ohm"), r.r1.worst_w, r.r1.rating_w, ""});
  // The parts the chosen protection adds, as the schematic draws them.
  for (const ProtectionPart& p : r.protection.parts) {
    out.push_back({p.reference, p.part, p.dissipation_w, p.rating_w, p.note});
  }
  append_supply_ratings(r, out);
  return out;
}

}  // namespace vesk
