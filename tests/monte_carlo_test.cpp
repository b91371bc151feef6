// The Monte Carlo yield against figures worked out without it: uniform zener
// and Vbe spreads between the review's corners, a junction
// rating that cuts the input range where a hand formula says, seeded replay,
// and the review's corners bounding every build over a batch of designs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "report/design_report.h"
#include "report/monte_carlo.h"
#include "report/monte_carlo_format.h"
#include "support/design_fixture.h"

namespace vesk {
namespace {

using testing::design_of;

// The input held at one value, R1 exact, the ambient at room temperature:
// two spreads are left that move the output, the zener's +-5 % and Q1's Vbe
// between the model's at 27 C and its own at the cold ambient of -20 C, 2 mV/K
// x 47 K = 94 mV higher (neither part has a Vbe(on) max that matters at 20 mA;
// Q1's hFE range moves the output by a few mV at these small currents).
ReportEnvelope two_spreads(double input_v) {
  ReportEnvelope e;
  e.input_min_v = input_v;
  e.input_max_v = input_v;
  e.r_tolerance = 0;
  e.ambient_c = 25;
  return e;
}

// The sum of X uniform on [0, wide] and Y uniform on [0, narrow]: its
// distribution function, a trapezoid's integral.
double sum_of_uniforms_cdf(double s, double wide, double narrow) {
  if (s <= 0) return 0;
  if (s >= wide + narrow) return 1;
  if (s < narrow) return s * s / (2 * wide * narrow);
  if (s < wide) return (2 * s - narrow) / (2 * wide);
  const double left = wide + narrow - s;
  return 1 - left * left / (2 * wide * narrow);
}

struct ZenerCase {
  const char* name;
  DesignState design;
  double window;  // fraction
};

TEST(MonteCarloYield, ZenerAndVbeSpreadsGiveTheTrapezoidOfTwoUniforms) {
  const ZenerCase cases[] = {
      {"P 15 -> 9 V, +-5 %", design_of("P", 15, 9, 0.02f, 107, "2N3054"), 0.05},
      {"P 15 -> 9 V, +-2 %", design_of("P", 15, 9, 0.02f, 107, "2N3054"), 0.02},
      {"P 15 -> 9 V, +-0.5 %", design_of("P", 15, 9, 0.02f, 107, "2N3054"), 0.005},
      {"N 12 -> 5 V, +-5 %", design_of("N", -12, -5, 0.02f, 127, "2N6107"), 0.05},
      {"N 12 -> 5 V, +-10 %", design_of("N", -12, -5, 0.02f, 127, "2N6107"), 0.10},
  };
  constexpr double kVbeWidth = 0.002 * 47;
  for (const ZenerCase& c : cases) {
    const DesignReport r = make_design_report(c.design, two_spreads(std::fabs(c.design.input_voltage)));
    ASSERT_TRUE(r.analysed) << c.name;
    MonteCarloSettings s;
    s.samples = 10000;
    s.output_window = c.window;
    const MonteCarloFigures mc = monte_carlo(r, s);
    // The output follows the zener's voltage and Vbe linearly: it is the
    // review's lowest corner plus the two uniform spreads, and its highest
    // corner is their sum.
    // The review's highest corner is a hot part (its junction at the design
    // limit, Tj max - 25 C): its Vbe 2 mV/K lower than at 27 C, which the
    // builds, drawn at 27 C and colder, do not reach.
    // The review's corners also take the zener at its cold and hot junction,
    // which the builds (zeners at 25 C) do not: the base follows a shift of
    // the zener's voltage by R1 / (R1 + rz), R1 and rz dividing it, so that
    // much of its corner voltage less the -5 % / +5 % part's at 25 C comes off.
    const double vz = c.design.zener_voltage;
    auto drift = [&](const Corner& k, double factor) {
      return (k.zener_v - factor * vz) * k.r1_ohm / (k.r1_ohm + r.d1.dynamic_ohm);
    };
    const double a = r.output.min_v - drift(r.output.min_corner, 0.95);
    const double hot_shift = 0.002 * (r.q1.rating->tj_max_c - 25 - 27);
    const double top = r.output.max_v - drift(r.output.max_corner, 1.05);
    const double zener_width = top - hot_shift - a - kVbeWidth;
    const double wanted = std::fabs(c.design.output_voltage);
    const double lo = wanted * (1 - c.window) - a;
    const double hi = wanted * (1 + c.window) - a;
    auto cdf = [&](double v) { return sum_of_uniforms_cdf(v, zener_width, kVbeWidth); };
    // 10000 builds: a binomial spread of at most 0.5 points.
    EXPECT_NEAR(mc.output_yield, cdf(hi) - cdf(lo), 0.015) << c.name;
    EXPECT_DOUBLE_EQ(mc.rating_yield, 1) << c.name;
    EXPECT_DOUBLE_EQ(mc.yield, mc.output_yield) << c.name;
    for (size_t i = 0; i < kMonteCarloPercentiles.size(); ++i) {
      const double p = kMonteCarloPercentiles[i].percent / 100;
      EXPECT_NEAR(cdf(mc.output_v.percentiles[i] - a), p, 0.006) << c.name << " at " << p;
    }
    // A 2 % zener narrows its spread to 2/5 about the same middle.
    const double shift = 0.3 * zener_width;
    const double tight = sum_of_uniforms_cdf(hi - shift, 0.4 * zener_width, kVbeWidth) -
                         sum_of_uniforms_cdf(lo - shift, 0.4 * zener_width, kVbeWidth);
    ASSERT_FALSE(mc.tightenings.empty()) << c.name;
    const Tightening& zener = mc.tightenings.back();
    EXPECT_EQ(zener.part, "D1") << c.name;
    EXPECT_NEAR(zener.yield, tight, 0.02) << c.name;
  }
}

// A TO-92 part cannot be heat-sunk: its junction is Ta + P x 200 C/W, with
// P about (Vin - Vout) x Vout / Rload, so it passes Tj max 150 C above
// Vin* = Vout + (150 - 25) / 200 x Rload / Vout. With the input uniform over
// its range the share of builds below Vin* is the rating yield. Vout spreads
// evenly about the middle of the review's output range (zener and Vbe), and
// Vin* is nearly linear in it, so Vin* at that middle stands for them all.
TEST(MonteCarloYield, AJunctionRatingCutsAUniformInputRangeWhereTheHandFormulaSays) {
  struct Case {
    double input_min_v, input_max_v;
  };
  for (const Case& c : {Case{15, 25}, Case{18, 22}, Case{17, 24}}) {
    ReportEnvelope e;
    e.input_min_v = c.input_min_v;
    e.input_max_v = c.input_max_v;
    e.ambient_c = 25;
    const DesignState d = design_of("N", -20, -5, 0.04f, 287, "2N5087", 5);
    const DesignReport r = make_design_report(d, e);
    ASSERT_TRUE(r.analysed);
    MonteCarloSettings s;
    s.samples = 10000;
    s.output_window = 0.5;
    const MonteCarloFigures mc = monte_carlo(r, s);
    // The review's top corner is hot (Vbe 2 mV/K lower at Tj max 150 - 25 C);
    // the builds stay at 27 C and below.
    const double vout = 0.5 * (r.output.min_v + r.output.max_v - 0.002 * (125 - 27));
    const double load_ohm = 5 / 0.04;
    const double v_star = vout + (150.0 - 25) / 200 * load_ohm / vout;
    const double expected = std::clamp((v_star - c.input_min_v) / (c.input_max_v - c.input_min_v), 0.0, 1.0);
    EXPECT_NEAR(mc.rating_yield, expected, 0.02) << c.input_min_v << " to " << c.input_max_v;
    EXPECT_DOUBLE_EQ(mc.output_yield, 1);
  }
}

TEST(MonteCarloYield, TheSameSeedGivesTheSameBytesAndAnotherSeedOtherBuilds) {
  const DesignReport r = make_design_report(design_of("P", 20, 12, 0.5f, 147, "2N3055", 5));
  MonteCarloSettings s;
  s.samples = 500;
  s.seed = 77;
  const std::string first = monte_carlo_json(monte_carlo(r, s)).dump();
  EXPECT_EQ(monte_carlo_json(monte_carlo(r, s)).dump(), first);
  EXPECT_NE(first.find("\"seed\":77"), std::string::npos);
  s.seed = 78;
  const MonteCarloFigures other = monte_carlo(r, s);
  EXPECT_NE(monte_carlo_json(other).dump(), first);
  EXPECT_EQ(other.samples, 500);
}

// Every build lies inside the review's corners: the output between its
// minimum and maximum, Q1's power and junction at most the worst case's,
// the zener current between its full-load minimum and no-load maximum.
TEST(MonteCarloYield, TheWorstCaseCornersBoundEveryBuildOfABatch) {
  const DesignState batch[] = {
      design_of("P", 12, 5, 0.001f, 127, "2N3903"),     design_of("P", 20, 12, 1, 147, "2N3055"),
      design_of("N", -24, -12, 1, 226, "2N6107"),       design_of("P", 15, 9, 0.5f, 100, "2N3054", 10),
      design_of("N", -15, -5, 0.02f, 180, "2N5087", 5), design_of("N", -15, -5, 0.1f, 187, "2N5087"),
      design_of("P", 30, 12, 3, 348, "2N3055", 5),      design_of("P", 60, 30, 0.05f, 590, "2N3903"),
      design_of("N", -9, -5, 0.3f, 68, "2N6107", 10),   design_of("P", 12, 5, 1, 120, "2N3055", 10),
      design_of("N", -40, -24, 2, 300, "2N6107", 5),    design_of("P", 9, 3, 0.01f, 105, "2N3903"),
  };
  for (const DesignState& d : batch) {
    const DesignReport r = make_design_report(d);
    ASSERT_TRUE(r.analysed);
    MonteCarloSettings s;
    s.samples = 400;
    const MonteCarloFigures mc = monte_carlo(r, s);
    const std::string name = std::to_string(d.input_voltage) + " -> " + std::to_string(d.output_voltage) + " V " +
                             std::to_string(d.load_current) + " A " + d.transistor;
    auto slack = [](double v) { return 1e-9 * std::fabs(v); };
    EXPECT_GE(mc.output_v.min, r.output.min_v - slack(r.output.min_v)) << name;
    EXPECT_LE(mc.output_v.max, r.output.max_v + slack(r.output.max_v)) << name;
    EXPECT_LE(mc.q1_dissipation_w.max, r.q1.dissipation_w + slack(r.q1.dissipation_w)) << name;
    EXPECT_GE(mc.zener_current_a.min, r.d1.current_min_a - 1e-12) << name;
    EXPECT_LE(mc.zener_current_a.max, r.d1.current_max_a + slack(r.d1.current_max_a)) << name;
    const TransistorRating& t = *r.q1.rating;
    const double theta = r.thermal.theta_sa_c_per_w
                             ? t.theta_jc_c_per_w + r.envelope.theta_cs_c_per_w + *r.thermal.theta_sa_c_per_w
                             : t.theta_ja_c_per_w;
    EXPECT_LE(mc.q1_junction_c.max, r.envelope.ambient_c + r.q1.dissipation_w * theta + 1e-6) << name;
  }
}

// With a current limit fitted its sense resistor divides the output with the
// load: the builds stay inside the review's range with RS in place.
TEST(MonteCarloYield, WithACurrentLimitTheBuildsStayInsideTheRangeWithItsSenseResistor) {
  for (const DesignState& d :
       {design_of("P", 20, 12, 1, 147, "2N3055"), design_of("N", -24, -12, 1, 226, "2N6107"),
        design_of("P", 15, 9, 0.5f, 100, "2N3054", 10)}) {
    ReportEnvelope e;
    e.protection = Protection::Limit;
    const DesignReport r = make_design_report(d, e);
    ASSERT_TRUE(r.analysed);
    ASSERT_GT(r.protection.sense_ohm, 0) << d.transistor;
    MonteCarloSettings s;
    s.samples = 400;
    const MonteCarloFigures mc = monte_carlo(r, s);
    EXPECT_GE(mc.output_v.min, r.protection.output_min_v * (1 - 1e-9)) << d.transistor;
    EXPECT_LE(mc.output_v.max, r.protection.output_max_v * (1 + 1e-9)) << d.transistor;
    // Without the divider the highest build would sit above the range with RS.
    EXPECT_LT(mc.output_v.max, r.output.max_v) << d.transistor;
  }
}

TEST(MonteCarloYield, PercentilesInterpolateBetweenOrderStatistics) {
  // Ranks p / 100 x (n - 1) on 0, 10, ..., 100: the percentile is p itself.
  std::vector<double> v;
  for (int i = 0; i <= 10; ++i) v.push_back(10.0 * i);
  for (double p : {0.0, 0.1, 1.0, 37.5, 50.0, 99.9, 100.0}) EXPECT_NEAR(percentile_of_sorted(v, p), p, 1e-12) << p;
  EXPECT_EQ(percentile_of_sorted({4.0}, 99.9), 4.0);
}

}  // namespace
}  // namespace vesk
