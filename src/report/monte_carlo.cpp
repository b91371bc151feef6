// Each build draws, in this order and always all of them (so that a tightened
// run sees the same parts with only one spread narrowed): the input, R1, the
// zener voltage, Q1's place in its sheet's hFE range and in its Vbe range, and
// the ambient. Uniform inside each range, since the sheets give limits only.
#include "report/monte_carlo.h"

#include <algorithm>
#include <cmath>

#include "report/operating_point.h"
#include "report/random_stream.h"
#include "report/report_format.h"

namespace vesk {
namespace {

// Q1 of one build: its gain a fixed share of the way from the sheet's hFE min
// to its hFE max at every current, its Vbe a fixed share of the way from the
// model's to the sheet's Vbe(on) max.
struct DrawnLaw {
  const Law* gain_low;
  const Law* gain_high;
  const Law* vbe_low;
  const Law* vbe_high;
  double gain_at = 0;
  double vbe_at = 0;
  double hfe(double ic_a) const {
    const double low = gain_low->hfe(ic_a);
    return low + gain_at * (gain_high->hfe(ic_a) - low);
  }
  double vbe(double ic_a) const {
    const double low = vbe_low->vbe(ic_a);
    return low + vbe_at * (vbe_high->vbe(ic_a) - low);
  }
};

// What a run draws R1 and the zener from.
struct Spreads {
  double r1_ohm = 0;
  double r_tolerance = 0;
  double zener_tolerance = kZenerTolerance;
};

enum Rating { kQ1Junction, kQ1Current, kQ1Vce, kD1Power, kR1Power, kRatingCount };

struct Run {
  int in_window = 0;
  int within_ratings = 0;
  int good = 0;
  std::array<int, kRatingCount> failed{};
  // Kept only when asked for.
  std::vector<double> output_v, q1_w, junction_c, zener_a;
};

// With a current-limit stage fitted its sense resistor sits between the
// emitter and the load: the emitter is held where it was and RS and the load
// divide it (as the review's own range with RS does).
double output_divider(const DesignReport& r) {
  const ProtectionFigures& p = r.protection;
  const bool fitted = (p.kind == Protection::Limit || p.kind == Protection::Foldback) && p.sense_ohm > 0;
  const double load_ohm = r.output_v / r.load_a;
  return fitted ? load_ohm / (load_ohm + p.sense_ohm) : 1;
}

double between(double low, double high, double u) { return low + u * (high - low); }
double within(double nominal, double tolerance, double u) { return nominal * (1 + tolerance * (2 * u - 1)); }

// Q1's junction-to-ambient path with the cooling the report advises.
double q1_theta(const DesignReport& r) {
  const TransistorRating& t = *r.q1.rating;
  if (r.thermal.theta_sa_c_per_w) {
    return t.theta_jc_c_per_w + r.envelope.theta_cs_c_per_w + *r.thermal.theta_sa_c_per_w;
  }
  return t.theta_ja_c_per_w;
}

Run run_builds(const DesignReport& r, const Spreads& spreads, const MonteCarloSettings& settings,
               double window_low, double window_high, bool keep) {
  const TransistorRating& t = *r.q1.rating;
  const EnvelopeFigures& e = r.envelope;
  // The laws of the review's corners: hFE min with the Vbe max of the cold
  // junction, the model at 27 C, hFE max (its Early rise at each build's input).
  const Law minimum = make_law(t, Gain::SheetMin, e.cold_ambient_c);
  const Law typical = make_law(t, Gain::Typical);
  const double load_ohm = r.output_v / r.load_a;
  const double theta = q1_theta(r);
  const double ambient_low = std::min(kRoomAmbientC, e.ambient_c);
  const double divider = output_divider(r);
  Run run;
  if (keep) {
    for (std::vector<double>* v : {&run.output_v, &run.q1_w, &run.junction_c, &run.zener_a}) {
      v->reserve(static_cast<size_t>(settings.samples));
    }
  }
  RandomStream random(settings.seed);
  OperatingFigures previous;
  bool have_previous = false;
  for (int i = 0; i < settings.samples; ++i) {
    const double input_v = between(e.input_min_v, e.input_max_v, random.uniform());
    const double r1_ohm = within(spreads.r1_ohm, spreads.r_tolerance, random.uniform());
    const ZenerModel zener{within(r.d1.voltage_v, spreads.zener_tolerance, random.uniform()), r.d1.dynamic_ohm};
    const double gain_at = random.uniform();
    const double vbe_at = random.uniform();
    const double ambient_c = between(ambient_low, e.ambient_c, random.uniform());

    const Law maximum = make_law(t, Gain::SheetMax, kModelTemperatureC, input_v);
    const DrawnLaw law{&minimum, &maximum, &typical, &minimum, gain_at, vbe_at};
    const OperatingFigures full =
        solve_operating_point(law, input_v, r1_ohm, zener, load_ohm, have_previous ? &previous : nullptr);
    const OperatingFigures idle = solve_operating_point(law, input_v, r1_ohm, zener, kNoLoad);
    previous = full;
    have_previous = true;

    const double junction_c = ambient_c + full.q1_w * theta;
    const double r1_w = std::max(full.r1_a * full.r1_a, idle.r1_a * idle.r1_a) * r1_ohm;
    std::array<bool, kRatingCount> over{};
    over[kQ1Junction] = junction_c > t.tj_max_c;
    over[kQ1Current] = full.collector_a > t.ic_max_a;
    over[kQ1Vce] = input_v - full.output_v > t.vceo_v;
    over[kD1Power] = r.d1.rating_w <= 0 || idle.zener_a * idle.base_v > r.d1.rating_w;
    over[kR1Power] = r.r1.rating_w <= 0 || r1_w > r.r1.rating_w;
    const bool rated = std::none_of(over.begin(), over.end(), [](bool b) { return b; });
    const double output_v = full.output_v * divider;
    const bool in_window = output_v >= window_low && output_v <= window_high;
    for (size_t k = 0; k < over.size(); ++k) run.failed[k] += over[k] ? 1 : 0;
    run.within_ratings += rated ? 1 : 0;
    run.in_window += in_window ? 1 : 0;
    run.good += rated && in_window ? 1 : 0;
    if (keep) {
      run.output_v.push_back(output_v);
      run.q1_w.push_back(full.q1_w);
      run.junction_c.push_back(junction_c);
      run.zener_a.push_back(full.zener_a);
    }
  }
  return run;
}

FigureSpread spread_of(std::vector<double>& values) {
  FigureSpread f;
  if (values.empty()) return f;
  std::sort(values.begin(), values.end());
  for (size_t i = 0; i < kMonteCarloPercentiles.size(); ++i) {
    f.percentiles[i] = percentile_of_sorted(values, kMonteCarloPercentiles[i].percent);
  }
  f.min = values.front();
  f.max = values.back();
  return f;
}

double share(int count, int samples) { return samples > 0 ? static_cast<double>(count) / samples : 0; }

std::vector<std::string> distributions(const DesignReport& r, const Spreads& s) {
  const TransistorRating& t = *r.q1.rating;
  const EnvelopeFigures& e = r.envelope;
  const double ambient_low = std::min(kRoomAmbientC, e.ambient_c);
  std::vector<std::string> out;
  out.push_back("input uniform from " + qty(e.input_min_v, "V") + " to " + qty(e.input_max_v, "V"));
  out.push_back("R1 uniform within +-" + format_percent(s.r_tolerance) + " of " + qty(s.r1_ohm, "ohm"));
  out.push_back("zener uniform within +-" + format_percent(s.zener_tolerance) + " of " + qty(r.d1.voltage_v, "V") +
                ", its dynamic resistance the estimate " + qty(r.d1.dynamic_ohm, "ohm"));
  const std::string hfe_high = t.hfe_max > 0 ? "the sheet's hFE max (" + format_plain(t.hfe_max) + " at " +
                                                   qty(t.hfe_max_at_a, "A") + ", falling as the model's)"
                                             : "the model's hFE (no hFE max confirmed)";
  out.push_back("Q1's hFE uniform between the sheet's hFE min and " + hfe_high +
                " at its current, one place in that range per part");
  out.push_back(t.vbe_on_max.empty()
                    ? "Q1's Vbe uniform between the model's at 27 C and its own at the cold ambient " +
                          qty(e.cold_ambient_c, "C") + " (no Vbe(on) max confirmed)"
                    : "Q1's Vbe uniform between the model's at 27 C and the sheet's Vbe(on) max at the cold "
                      "ambient " +
                          qty(e.cold_ambient_c, "C"));
  if (output_divider(r) < 1) {
    out.push_back("the output with the current limit's RS " + qty(r.protection.sense_ohm, "ohm") +
                  " in place: the emitter's x Rload / (Rload + RS)");
  }
  out.push_back(ambient_low < e.ambient_c
                    ? "ambient uniform from " + qty(ambient_low, "C") + " to " + qty(e.ambient_c, "C")
                    : "ambient " + qty(e.ambient_c, "C"));
  return out;
}

}  // namespace

double percentile_of_sorted(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  const double rank = p / 100 * static_cast<double>(sorted.size() - 1);
  const size_t below = static_cast<size_t>(std::floor(rank));
  if (below + 1 >= sorted.size()) return sorted.back();
  return sorted[below] + (rank - static_cast<double>(below)) * (sorted[below + 1] - sorted[below]);
}

MonteCarloFigures monte_carlo(const DesignReport& r, const MonteCarloSettings& settings) {
  MonteCarloFigures mc;
  mc.samples = settings.samples;
  mc.seed = settings.seed;
  if (!r.analysed || settings.samples <= 0) return mc;
  mc.window_low_v = r.output_v * (1 - settings.output_window);
  mc.window_high_v = r.output_v * (1 + settings.output_window);
  const Spreads as_built{r.r1.resistance_ohm, r.envelope.r_tolerance, kZenerTolerance};
  Run run = run_builds(r, as_built, settings, mc.window_low_v, mc.window_high_v, true);
  mc.yield = share(run.good, settings.samples);
  mc.output_yield = share(run.in_window, settings.samples);
  mc.rating_yield = share(run.within_ratings, settings.samples);
  mc.output_v = spread_of(run.output_v);
  mc.q1_dissipation_w = spread_of(run.q1_w);
  mc.q1_junction_c = spread_of(run.junction_c);
  mc.zener_current_a = spread_of(run.zener_a);
  const TransistorRating& t = *r.q1.rating;
  const std::array<std::string, kRatingCount> what{
      "Q1 junction above its Tj max " + qty(t.tj_max_c, "C") + " with the advised cooling",
      "Q1 collector current above its Ic max " + qty(t.ic_max_a, "A"),
      "Q1 Vce above its Vceo " + qty(t.vceo_v, "V"),
      "D1 dissipation without a load above its advised rating",
      "R1 dissipation above its advised rating",
  };
  for (size_t k = 0; k < what.size(); ++k) {
    if (run.failed[k] > 0) mc.failures.push_back({what[k], share(run.failed[k], settings.samples)});
  }
  mc.distributions = distributions(r, as_built);

  // The standard tightenings, each alone, over the same draws.
  if (as_built.r_tolerance > 0.01 + 1e-9) {
    Spreads s = as_built;
    s.r1_ohm = settings.r1_one_percent_ohm.value_or(as_built.r1_ohm);
    s.r_tolerance = 0.01;
    const Run tight = run_builds(r, s, settings, mc.window_low_v, mc.window_high_v, false);
    mc.tightenings.push_back(
        {"R1", "a 1 % resistor of the E96 series, " + qty(s.r1_ohm, "ohm"), share(tight.good, settings.samples)});
  }
  if (as_built.zener_tolerance > kTightZenerTolerance) {
    Spreads s = as_built;
    s.zener_tolerance = kTightZenerTolerance;
    const Run tight = run_builds(r, s, settings, mc.window_low_v, mc.window_high_v, false);
    mc.tightenings.push_back({"D1",
                              "a 2 % zener (suffix C in place of the 1N47xxA's and 1N52xxB's 5 %; "
                              "grade B in the BZX families)",
                              share(tight.good, settings.samples)});
  }
  mc.notes.push_back("Q1 " + r.transistor +
                     ": its sheet sells no selected hFE bin, so its gain cannot be tightened by ordering");
  double best = mc.yield;
  for (size_t i = 0; i < mc.tightenings.size(); ++i) {
    // A gain of less than one build in the run is no gain.
    if (mc.tightenings[i].yield > best + 0.5 / settings.samples) {
      best = mc.tightenings[i].yield;
      mc.tighten_first = static_cast<int>(i);
    }
  }
  return mc;
}

}  // namespace vesk
