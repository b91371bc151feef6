// The protection stage. The current limit: RS in Q1's emitter lead, Q2 with its
// base-emitter across RS (or across RS and the divider's lower part for
// foldback) and its collector at Q1's base. In a short Q2 sinks all of R1's
// current into the output, so the shorted output carries Q1's limited current
// plus R1's: Ilimit = Vbe2(Ic2, Tj2) / RS + I(R1).
#include <algorithm>
#include <array>
#include <cmath>

#include "report/protection_stage.h"
#include "report/report_format.h"

namespace vesk {
namespace {

// Fuse currents of the IEC 60127 R10 ladder.
// clang-format off
constexpr std::array<double, 27> kFuseA{0.05, 0.063, 0.08, 0.1, 0.125, 0.16, 0.2, 0.25, 0.315,
                                        0.4,  0.5,   0.63, 0.8, 1,     1.25, 1.6, 2,    2.5,
                                        3.15, 4,     5,    6.3, 8,     10,   12.5, 16,  20};
// clang-format on
// E24 mantissas, for the sense resistor and the divider.
constexpr std::array<double, 24> kE24{1.0, 1.1, 1.2, 1.3, 1.5, 1.6, 1.8, 2.0, 2.2, 2.4, 2.7, 3.0,
                                      3.3, 3.6, 3.9, 4.3, 4.7, 5.1, 5.6, 6.2, 6.8, 7.5, 8.2, 9.1};

constexpr std::array<const char*, 5> kNames{"none", "limit", "foldback", "fuse", "external"};

// The E24 value nearest `target` on a log scale with the given side: below
// (<= target), above (>= target) or either.
enum class Side { Below, Above, Nearest };
double e24(double target, Side side) {
  double best = 0;
  for (int decade = -4; decade <= 7; ++decade) {
    for (double m : kE24) {
      const double v = m * std::pow(10.0, decade);
      if (side == Side::Below && v > target * (1 + 1e-9)) continue;
      if (side == Side::Above && v < target * (1 - 1e-9)) continue;
      if (best == 0 || std::fabs(std::log(v / target)) < std::fabs(std::log(best / target))) best = v;
    }
  }
  return best;
}

// Q2's collector current at a base-emitter voltage: the law inverted on log Ic.
double collector_at(const Law& law, double vbe_v) {
  double lo = std::log(1e-15);
  double hi = std::log(100.0);
  if (vbe_v <= law.vbe(std::exp(lo))) return 0;
  for (int i = 0; i < 60; ++i) {
    const double mid = 0.5 * (lo + hi);
    (law.vbe(std::exp(mid)) < vbe_v ? lo : hi) = mid;
  }
  return std::exp(0.5 * (lo + hi));
}

// The circuit with the stage and the output shorted. k is the share of
// EMITTER's voltage at Q2's base (1 without a divider).
struct LimitedShort {
  double output_a = 0;
  double q1_emitter_a = 0;
  double q1_collector_a = 0;
  double q2_a = 0;
  double base_v = 0;
  double emitter_v = 0;
};

LimitedShort limited_short(const Law& q1, const Law& q2, double input_v, double r1_ohm, const ZenerModel& zener,
                           double sense_ohm, double k) {
  LimitedShort s;
  double lo = std::log(1e-12);
  double hi = std::log(std::max(input_v / sense_ohm, 1e-12));
  for (int i = 0; i < 100; ++i) {
    const double mid = 0.5 * (lo + hi);
    const double ie = std::exp(mid);
    const double ve = ie * sense_ohm;
    const double h = q1.hfe(ie);
    const double vb = ve + q1.vbe(ie * h / (h + 1));
    const double f = (input_v - vb) / r1_ohm - zener.current_at(vb) - ie / (h + 1) - collector_at(q2, k * ve);
    (f > 0 ? lo : hi) = mid;
  }
  s.q1_emitter_a = std::exp(0.5 * (lo + hi));
  s.emitter_v = s.q1_emitter_a * sense_ohm;
  const double h = q1.hfe(s.q1_emitter_a);
  s.q1_collector_a = s.q1_emitter_a * h / (h + 1);
  s.base_v = s.emitter_v + q1.vbe(s.q1_collector_a);
  s.q2_a = collector_at(q2, k * s.emitter_v);
  s.output_a = s.q1_emitter_a + s.q2_a;
  return s;
}

// What Q1's advised cooling puts between junction and ambient: the sink it is
// sized for, free air, or (when no sink can do it) an ideal sink.
double q1_theta(const DesignReport& r) {
  const TransistorRating& t = *r.q1.rating;
  const ThermalFigures& th = r.thermal;
  if (!th.needs_heat_sink) return t.theta_ja_c_per_w;
  if (!t.heat_sink_mountable) return t.theta_ja_c_per_w;
  const double mount = t.theta_jc_c_per_w + r.envelope.theta_cs_c_per_w;
  return th.theta_sa_c_per_w ? mount + *th.theta_sa_c_per_w : mount;
}

struct ShortCorners {
  double r_low = 0;
  double r_high = 0;
};

// The limit stage's figures for a sense resistor and divider share k.
struct StageFigures {
  LimitedShort most;   // input max, R1 low, zener high, Q2 cold at the sheet's Vbe max
  LimitedShort least;  // input min, R1 high, zener low, Q2 hot and typical
  double q2_junction_c = 0;
};

StageFigures stage_figures(const DesignReport& r, double sense_ohm, double k) {
  const EnvelopeFigures& e = r.envelope;
  const TransistorRating& t = *r.q1.rating;
  const TransistorRating& q2 = sense_transistor_rating(t.pnp);
  const double r_low = r.r1.resistance_ohm * (1 - e.r_tolerance);
  const double r_high = r.r1.resistance_ohm * (1 + e.r_tolerance);
  const double vz = r.d1.voltage_v;
  const ZenerModel high{(1 + kZenerTolerance) * vz, r.d1.dynamic_ohm};
  const ZenerModel low{(1 - kZenerTolerance) * vz, r.d1.dynamic_ohm};
  StageFigures f;
  // Most: input max, R1 low, cold. A Q2 at the sheet's Vbe max lets Q1 carry
  // most; one at the model's Vbe leaves the base lowest, so that R1 passes
  // most: the larger of the two.
  const Law q1_most = make_law(t, Gain::SheetMax, e.cold_ambient_c, e.input_max_v);
  f.most = limited_short(q1_most, make_law(q2, Gain::SheetMin, e.cold_ambient_c), e.input_max_v, r_low, high,
                         sense_ohm, k);
  const LimitedShort low_base = limited_short(q1_most, make_law(q2, Gain::Typical, e.cold_ambient_c),
                                              e.input_max_v, r_low, high, sense_ohm, k);
  if (low_base.output_a > f.most.output_a) f.most = low_base;
  // Hot: Q2's own dissipation in the short heats its junction above the
  // ambient; twice round is enough for the figure to settle.
  f.q2_junction_c = e.ambient_c;
  for (int i = 0; i < 2; ++i) {
    f.least = limited_short(make_law(t, Gain::SheetMin, e.ambient_c), make_law(q2, Gain::Typical, f.q2_junction_c),
                            e.input_min_v, r_high, low, sense_ohm, k);
    f.q2_junction_c = e.ambient_c + f.least.q2_a * (f.least.base_v - 0) * q2.theta_ja_c_per_w;
  }
  return f;
}

void limit_stage(DesignReport& r) {
  ProtectionFigures& p = r.protection;
  const EnvelopeFigures& e = r.envelope;
  const TransistorRating& t = *r.q1.rating;
  const TransistorRating& q2 = sense_transistor_rating(t.pnp);
  p.sense_transistor = std::string(q2.part);
  // RS: the largest E24 value that starts limiting no lower than kLimitLow x
  // the load with Q2 hot, taking kLimitOnsetShare of Q1's base current.
  const double base_a = r.load_a / (model_hfe(t, r.load_a) + 1);
  const double onset_v = make_law(q2, Gain::Typical, e.ambient_c).vbe(std::max(kLimitOnsetShare * base_a, 1e-9));
  p.sense_ohm = e24(onset_v / (kLimitLow * r.load_a), Side::Below);
  p.onset_a = onset_v / p.sense_ohm;
  const StageFigures f = stage_figures(r, p.sense_ohm, 1);
  p.limit_current_a = f.most.output_a;
  p.limit_current_min_a = f.least.output_a;
  p.q2_current_a = f.most.q2_a;
  // Q2 sits between Q1's base and the output: Vce2 = Vbase.
  p.q2_w = f.most.q2_a * f.most.base_v;
  p.q2_rating_w = std::max(0.0, (q2.tj_max_c - e.ambient_c) / q2.theta_ja_c_per_w);
  p.q2_over = p.q2_current_a > kCurrentMargin * q2.ic_max_a || p.q2_w > p.q2_rating_w;
  p.sense_w = f.most.q1_emitter_a * f.most.q1_emitter_a * p.sense_ohm;
  p.sense_rating_w = next_resistor_rating_w(p.sense_w, e.power_margin, e.ambient_c);
  p.output_drop_v = r.load_a * p.sense_ohm;
  // The emitter is held where it was; RS and the load divide it.
  const double load_ohm = r.output_v / r.load_a;
  p.output_min_v = r.output.min_v * load_ohm / (load_ohm + p.sense_ohm);
  p.output_max_v = r.output.max_v * load_ohm / (load_ohm + p.sense_ohm);
  p.cannot_work = r.load_a < kLimitLoadPerR1Current * r.r1.current_a;
  p.q1_short_w = (e.input_max_v - f.most.emitter_v) * f.most.q1_collector_a;
  p.q1_short_a = f.most.q1_collector_a;
  const double r_low = r.r1.resistance_ohm * (1 - e.r_tolerance);
  const double drop = e.input_max_v - f.most.base_v;
  p.r1_short_w = drop * drop / r_low;
}

void foldback_stage(DesignReport& r) {
  ProtectionFigures& p = r.protection;
  const EnvelopeFigures& e = r.envelope;
  const TransistorRating& t = *r.q1.rating;
  const TransistorRating& q2 = sense_transistor_rating(t.pnp);
  // Isc = Vbe2 / (k RS) with the output shorted, Vbe2 at its highest (cold,
  // the sheet's maximum, at R1's short current); the knee at full output,
  // Ik = (Vbe2 + (1 - k) Vout) / (k RS), with Vbe2 at its lowest (hot, at the
  // onset). RS rounds up, and k then follows from the knee.
  const double vbe_low = p.onset_a * p.sense_ohm;
  const double vbe_high = make_law(q2, Gain::SheetMin, e.cold_ambient_c).vbe(std::max(p.q2_current_a, 1e-9));
  const double knee = kLimitLow * r.load_a;
  const double target = kFoldbackShare * p.cooling_carries_w / e.input_max_v;
  const double one_minus_k = (knee / target * vbe_high - vbe_low) / r.output_v;
  // Not less than a tenth at Q2's base: below that the divider's tolerance
  // decides the limit.
  const double k_wanted = std::clamp(1 - one_minus_k, 0.1, 1.0);
  const double sense = e24(vbe_high / (k_wanted * target), Side::Above);
  double k = (vbe_low + r.output_v) / (knee * sense + r.output_v);
  if (k >= 1) return;  // the plain limit already sits under the knee
  const double divider_a =
      std::max(kDividerMinCurrentA, 10 * p.q2_current_a / hfe_min_at(q2, p.q2_current_a).value);
  const double total = r.output_v / divider_a;
  p.divider_bottom_ohm = e24(k * total, Side::Nearest);
  p.divider_top_ohm = e24(p.divider_bottom_ohm * (1 - k) / k, Side::Nearest);
  k = p.divider_bottom_ohm / (p.divider_top_ohm + p.divider_bottom_ohm);
  p.sense_ohm = sense;
  p.foldback_fitted = true;
  p.knee_a = (vbe_low + (1 - k) * r.output_v) / (k * sense);
  const StageFigures f = stage_figures(r, sense, k);
  p.foldback_short_a = f.most.q1_emitter_a;
  p.limit_current_a = f.most.output_a;
  p.limit_current_min_a = f.least.output_a;
  p.q2_current_a = f.most.q2_a;
  p.q2_w = f.most.q2_a * f.most.base_v;
  p.q2_over = p.q2_current_a > kCurrentMargin * q2.ic_max_a || p.q2_w > p.q2_rating_w;
  // RS carries the most at the knee, running.
  p.sense_w = p.knee_a * p.knee_a * sense;
  p.sense_rating_w = next_resistor_rating_w(p.sense_w, e.power_margin, e.ambient_c);
  p.output_drop_v = r.load_a * sense;
  const double load_ohm = r.output_v / r.load_a;
  p.output_min_v = r.output.min_v * load_ohm / (load_ohm + sense);
  p.output_max_v = r.output.max_v * load_ohm / (load_ohm + sense);
  p.q1_short_w = (e.input_max_v - f.most.emitter_v) * f.most.q1_collector_a;
  p.q1_short_a = f.most.q1_collector_a;
  p.foldback_short_enough = p.q1_short_w <= p.cooling_carries_w;
  const double r_low = r.r1.resistance_ohm * (1 - e.r_tolerance);
  const double drop = e.input_max_v - f.most.base_v;
  p.r1_short_w = drop * drop / r_low;
}

// The heat sink that holds Q1's junction at its design limit at power_w, when
// one can be built (at or above kPracticalThetaSaCPerW).
std::optional<double> buildable_sink(const DesignReport& r, double power_w) {
  const TransistorRating& t = *r.q1.rating;
  if (!t.heat_sink_mountable || power_w <= 0) return std::nullopt;
  const double sink = (r.thermal.junction_design_c - r.envelope.ambient_c) / power_w - t.theta_jc_c_per_w -
                      r.envelope.theta_cs_c_per_w;
  if (sink < kPracticalThetaSaCPerW) return std::nullopt;
  return sink;
}

void q1_in_the_short(DesignReport& r, double collector_a) {
  ProtectionFigures& p = r.protection;
  const TransistorRating& t = *r.q1.rating;
  const EnvelopeFigures& e = r.envelope;
  const double theta = q1_theta(r);
  p.q1_short_junction_c = e.ambient_c + p.q1_short_w * theta;
  const SecondBreakdown& sb = t.second_breakdown;
  const bool soa = sb.vce_v > 0 && e.input_max_v >= sb.vce_v && collector_a > sb.ic_a * sb.vce_v / e.input_max_v;
  p.q1_short_survives = p.q1_short_junction_c <= t.tj_max_c && collector_a <= t.ic_max_a && !soa;
  p.r1_short_over = r.r1.rating_w == 0 || p.r1_short_w > r.r1.rating_w;
}

void fuse_stage(DesignReport& r) {
  ProtectionFigures& p = r.protection;
  const EnvelopeFigures& e = r.envelope;
  const double r_low = r.r1.resistance_ohm * (1 - e.r_tolerance);
  p.input_current_max_a = r.load_a + std::max(0.0, e.input_max_v - (1 - kZenerTolerance) * r.d1.voltage_v) / r_low;
  for (double f : kFuseA) {
    if (p.input_current_max_a <= kFuseLoadShare * f) {
      p.fuse_a = f;
      break;
    }
  }
  if (p.fuse_a == 0) return;
  p.fuse_load = p.input_current_max_a / p.fuse_a;
  // In a short the fuse carries Q1's current and R1's, least at low line.
  const double r_high = r.r1.resistance_ohm * (1 + e.r_tolerance);
  const double least = r.short_circuit.current_min_a + std::max(0.0, e.input_min_v - 1.4) / r_high;
  p.fuse_short_ratio = least / p.fuse_a;
  p.fuse_opens_quickly = p.fuse_short_ratio >= kFuseQuickRatio;
}

ProtectionPart resistor(const char* ref, double ohm, double w, double rating_w, const char* a, const char* b,
                        const char* note) {
  ProtectionPart part{ref, PartKind::Resistor, qty(ohm, "ohm"), ohm, "", "", w, rating_w, "", {a, b}, note};
  part.rating = rating_w > 0 ? format_rating_w(rating_w) : "above 100 W";
  part.part = qty(ohm, "ohm") + " " + part.rating;
  return part;
}

void stage_parts(DesignReport& r) {
  ProtectionFigures& p = r.protection;
  if (p.kind == Protection::Limit || p.kind == Protection::Foldback) {
    const TransistorRating& q2 = sense_transistor_rating(r.q1.rating->pnp);
    p.q1_emitter_net = kProtectNetEmitter;
    p.parts.push_back(resistor("RS", p.sense_ohm, p.sense_w, p.sense_rating_w, kProtectNetEmitter,
                               kProtectNetOutput, "current-limit sense resistor"));
    const char* q2_base = p.foldback_fitted ? kProtectNetSense : kProtectNetEmitter;
    p.parts.push_back({"Q2",
                       PartKind::Transistor,
                       std::string(q2.part),
                       0,
                       std::string(q2.part),
                       std::string(q2.package),
                       p.q2_w,
                       0,
                       "Ptot " + qty(p.q2_rating_w, "W") + " at the ambient",
                       {kProtectNetBase, q2_base, kProtectNetOutput},
                       "current-limit transistor, sinks Q1's base current"});
    if (p.foldback_fitted) {
      const double ve = r.output_v + p.knee_a * p.sense_ohm;
      const double k = p.divider_bottom_ohm / (p.divider_top_ohm + p.divider_bottom_ohm);
      const double top_w = (ve * (1 - k)) * (ve * (1 - k)) / p.divider_top_ohm;
      const double bottom_w = (ve * k) * (ve * k) / p.divider_bottom_ohm;
      p.parts.push_back(resistor("R2", p.divider_top_ohm, top_w,
                                 next_resistor_rating_w(top_w, r.envelope.power_margin, r.envelope.ambient_c),
                                 kProtectNetEmitter, kProtectNetSense, "foldback divider, upper"));
      p.parts.push_back(resistor("R3", p.divider_bottom_ohm, bottom_w,
                                 next_resistor_rating_w(bottom_w, r.envelope.power_margin, r.envelope.ambient_c),
                                 kProtectNetSense, kProtectNetGround, "foldback divider, lower"));
    }
  }
  if (p.kind == Protection::Fuse && p.fuse_a > 0) {
    p.supply_net = kProtectNetSupply;
    p.parts.push_back({"F1",
                       PartKind::Fuse,
                       qty(p.fuse_a, "A"),
                       p.fuse_a,
                       qty(p.fuse_a, "A") + " time-lag",
                       "5x20 mm",
                       0,
                       0,
                       qty(p.fuse_a, "A") + " T (IEC 60127-2)",
                       {kProtectNetSupply, kProtectNetInput},
                       "protects the wiring and R1, not Q1"});
  }
}

std::string stage_text(const ProtectionFigures& p) {
  std::string s = qty(p.sense_ohm, "ohm") + " sense resistor RS (" + format_rating_w(p.sense_rating_w) +
                  ") in the emitter lead and a " + p.sense_transistor +
                  " (Q2: base-emitter across RS, collector at Q1's base)";
  if (p.foldback_fitted) {
    s +=
        ", its base on a divider of " + qty(p.divider_top_ohm, "ohm") + " and " + qty(p.divider_bottom_ohm, "ohm");
  }
  return s;
}

std::string q1_name(const DesignReport& r) { return "Q1 " + r.transistor + ": "; }

void unlimited_short_warning(DesignReport& r, const std::string& cure) {
  const ShortCircuitFigures& s = r.short_circuit;
  const ProtectionFigures& p = r.protection;
  const TransistorRating& t = *r.q1.rating;
  const bool external = p.kind == Protection::External;
  // A short the advised cooling cannot survive is a danger; one it survives
  // but that runs the junction past its design limit is a problem.
  const bool destroyed = s.over_power || s.over_current || s.soa_exceeded || !p.q1_short_survives;
  if (!destroyed && s.transistor_w <= p.cooling_carries_w) return;
  std::string what = q1_name(r) + "a shorted output passes up to " + qty(s.current_max_a, "A") + " and puts " +
                     qty(s.transistor_w, "W") + " into it";
  std::vector<std::string> over;
  if (p.q1_short_junction_c > t.tj_max_c) {
    over.push_back("Tj max on its cooling: the junction would " + junction_words(p.q1_short_junction_c, t));
  }
  if (s.over_current) over.push_back("Ic max " + qty(t.ic_max_a, "A"));
  if (s.soa_exceeded) over.push_back("the second-breakdown limit");
  if (destroyed && !over.empty()) {
    what += " (above its ";
    for (size_t i = 0; i < over.size(); ++i) what += (i ? ", " : "") + over[i];
    what += ")";
  } else {
    what += ", more than the " + qty(p.cooling_carries_w, "W") + " its cooling carries";
  }
  if (external) {
    add_warning(r,
                {"SHORT_CIRCUIT", Severity::Advice,
                 what + ": an external current limit is stated (--short-protected) and not checked here",
                 "make sure it holds Q1 within " + qty(p.cooling_carries_w, "W") + " and R1 within its rating"});
    return;
  }
  std::string tail = ": nothing limits the current";
  if (p.kind == Protection::Fuse) tail = ": the fuse cannot protect it (a time-lag fuse takes seconds to minutes)";
  add_warning(r, {"SHORT_CIRCUIT", destroyed ? Severity::Danger : Severity::Problem, what + tail, cure});
}

void limited_short_warnings(DesignReport& r) {
  const ProtectionFigures& p = r.protection;
  const TransistorRating& t = *r.q1.rating;
  const TransistorRating& q2 = sense_transistor_rating(t.pnp);
  if (p.cannot_work) {
    add_warning(r, {"LIMIT_CANNOT_WORK", Severity::Problem,
                    "Current limit: cannot work at a " + qty(r.load_a, "A") + " load: R1's own current (" +
                        qty(r.r1.current_a, "A") + " nominal, " + qty(p.q2_current_a, "A") +
                        " shorted) flows through Q2 into a short, so the shorted output carries up to " +
                        qty(p.limit_current_a, "A") + " whatever RS is",
                    "a fuse for the wiring and R1 (--protect fuse) and a larger R1, or a limit on the load side"});
  }
  if (!p.q1_short_survives) {
    add_warning(
        r, {"SHORT_CIRCUIT", Severity::Danger,
            q1_name(r) + "in a lasting limited short it carries " + qty(p.limit_current_a - p.q2_current_a, "A") +
                " at " + qty(r.envelope.input_max_v, "V") + " and takes " + qty(p.q1_short_w, "W") +
                ", more than the " + qty(p.cooling_carries_w, "W") + " its cooling carries (its junction would " +
                junction_words(p.q1_short_junction_c, t) + ")",
            p.kind == Protection::Limit && p.foldback_needed
                ? std::string("a foldback divider (--protect foldback), or a larger heat sink")
                : std::string("a larger heat sink, or a lower input voltage")});
  } else if (p.q1_short_junction_c > r.thermal.junction_design_c) {
    add_warning(r, {"SHORT_CIRCUIT", Severity::Problem,
                    q1_name(r) + "in a lasting limited short it takes " + qty(p.q1_short_w, "W") +
                        " and its junction would reach " + qty(p.q1_short_junction_c, "C") +
                        ", above the design limit " + qty(r.thermal.junction_design_c, "C"),
                    "a larger heat sink"});
  }
  if (p.r1_short_over) {
    const double rating = next_resistor_rating_w(p.r1_short_w);
    add_warning(r, {"SHORT_R1", Severity::Danger,
                    "R1: a lasting limited short puts " + qty(p.r1_short_w, "W") + " into it, above its advised " +
                        (r.r1.rating_w > 0 ? format_rating_w(r.r1.rating_w) : std::string("rating")),
                    "R1 rated " + (rating > 0 ? format_rating_w(rating) : std::string("above 100 W"))});
  }
  if (p.sense_rating_w == 0) {
    add_warning(r,
                {"LIMIT_RS", Severity::Danger,
                 "RS: the limited short puts " + qty(p.sense_w, "W") + " into it, more than any standard resistor",
                 "a lower input voltage"});
  }
  if (p.q2_over) {
    add_warning(r, {"LIMIT_Q2", Severity::Danger,
                    "Q2 " + p.sense_transistor + ": in the short it sinks " + qty(p.q2_current_a, "A") +
                        " and takes " + qty(p.q2_w, "W") + " (Ic max " + qty(q2.ic_max_a, "A") + ", Ptot " +
                        qty(p.q2_rating_w, "W") + " at the ambient)",
                    "a larger R1, so that less current reaches Q2"});
  }
  std::string stage = stage_text(p) + ": the limited short carries " + qty(p.limit_current_min_a, "A") + " to " +
                      qty(p.limit_current_a, "A") + " (R1's " + qty(p.q2_current_a, "A") +
                      " through Q2 included); the output drops " + qty(p.output_drop_v, "V") + " at full load";
  if (p.foldback_fitted) {
    stage += "; it folds back from " + qty(p.knee_a, "A") + " to " + qty(p.foldback_short_a, "A") +
             " in Q1 when shorted (a load that draws constant current may not start)";
  } else if (p.kind == Protection::Foldback) {
    stage += "; no foldback divider needed: the plain limit stays within Q1's cooling";
  }
  add_warning(r, {"CURRENT_LIMIT", Severity::Advice, "Current limit: " + stage, ""});
}

void fuse_warnings(DesignReport& r, const std::string& cure) {
  const ProtectionFigures& p = r.protection;
  unlimited_short_warning(r, cure);
  const ShortCircuitFigures& s = r.short_circuit;
  const bool r1_safe =
      p.fuse_opens_quickly && r.r1.rating_w > 0 && s.resistor_w <= kShortTimeOverload * r.r1.rating_w;
  if (s.resistor_over_rating) {
    add_warning(r, {"SHORT_R1", r1_safe ? Severity::Advice : Severity::Danger,
                    "R1: a shorted output puts " + qty(s.resistor_w, "W") + " into it" +
                        (r1_safe ? "; the fuse opens within seconds, which it survives"
                                 : ", above its advised rating, for as long as the fuse takes to open"),
                    r1_safe ? "" : "R1 rated for a lasting short"});
  }
  if (p.fuse_a == 0) return;
  std::string opens = p.fuse_short_ratio >= kFuseQuickRatio  ? "within 0.15 to 3 s"
                      : p.fuse_short_ratio >= kFuseSlowRatio ? "only after up to 2 min"
                                                             : "perhaps never";
  add_warning(r, {"FUSE", p.fuse_short_ratio < kFuseSlowRatio ? Severity::Problem : Severity::Advice,
                  "F1: " + qty(p.fuse_a, "A") + " time-lag carries " + qty(p.input_current_max_a, "A") +
                      " at high line (" + format_percent(p.fuse_load) + " of its rating) and opens " + opens +
                      " on a short (" + format_plain(p.fuse_short_ratio) +
                      " x its rating); it protects the wiring and R1, not Q1",
                  p.fuse_short_ratio < kFuseSlowRatio ? "a current limit (--protect limit)" : ""});
}

}  // namespace

std::string_view protection_name(Protection kind) { return kNames[static_cast<size_t>(kind)]; }

std::optional<Protection> protection_from_name(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (name == kNames[i]) return static_cast<Protection>(i);
  }
  return std::nullopt;
}

std::string_view part_kind_name(PartKind kind) {
  switch (kind) {
    case PartKind::Resistor: return "resistor";
    case PartKind::Transistor: return "transistor";
    case PartKind::Fuse: return "fuse";
  }
  return "resistor";
}

void protection_stage(DesignReport& r) {
  ProtectionFigures& p = r.protection;
  p.kind = r.envelope.protection;
  p.cooling_carries_w = std::max(0.0, (r.thermal.junction_design_c - r.envelope.ambient_c) / q1_theta(r));
  limit_stage(r);
  const bool stage = p.kind == Protection::Limit || p.kind == Protection::Foldback;
  // A limited short needs no foldback when a heat sink that can be built
  // carries it; with the stage fitted that sink is the one advised.
  const std::optional<double> short_sink = buildable_sink(r, p.q1_short_w);
  p.foldback_needed = p.q1_short_w > p.cooling_carries_w && !short_sink;
  if (p.kind == Protection::Foldback && p.foldback_needed) foldback_stage(r);
  fuse_stage(r);
  if (stage) {
    if (p.q1_short_w > p.cooling_carries_w && !r.thermal.impossible) {
      if (const std::optional<double> sink = buildable_sink(r, p.q1_short_w)) {
        ThermalFigures& th = r.thermal;
        th.needs_heat_sink = true;
        th.impossible = false;
        th.theta_sa_c_per_w = *sink;
        th.sized_for_short_w = p.q1_short_w;
        r.q1.needs_heat_sink = true;
        r.q1.over_power = false;
        p.cooling_carries_w = p.q1_short_w;
      }
    }
    // R1 is rated for the lasting short the stage allows.
    const double r1_rating = next_resistor_rating_w(p.r1_short_w, r.envelope.power_margin, r.envelope.ambient_c);
    if (r1_rating > r.r1.rating_w || r1_rating == 0) r.r1.rating_w = r1_rating;
    q1_in_the_short(r, p.q1_short_a);
  } else {
    // The bare short.
    p.q1_short_w = r.short_circuit.transistor_w;
    p.r1_short_w = r.short_circuit.resistor_w;
    q1_in_the_short(r, r.short_circuit.current_max_a);
  }
  stage_parts(r);
  // The older JSON fields.
  ShortCircuitFigures& s = r.short_circuit;
  s.limit_sense_ohm = p.sense_ohm;
  s.limit_current_a = p.limit_current_a;
  s.limit_sense_w = p.sense_w;
  s.limit_sense_rating_w = p.sense_rating_w;
  s.limit_q1_w = p.q1_short_w;
  s.limit_transistor = p.sense_transistor;
  s.limit_transistor_a = p.q2_current_a;
  s.limit_transistor_fits = !p.q2_over;
  s.fuse_a = p.fuse_a;
  s.fuse_blows = p.fuse_short_ratio >= kFuseSlowRatio;
}

void short_warnings(DesignReport& r) {
  const ProtectionFigures& p = r.protection;
  const ShortCircuitFigures& s = r.short_circuit;
  std::string cure;
  if (p.cannot_work) {
    cure = std::string(p.kind == Protection::Fuse ? "a pass transistor that survives the short"
                                                  : "a fuse for the wiring and R1 (--protect fuse)") +
           "; a current limit cannot work at this load (R1's " + qty(r.r1.current_a, "A") +
           " would flow through it into the short)";
  } else {
    cure = "a current limit (--protect limit: " + stage_text(p) + ", limiting at up to " +
           qty(p.limit_current_a, "A") +
           (p.foldback_needed ? ", with a foldback divider: --protect foldback" : "") + ")";
  }
  switch (p.kind) {
    case Protection::Limit:
    case Protection::Foldback: limited_short_warnings(r); return;
    case Protection::Fuse: fuse_warnings(r, cure); return;
    case Protection::None:
    case Protection::External: break;
  }
  unlimited_short_warning(r, cure);
  if (s.resistor_over_rating) {
    const bool external = p.kind == Protection::External;
    const double rating = next_resistor_rating_w(s.resistor_w);
    add_warning(
        r, {"SHORT_R1", external ? Severity::Advice : Severity::Danger,
            "R1: a shorted output puts " + qty(s.resistor_w, "W") + " into it, above its advised " +
                (r.r1.rating_w > 0 ? format_rating_w(r.r1.rating_w) : std::string("rating")) +
                (external ? "; the stated external limit must hold it" : ""),
            "a fuse (--protect fuse), or R1 rated " +
                (rating > 0 ? format_rating_w(rating) : std::string("above 100 W")) + " for a lasting short"});
  }
}

}  // namespace vesk
